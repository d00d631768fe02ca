#!/usr/bin/env python3
"""Recognition quality and time of extract-bench against the tesseract command line.

  python3 bench/ocr_compare.py [IMAGE_DIR] [--bench PATH] [--out DIR] [--cli-langs LANGS] [--images]

IMAGE_DIR holds the images, their ground truth, manifest.tsv and score.py (default:
../shared/bench/ocr relative to the repository). Both programs run over the same images, one
image at a time; each output is written as <base>.txt into OUT/extract-bench and OUT/cli with
the seconds per image in _times.tsv, and the scorer prints error rates and times side by side.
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


def run_bench(bench, paths, folder):
    # One process for all images with a warm-up run, so that the times are those of a warm
    # engine, as in the program, where the engine outlives a call.
    out = subprocess.run([bench, '--warm-up'] + paths, check=True, capture_output=True,
                         text=True, encoding='utf-8').stdout
    times, failures = [], []
    for line in out.splitlines():
        record = json.loads(line)
        text = record['text'] if record['ok'] else ''
        if not record['ok']:
            failures.append(f"{record['path']}: {record['error']}")
        write(folder, record['path'], text, record['ms'] / 1000.0, times)
    write_times(folder, times)
    return failures


def run_cli(paths, folder, langs):
    times, failures = [], []
    for path in paths:
        start = time.perf_counter()
        result = subprocess.run(['tesseract', path, 'stdout', '-l', langs], capture_output=True,
                                text=True, encoding='utf-8', errors='replace')
        seconds = time.perf_counter() - start
        if result.returncode != 0:
            failures.append(f'{path}: exit {result.returncode}')
        write(folder, path, result.stdout, seconds, times)
    write_times(folder, times)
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

    failures = run_bench(os.path.abspath(args.bench), paths, bench_dir)
    failures += run_cli(paths, cli_dir, args.cli_langs)
    for failure in failures:
        print('failed:', failure, file=sys.stderr)
    print(f'outputs in {out}; command line: tesseract IMAGE stdout -l {args.cli_langs}')
    sys.stdout.flush()
    scorer = [sys.executable, os.path.join(image_dir, 'score.py'), image_dir, bench_dir, cli_dir]
    subprocess.run(scorer + (['--images'] if args.images else []), check=True)


if __name__ == '__main__':
    main()
