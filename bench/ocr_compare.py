#!/usr/bin/env python3
"""Recognition quality and time of extract-bench against the tesseract command line, on the
shared development set and on the project's own document pages, with the goals met or not.

  python3 bench/ocr_compare.py [--bench PATH] [--dev DIR] [--docs DIR] [--sets dev,docs]
                               [--out DIR] [--cli-langs LANGS] [--images] [--save-baseline]

--dev is the development set (default: ../shared/bench/ocr relative to the repository), --docs
the document pages (default: bench/docs: multi-column articles, slides, charts, forms, tables,
legal pages). Each folder holds the images, their ground truth (<base>.txt) and manifest.tsv.
Both programs run over the same images, one image at a time, taking turns; each output is
written as <base>.txt into OUT/<set>/extract-bench and OUT/<set>/cli with the seconds per image
in _times.tsv. The development set's scorer (score.py, beside its images) prints the character
error rates of each set side by side; this script adds the order-free word recall, the median
times and the goals. extract-bench takes its languages from the locale, so run this with the
locale to measure, for example LANG=ja_JP.UTF-8 LANGUAGE=ja:en.

Word recall counts the reference's words that the output also holds, in any order, each as
often as the reference has it: Latin words and numbers as written, Japanese as the pairs of
neighbouring characters in each run of Japanese text (white space between Japanese characters
ignored), so that a line read in another order or split elsewhere costs nothing.

--save-baseline writes the development set's error rates per category to bench/ocr_baseline.tsv,
the figures that the goal "no category worse than today" compares with. Standard library only."""
import argparse
import collections
import importlib.util
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unicodedata

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BASELINE = os.path.join(REPO, 'bench', 'ocr_baseline.tsv')

# The goals of the recogniser against the command line.
DEV_POOLED_CER = 0.015
DOCS_CER_RATIO = 0.8
TIME_RATIO = 1 / 3


def manifest(image_dir):
    with open(os.path.join(image_dir, 'manifest.tsv'), encoding='utf-8') as f:
        rows = [line.rstrip('\n').split('\t') for line in f][1:]
    return [dict(file=r[0], base=base(r[0]), cat=r[1], lang=r[2]) for r in rows if r and r[0]]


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


def run_both(bench, jobs, langs):
    """Takes turns between the two programs, image by image and in alternating order, so that
    both run under the same load of the machine. extract-bench stays one process for all sets
    with a warm-up run, so that its times are those of warm engines, as in the program, where
    the engines outlive a call. jobs: (path, bench folder, command line folder) per image."""
    process = subprocess.Popen([bench, '--warm-up', '-'], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True, encoding='utf-8')
    times = collections.defaultdict(list)
    failures = []

    def bench_one(path, folder):
        process.stdin.write(path + '\n')
        process.stdin.flush()
        record = json.loads(process.stdout.readline())
        if not record['ok']:
            failures.append(f"{record['path']}: {record['error']}")
        write(folder, path, record.get('text', ''), record['ms'] / 1000.0, times[folder])

    def cli_one(path, folder):
        text, seconds, failure = run_cli(path, langs)
        if failure:
            failures.append(failure)
        write(folder, path, text, seconds, times[folder])

    try:
        for index, (path, bench_dir, cli_dir) in enumerate(jobs):
            steps = [(bench_one, bench_dir), (cli_one, cli_dir)]
            for step, folder in (steps if index % 2 == 0 else reversed(steps)):
                step(path, folder)
    finally:
        process.stdin.close()
        process.wait()
    for folder, rows in times.items():
        write_times(folder, rows)
    return failures


# ---------------------------------------------------------------- scoring

def load_scorer(dev_dir):
    """The development set's own scorer, so that both sets are scored the same way."""
    spec = importlib.util.spec_from_file_location('score', os.path.join(dev_dir, 'score.py'))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


CJK = '\u3005\u3040-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff66-\uff9f'
_between_cjk = re.compile(f'(?<=[{CJK}])\\s+(?=[{CJK}])')
_token = re.compile(f'([{CJK}]+)|([^\\W_{CJK}]+)')


def words(text):
    """The multiset of words that word recall counts (see the module's description)."""
    text = _between_cjk.sub('', unicodedata.normalize('NFKC', text))
    out = collections.Counter()
    for japanese, latin in _token.findall(text):
        if latin:
            out[latin] += 1
        elif len(japanese) == 1:
            out[japanese] += 1
        else:
            out.update(japanese[i:i + 2] for i in range(len(japanese) - 1))
    return out


def read(path):
    if not os.path.exists(path):
        return ''
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def score_set(scorer, set_dir, items, out_dir):
    """Per category and pooled ('ALL'): CER ws, CER nows, word recall; and the median time."""
    per, _agg = scorer.score_dir(set_dir, out_dir, items, False)
    sums = collections.defaultdict(lambda: [0, 0, 0, 0, 0, 0])
    for row, item in zip(per, items):
        ref = words(read(os.path.join(set_dir, item['base'] + '.txt')))
        hyp = words(read(os.path.join(out_dir, item['base'] + '.txt')))
        found = sum(min(n, hyp[w]) for w, n in ref.items())
        for key in (item['cat'], 'ALL'):
            s = sums[key]
            s[0] += row[4]; s[1] += row[3]; s[2] += row[7]; s[3] += row[6]
            s[4] += found; s[5] += sum(ref.values())
    figures = {k: dict(ws=s[0] / max(1, s[1]), nows=s[2] / max(1, s[3]), recall=s[4] / max(1, s[5]))
               for k, s in sums.items()}
    return figures, seconds(out_dir)


def seconds(folder):
    with open(os.path.join(folder, '_times.tsv'), encoding='utf-8') as f:
        return [float(line.split('\t')[1]) for line in list(f)[1:]]


def median(values):
    values = sorted(values)
    if not values:
        return float('nan')
    middle = len(values) // 2
    return values[middle] if len(values) % 2 else (values[middle - 1] + values[middle]) / 2


def print_set(name, ours, cli, ours_times, cli_times, baseline=None):
    cats = sorted(k for k in ours if k != 'ALL') + ['ALL']
    print(f'\n{name}: CER % ws/nows, word recall %   (extract-bench | command line'
          + (' | baseline CER ws)' if baseline else ')'))
    print(f'  {"category":14s} {"extract-bench":>22s} {"command line":>22s}'
          + (f' {"baseline":>9s}' if baseline else ''))
    for c in cats:
        o, l = ours[c], cli[c]
        known = f'   {baseline[c] * 100:6.2f}' if baseline and c in baseline else ''
        print(f'  {c:14s} {o["ws"] * 100:6.2f}/{o["nows"] * 100:5.2f} {o["recall"] * 100:7.1f}   '
              f'{l["ws"] * 100:6.2f}/{l["nows"] * 100:5.2f} {l["recall"] * 100:7.1f}{known}')
    print(f'  {"median s/img":14s} {median(ours_times):22.3f} {median(cli_times):22.3f}')


def read_baseline():
    if not os.path.exists(BASELINE):
        return None
    with open(BASELINE, encoding='utf-8') as f:
        rows = [line.rstrip('\n').split('\t') for line in f if not line.startswith('#')]
    return {r[0]: float(r[1]) / 100 for r in rows[1:] if len(r) >= 2}


def save_baseline(ours, note):
    with open(BASELINE, 'w', encoding='utf-8') as f:
        f.write(f'# Development set, extract-bench, CER in % per category, pooled: {note}\n')
        f.write('category\tcer_ws\tcer_nows\n')
        for c in sorted(k for k in ours if k != 'ALL') + ['ALL']:
            f.write(f'{c}\t{ours[c]["ws"] * 100:.2f}\t{ours[c]["nows"] * 100:.2f}\n')


def goals(results, all_times):
    """One row per goal: what, figure, bound, met. A goal on a set that did not run is
    reported as not measured."""
    rows = []
    dev, docs = results.get('dev'), results.get('docs')
    if dev:
        ours = dev[0]
        rows.append(('dev: pooled CER (ws)', f'{ours["ALL"]["ws"] * 100:.2f} %',
                     f'<= {DEV_POOLED_CER * 100:.2f} %', ours['ALL']['ws'] <= DEV_POOLED_CER))
        baseline = read_baseline()
        if baseline is None:
            rows.append(('dev: no category worse than the baseline', 'no baseline file', '', None))
        else:
            # The baseline is kept to two decimals of a per cent; a category is worse when
            # its figure, rounded the same way, is above it.
            worse = [c for c in sorted(baseline) if c != 'ALL' and c in ours and
                     round(ours[c]['ws'] * 100, 2) > round(baseline[c] * 100, 2)]
            rows.append(('dev: no category worse than the baseline (ws)',
                         'worse: ' + ', '.join(f'{c} {ours[c]["ws"] * 100:.2f} > {baseline[c] * 100:.2f}'
                                               for c in worse) if worse else 'none worse',
                         os.path.relpath(BASELINE, REPO), not worse))
    else:
        rows.append(('dev: pooled CER (ws)', 'not measured', '', None))
    if docs:
        ours, cli = docs[0]['ALL'], docs[1]['ALL']
        bound = DOCS_CER_RATIO * cli['ws']
        rows.append(('docs: pooled CER (ws) vs command line',
                     f'{ours["ws"] * 100:.2f} % (ratio {ours["ws"] / max(cli["ws"], 1e-9):.2f})',
                     f'<= {bound * 100:.2f} % ({DOCS_CER_RATIO} x {cli["ws"] * 100:.2f} %)',
                     ours['ws'] <= bound))
        rows.append(('docs: word recall, order-free', f'{ours["recall"] * 100:.1f} %',
                     f'>= {cli["recall"] * 100:.1f} % (command line)',
                     ours['recall'] >= cli['recall']))
    else:
        rows.append(('docs: pooled CER (ws) vs command line', 'not measured', '', None))
    ours_t, cli_t = median(all_times[0]), median(all_times[1])
    rows.append(('median time per picture, all sets', f'{ours_t:.3f} s (ratio {ours_t / cli_t:.2f})',
                 f'<= {cli_t * TIME_RATIO:.3f} s (1/3 of {cli_t:.3f} s)', ours_t <= cli_t * TIME_RATIO))
    print('\nGoals')
    width = max(len(r[0]) for r in rows)
    for what, figure, bound, met in rows:
        verdict = 'met' if met else ('not measured' if met is None else 'NOT MET')
        print(f'  {what:{width}s}  {figure:28s}  {bound:34s}  {verdict}')


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--bench', default=os.path.join(REPO, 'build', 'bench', 'extract-bench'))
    parser.add_argument('--dev', default=os.path.join(REPO, '..', 'shared', 'bench', 'ocr'))
    parser.add_argument('--docs', default=os.path.join(REPO, 'bench', 'docs'))
    parser.add_argument('--sets', default='dev,docs', help='which sets to run (dev, docs or both)')
    parser.add_argument('--out', default=None, help='output folder (default: a new temporary one)')
    parser.add_argument('--cli-langs', default='jpn+eng')
    parser.add_argument('--images', action='store_true', help='also print the error rate per image')
    parser.add_argument('--save-baseline', action='store_true',
                        help='write the development set figures to bench/ocr_baseline.tsv')
    args = parser.parse_args()

    sets = {'dev': os.path.abspath(args.dev), 'docs': os.path.abspath(args.docs)}
    chosen = [s.strip() for s in args.sets.split(',') if s.strip()]
    if not chosen or any(s not in sets for s in chosen):
        sys.exit(f'--sets: choose from {", ".join(sets)}')
    if args.save_baseline and 'dev' not in chosen:
        sys.exit('--save-baseline needs the dev set')
    out = args.out or tempfile.mkdtemp(prefix='ocr-compare-')
    jobs, folders = [], {}
    for name in chosen:
        bench_dir, cli_dir = (os.path.join(out, name, k) for k in ('extract-bench', 'cli'))
        os.makedirs(bench_dir, exist_ok=True)
        os.makedirs(cli_dir, exist_ok=True)
        folders[name] = (bench_dir, cli_dir)
        jobs += [(os.path.join(sets[name], it['file']), bench_dir, cli_dir)
                 for it in manifest(sets[name])]

    failures = run_both(os.path.abspath(args.bench), jobs, args.cli_langs)
    for failure in failures:
        print('failed:', failure, file=sys.stderr)
    print(f'outputs in {out}; command line: tesseract IMAGE stdout -l {args.cli_langs}')
    sys.stdout.flush()

    scorer = load_scorer(sets['dev'])
    results, all_times = {}, ([], [])
    for name in chosen:
        bench_dir, cli_dir = folders[name]
        print(f'\n{name} ({sets[name]}):')
        sys.stdout.flush()
        command = [sys.executable, os.path.join(sets['dev'], 'score.py'), sets[name], bench_dir,
                   cli_dir]
        subprocess.run(command + (['--images'] if args.images else []), check=True)
        items = manifest(sets[name])
        ours, ours_times = score_set(scorer, sets[name], items, bench_dir)
        cli, cli_times = score_set(scorer, sets[name], items, cli_dir)
        results[name] = (ours, cli)
        all_times[0].extend(ours_times)
        all_times[1].extend(cli_times)
    for name in chosen:
        bench_dir, cli_dir = folders[name]
        print_set(name, *results[name], seconds(bench_dir), seconds(cli_dir),
                  read_baseline() if name == 'dev' else None)
    goals(results, all_times)
    if args.save_baseline:
        commit = subprocess.run(['git', '-C', REPO, 'rev-parse', '--short', 'HEAD'],
                                capture_output=True, text=True).stdout.strip()
        save_baseline(results['dev'][0], f'measured at commit {commit or "unknown"}')
        print(f'\nwrote {os.path.relpath(BASELINE, REPO)}')


if __name__ == '__main__':
    main()
