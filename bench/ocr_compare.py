#!/usr/bin/env python3
"""Recognition quality and time of extract-bench against the tesseract command line.

  python3 bench/ocr_compare.py [IMAGE_DIR] [--bench PATH] [--out DIR] [--cli-langs LANGS] [--images]

IMAGE_DIR holds the images, their ground truth, manifest.tsv and score.py (default:
../shared/bench/ocr relative to the repository). Both programs run over the same images, one
image at a time, taking turns; each output is written as <base>.txt into OUT/extract-bench
and OUT/cli with the seconds per image in _times.tsv, and the scorer prints error rates and times side by side.
extract-bench takes its languages from the locale, so run this with the locale to measure, for
example LANG=ja_JP.UTF-8 LANGUAGE=ja:en. Standard library only."""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def manifest(image_dir):
    with open(os.path.join(image_dir, 'manifest.tsv'), encoding='utf-8') as f:
        rows = [line.rstrip('\n').split('\t') for line in f][1:]
    return [r[0] for r in rows if r and r[0]]


def base(name):
    return os.path.splitext(os.path.basename(name))[0]


def write(folder, name, text, seconds, times):
    with open(os.path.join(folder, base(name) + '.txt'), 'w', encoding='utf-8') as f:
        f.write(text)
    times.append((base(name), seconds))


def write_times(folder, times):
    with open(os.path.join(folder, '_times.tsv'), 'w', encoding='utf-8') as f:
        f.write('image\tseconds\n')
        for name, seconds in times:
            f.write(f'{name}\t{seconds:.4f}\n')


def run_cli(path, langs):
    start = time.perf_counter()
    result = subprocess.run(['tesseract', path, 'stdout', '-l', langs], capture_output=True,
                            text=True, encoding='utf-8', errors='replace')
    seconds = time.perf_counter() - start
    failure = None if result.returncode == 0 else f'{path}: exit {result.returncode}'
    return result.stdout, seconds, failure


def run_both(bench, paths, bench_dir, cli_dir, langs):
    """Takes turns between the two programs, image by image and in alternating order, so that
    both run under the same load of the machine. extract-bench stays one process with a warm-up
    run, so that its times are those of warm engines, as in the program, where the engines
    outlive a call."""
    process = subprocess.Popen([bench, '--warm-up', '-'], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True, encoding='utf-8')
    bench_times, cli_times, failures = [], [], []

    def bench_one(path):
        process.stdin.write(path + '\n')
        process.stdin.flush()
        record = json.loads(process.stdout.readline())
        if not record['ok']:
            failures.append(f"{record['path']}: {record['error']}")
        write(bench_dir, path, record.get('text', ''), record['ms'] / 1000.0, bench_times)

    def cli_one(path):
        text, seconds, failure = run_cli(path, langs)
        if failure:
            failures.append(failure)
        write(cli_dir, path, text, seconds, cli_times)

    try:
        for index, path in enumerate(paths):
            for step in ((bench_one, cli_one) if index % 2 == 0 else (cli_one, bench_one)):
                step(path)
    finally:
        process.stdin.close()
        process.wait()
    write_times(bench_dir, bench_times)
    write_times(cli_dir, cli_times)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('image_dir', nargs='?',
                        default=os.path.join(REPO, '..', 'shared', 'bench', 'ocr'))
    parser.add_argument('--bench', default=os.path.join(REPO, 'build', 'bench', 'extract-bench'))
    parser.add_argument('--out', default=None, help='output folder (default: a new temporary one)')
    parser.add_argument('--cli-langs', default='jpn+eng')
    parser.add_argument('--images', action='store_true', help='also print the error rate per image')
    args = parser.parse_args()

    image_dir = os.path.abspath(args.image_dir)
    out = args.out or tempfile.mkdtemp(prefix='ocr-compare-')
    bench_dir, cli_dir = os.path.join(out, 'extract-bench'), os.path.join(out, 'cli')
    os.makedirs(bench_dir, exist_ok=True)
    os.makedirs(cli_dir, exist_ok=True)
    paths = [os.path.join(image_dir, name) for name in manifest(image_dir)]

    failures = run_both(os.path.abspath(args.bench), paths, bench_dir, cli_dir, args.cli_langs)
    for failure in failures:
        print('failed:', failure, file=sys.stderr)
    print(f'outputs in {out}; command line: tesseract IMAGE stdout -l {args.cli_langs}')
    sys.stdout.flush()
    scorer = [sys.executable, os.path.join(image_dir, 'score.py'), image_dir, bench_dir, cli_dir]
    subprocess.run(scorer + (['--images'] if args.images else []), check=True)
    summary(bench_dir, cli_dir)


def pooled(folder):
    """Pooled error rates (ws, nows) from the scorer's per-image table."""
    with open(os.path.join(folder, '_scores.tsv'), encoding='utf-8') as f:
        rows = [line.rstrip('\n').split('\t') for line in f][1:]
    ws = sum(int(r[4]) for r in rows) / max(1, sum(int(r[3]) for r in rows))
    nows = sum(int(r[7]) for r in rows) / max(1, sum(int(r[6]) for r in rows))
    return ws, nows


def median_seconds(folder):
    with open(os.path.join(folder, '_times.tsv'), encoding='utf-8') as f:
        values = sorted(float(line.split('\t')[1]) for line in list(f)[1:])
    return values[len(values) // 2] if values else float('nan')


def summary(bench_dir, cli_dir):
    (bw, bn), (cw, cn) = pooled(bench_dir), pooled(cli_dir)
    bt, ct = median_seconds(bench_dir), median_seconds(cli_dir)
    print(f'pooled CER ws: extract-bench {bw * 100:.2f}% cli {cw * 100:.2f}% ratio {bw / cw:.2f}; '
          f'nows: {bn * 100:.2f}% vs {cn * 100:.2f}% ratio {bn / cn:.2f}')
    print(f'median s/image: extract-bench {bt:.3f} cli {ct:.3f} ratio {bt / ct:.2f}')


if __name__ == '__main__':
    main()
