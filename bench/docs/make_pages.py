#!/usr/bin/env python3
"""Makes the document pages of bench/docs: multi-column articles, slides, charts, forms, tables
and legal pages with line numbers, in English and Japanese, from real text on this machine.

  python3 bench/docs/make_pages.py [--only NAME ...] [--keep DIR]

Each page is an HTML document laid out by headless Chromium; the picture is its screenshot and
the ground truth (<base>.txt) the text of its glyph boxes grouped into lines as displayed, read
by truth.js in the same layout. Degradations come afterwards (ImageMagick, fixed seeds). The
generated pictures, ground truth, manifest.tsv and sources.tsv are committed; this script is
only needed to make them again. It needs chromium, ImageMagick (convert), man-db, the Japanese
manual pages under /usr/share/man/ja and the Japanese message catalogues under
/usr/share/locale/ja, all present on the development machine."""
import argparse
import gettext
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from html.parser import HTMLParser

HERE = os.path.dirname(os.path.abspath(__file__))

SANS = "'DejaVu Sans', 'Noto Sans CJK JP', sans-serif"
SERIF = "'DejaVu Serif', 'Noto Serif CJK JP', serif"
JA_SANS = "'Noto Sans CJK JP', sans-serif"
JA_SERIF = "'Noto Serif CJK JP', serif"
MONO = "'DejaVu Sans Mono', 'Noto Sans Mono CJK JP', monospace"


# ---------------------------------------------------------------- texts from this machine

def man_sections(path, width=2000):
    """A manual page as {section heading: [paragraph, ...]}, rendered by man at a width wide
    enough that every paragraph is one line, then with white space runs collapsed."""
    env = dict(os.environ, LANG='C.UTF-8', LC_ALL='C.UTF-8', MANWIDTH=str(width))
    out = subprocess.run(['man', '-l', path], capture_output=True, text=True, env=env,
                         check=True).stdout
    out = subprocess.run(['col', '-b'], input=out, capture_output=True, text=True, env=env,
                         check=True).stdout
    sections, current, para = {}, None, []
    for line in out.split('\n'):
        if line and not line[0].isspace():
            current = line.strip()
            sections[current] = []
            continue
        if current is None:
            continue
        if line.strip():
            para.append(line.strip())
        elif para:
            sections[current].append(' '.join(para))
            para = []
    return {k: [re.sub(r'\s+', ' ', p) for p in v] for k, v in sections.items()}


def man_lines(path, width):
    """A manual page as man prints it at a terminal width, for pages that keep its lines."""
    env = dict(os.environ, LANG='C.UTF-8', LC_ALL='C.UTF-8', MANWIDTH=str(width))
    out = subprocess.run(['man', '-l', path], capture_output=True, text=True, env=env,
                         check=True).stdout
    return subprocess.run(['col', '-bx'], input=out, capture_output=True, text=True, env=env,
                          check=True).stdout.split('\n')


def paragraphs(path):
    """A plain text file's paragraphs (blank-line separated), lines joined."""
    text = open(path, encoding='utf-8').read()
    return [re.sub(r'\s+', ' ', p).strip() for p in re.split(r'\n\s*\n', text) if p.strip()]


class _Blocks(HTMLParser):
    BLOCK = {'p', 'h1', 'h2', 'h3', 'h4', 'li', 'dt', 'dd', 'pre', 'title'}

    def __init__(self):
        super().__init__()
        self.blocks, self.stack, self.text = [], [], []

    def handle_starttag(self, tag, attrs):
        if tag in self.BLOCK:
            self.flush()
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if tag in self.BLOCK:
            self.flush()
            if self.stack:
                self.stack.pop()

    def handle_data(self, data):
        if self.stack:
            self.text.append(data)

    def flush(self):
        text = re.sub(r'\s+', ' ', ''.join(self.text)).strip()
        if text and self.stack:
            self.blocks.append((self.stack[-1], text))
        self.text = []


def html_blocks(path):
    parser = _Blocks()
    parser.feed(open(path, encoding='utf-8', errors='replace').read())
    parser.flush()
    return parser.blocks


_catalogues = {}


def catalogue(domain):
    if domain not in _catalogues:
        with open(f'/usr/share/locale/ja/LC_MESSAGES/{domain}.mo', 'rb') as f:
            _catalogues[domain] = gettext.GNUTranslations(f)._catalog
    return _catalogues[domain]


def ui(domain, msgid, context=None):
    """(English, Japanese) of a message, with the mnemonic shown as a UI shows it: the
    underline dropped in English, "(_O)" written "(O)" in Japanese."""
    table = catalogue(domain)
    key = f'{context}\x04{msgid}' if context else msgid
    if key not in table:
        matches = [k for k in table if isinstance(k, str) and k.split('\x04')[-1] == msgid]
        if not matches:
            raise KeyError(f'{domain}: {msgid!r}')
        key = matches[0]
    ja = table[key]
    if isinstance(ja, tuple):
        ja = ja[0]
    return msgid.replace('_', ''), ja.replace('(_', '(').replace('_', '')


def ja(domain, msgid, context=None):
    return ui(domain, msgid, context)[1]


def en(domain, msgid, context=None):
    return ui(domain, msgid, context)[0]


def installed(packages):
    """(package, version, architecture, installed size in KiB, summary) from dpkg."""
    out = subprocess.run(['dpkg-query', '-W', '-f=${Package}\t${Version}\t${Architecture}\t'
                          '${Installed-Size}\t${Section}\t${binary:Summary}\n'] + packages,
                         capture_output=True, text=True, check=True).stdout
    rows = [line.split('\t') for line in out.strip().split('\n')]
    return [(r[0], r[1], r[2], int(r[3]), r[4], r[5]) for r in rows]


def sentences_ja(text, count):
    parts = re.findall(r'[^。]+。', text)
    return ''.join(parts[:count]) if parts else text


# ---------------------------------------------------------------- page building

def esc(text):
    return html.escape(text, quote=False)


def document(width, height, style, body, lang='en'):
    return f'''<!doctype html><html lang="{lang}"><head><meta charset="utf-8"><style>
html, body {{ margin: 0; padding: 0; }}
body {{ position: relative; width: {width}px; height: {height}px; overflow: hidden;
  background: #fff; color: #111;
  -webkit-font-smoothing: antialiased; }}
ul {{ list-style: none; margin: 0; padding: 0; }}
{style}
</style></head><body>{body}<script src="TRUTH_JS"></script></body></html>'''


def paras_html(blocks, tag='p'):
    out = []
    for kind, text in blocks:
        t = 'h3' if kind in ('h1', 'h2', 'h3', 'h4') else tag
        out.append(f'<{t} data-item>{esc(text)}</{t}>')
    return '\n'.join(out)


def columns_page(width, height, cols, title, byline, blocks, lang, font, size, gap=36):
    style = f'''
body {{ font-family: {font}; font-size: {size}px; line-height: 1.45; display: flex;
  flex-direction: column; }}
header {{ padding: 34px 48px 14px; border-bottom: 2px solid #222; margin: 0 0 18px; flex: none; }}
header h1 {{ font-size: {round(size * 2.1)}px; line-height: 1.2; margin: 0 0 6px; }}
header .by {{ color: #555; font-size: {round(size * 0.95)}px; }}
.cols {{ flex: 1 1 0; min-height: 0; margin: 0 48px 40px;
  column-count: {cols}; column-gap: {gap}px; column-fill: auto; overflow: hidden;
  column-rule: 1px solid #ccc; orphans: 1; widows: 1; }}
.cols p {{ margin: 0 0 0.7em; {'text-align: justify; hyphens: none;' if lang == 'en' else ''} }}
.cols h3 {{ font-size: {round(size * 1.15)}px; margin: 0.2em 0 0.4em; break-after: avoid; }}
'''
    body = f'''<header data-r><h1>{esc(title)}</h1><div class="by">{esc(byline)}</div></header>
<div class="cols" data-r data-cols="{cols}" data-fit>{paras_html(blocks)}</div>'''
    return document(width, height, style, body, lang)


def slide_page(width, height, background, title, bullets, lang, font, scheme, footer):
    colour, shadow, panel = {
        'light-on-photo': ('#fff', '0 2px 6px rgba(0,0,0,.85)', 'none'),
        'dark-on-light': ('#14213d', 'none', 'none'),
        'light-band': ('#f4f4f4', 'none', 'rgba(10,20,30,.55)'),
    }[scheme]
    style = f'''
body {{ font-family: {font}; background: #333 url("{background}") no-repeat 0 0;
  background-size: {width}px {height}px; color: {colour}; text-shadow: {shadow}; }}
.box {{ position: absolute; left: 7%; right: 7%; top: 9%; padding: 3% 3.5%;
  background: {panel}; border-radius: 10px; }}
h1 {{ font-size: {round(height * 0.075)}px; line-height: 1.2; margin: 0 0 4%; }}
li {{ font-size: {round(height * 0.042)}px; line-height: 1.35; margin: 0 0 2.2%;
  padding-left: 1.3em; position: relative; }}
li .dot {{ position: absolute; left: 0.2em; top: 0.5em; width: 0.4em; height: 0.4em;
  background: {colour}; border-radius: 50%; box-shadow: {shadow}; }}
.foot {{ position: absolute; left: 7%; right: 7%; bottom: 4%; font-size: {round(height * 0.03)}px;
  display: flex; justify-content: space-between; opacity: .9; }}
'''
    items = ''.join(f'<li><span class="dot"></span>{esc(b)}</li>' for b in bullets)
    body = (f'<div class="box" data-r><h1>{esc(title)}</h1><ul>{items}</ul></div>'
            f'<div class="foot" data-r><span>{esc(footer[0])}</span><span>{esc(footer[1])}</span></div>')
    return document(width, height, style, body, lang)


# ---------------------------------------------------------------- rendering

def chromium(args, user_dir):
    flags = ['chromium', '--headless', '--disable-gpu', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             f'--user-data-dir={user_dir}', '--hide-scrollbars', '--force-device-scale-factor=1',
             '--virtual-time-budget=3000']
    if os.geteuid() == 0:
        flags.append('--no-sandbox')
    return subprocess.run(flags + args, capture_output=True, text=True, timeout=120)


def render(page_html, width, height, work, name):
    """Screenshot and ground truth of one page, in two runs of the same layout."""
    path = os.path.join(work, name + '.html')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(page_html.replace('TRUTH_JS', 'file://' + os.path.join(HERE, 'truth.js')))
    shot = os.path.join(work, name + '.shot.png')
    size = f'--window-size={width},{height}'
    user_dir = tempfile.mkdtemp(dir=work)
    result = chromium([size, f'--screenshot={shot}', 'file://' + path], user_dir)
    if not os.path.exists(shot):
        sys.exit(f'{name}: no screenshot\n{result.stderr[-2000:]}')
    user_dir = tempfile.mkdtemp(dir=work)
    result = chromium([size, '--dump-dom', 'file://' + path + '#truth'], user_dir)
    found = re.search(r'<pre id="__truth"[^>]*>(.*?)</pre>', result.stdout, re.S)
    if not found:
        sys.exit(f'{name}: no ground truth\n{result.stderr[-2000:]}')
    record = json.loads(html.unescape(found.group(1)))
    if record['partial']:
        sys.exit(f'{name}: glyphs cut at an edge: {record["partial"][:80]!r}')
    return shot, record['text']


def magick(*args):
    subprocess.run(['convert', *map(str, args)], check=True)


def degrade(shot, transforms, out):
    """Applies the transforms in order (ImageMagick, fixed seeds) and writes the final format,
    which the output name's extension tells."""
    args = [shot]
    quality = None
    for t in transforms:
        kind, *values = t.split(':')
        if kind == 'rotate':
            args += ['-background', 'white', '-rotate', values[0]]
        elif kind == 'blur':
            args += ['-blur', f'0x{values[0]}']
        elif kind == 'noise':
            args += ['-seed', values[1], '-attenuate', values[0], '+noise', 'Gaussian']
        elif kind == 'light':
            # Uneven light as from a lamp at one side: darken towards the far corner.
            args += ['(', '+clone', '-sparse-color', 'Barycentric',
                     '0,0 white %w,%h gray62', ')', '-compose', 'multiply', '-composite']
        elif kind == 'jpg' and not out.endswith('.jpg'):
            # A JPEG round trip in the middle: what came before is saved at this quality and
            # read back, so that its artefacts go through the transforms that follow.
            middle = os.path.splitext(out)[0] + '.middle.jpg'
            magick(*args, '-quality', values[0], middle)
            args = [middle]
        elif kind == 'jpg':
            quality = values[0]
        elif kind == 'webp':
            quality = values[0]
        elif kind == 'webp_lossless':
            args += ['-define', 'webp:lossless=true']
        elif kind == 'gray':
            args += ['-colorspace', 'Gray']
        elif kind == 'bmp8':
            args += ['-dither', 'None', '-colors', '256']
        elif kind == 'gif':
            args += ['-dither', 'None', '-colors', '256']
        elif kind in ('png', 'bmp', 'bmp8'):
            pass
        else:
            raise ValueError(t)
    if quality:
        args += ['-quality', quality]
    if out.endswith('.bmp'):
        args += ([] if 'bmp8' in transforms else ['-type', 'TrueColor']) + ['-compress', 'None', 'BMP3:' + out]
    elif out.endswith('.png'):
        args += ['-strip', out]
    else:
        args += ['-strip', out]
    magick(*args)
    middle = os.path.splitext(out)[0] + '.middle.jpg'
    if os.path.exists(middle):
        os.remove(middle)


def background(kind, width, height, seed, out):
    """Slide backgrounds made here: a photo-like landscape (sky with clouds over fields), a
    gradient, a paper-like texture, or a dark photo-like scene. The fractal plasma is made
    grey and then coloured through a gradient, which looks more like a photograph than the
    plasma's own random colours."""
    def plasma(w, h, s, low, high, blur):
        return ['(', '-seed', s, '-size', f'{w}x{h}', 'plasma:fractal', '-colorspace', 'Gray',
                '-blur', f'0x{blur}', '-auto-level', '(', '-size', '1x256', f'gradient:{high}-{low}',
                ')', '-clut', ')']
    if kind == 'photo':
        sky = height * 11 // 20
        magick('-size', f'{width}x{sky}', 'gradient:#2a62a8-#8fb6df',
               *plasma(width, sky, seed, '#5d88bd', '#e8f0f8', 6),
               '-compose', 'blend', '-define', 'compose:args=35', '-composite',
               *plasma(width, height - sky, seed + 1, '#26401a', '#b39a58', 1.2),
               '-append', '-blur', '0x0.8', out)
    elif kind == 'gradient':
        magick('-size', f'{width}x{height}', '-define', 'gradient:angle=135',
               'gradient:#fdfbfb-#c8d8ef', out)
    elif kind == 'texture':
        magick(*plasma(width, height, seed, '#d2c29a', '#f3ead3', 1.5),
               '-attenuate', '0.5', '+noise', 'Multiplicative', '-blur', '0x0.5', out)
    elif kind == 'dark':
        magick(*plasma(width, height, seed, '#0c1220', '#7a5a44', 3),
               '(', '-size', f'{width}x{height}', 'radial-gradient:#ffffff-#303030', ')',
               '-compose', 'multiply', '-composite', out)
    else:
        raise ValueError(kind)
    return 'file://' + out


# ---------------------------------------------------------------- the pages

PAGES = []


def page(name, category, lang, width, height, source, transforms):
    def register(build):
        PAGES.append(dict(name=name, category=category, lang=lang, width=width, height=height,
                          source=source, transforms=transforms, build=build))
        return build
    return register


@page('h01_en_2col_users_groups.png', 'h_columns', 'en', 1100, 900,
      '/usr/share/doc/base-passwd/users-and-groups.html', ['png'])
def _(work):
    blocks = html_blocks('/usr/share/doc/base-passwd/users-and-groups.html')
    title = next(t for k, t in blocks if k == 'h1')
    body = [b for b in blocks if b[0] in ('p', 'h2', 'h3')][:40]
    return columns_page(1100, 900, 2, title, 'Debian base-passwd documentation', body, 'en',
                        SERIF, 15)


@page('h02_en_3col_xsltproc.jpg', 'h_columns', 'en', 1400, 900,
      '/usr/share/doc/libxslt1-dev/html/xsltproc.html', ['jpg:92'])
def _(work):
    blocks = html_blocks('/usr/share/doc/libxslt1-dev/html/xsltproc.html')
    body = [b for b in blocks if b[0] in ('p', 'h2', 'h3')][:40]
    return columns_page(1400, 900, 3, 'xsltproc', 'libxslt documentation', body, 'en', SANS, 14)


@page('h03_ja_2col_man_vim.webp', 'h_columns', 'ja', 1100, 880,
      'Japanese man page vim(1), 説明 and オプション', ['webp:90'])
def _(work):
    s = man_sections('/usr/share/man/ja/man1/vim.1.gz')
    body = [('p', p) for p in s['説明'] if len(p) > 12] + [('h3', 'オプション')] + \
        [('p', p) for p in s['オプション'][:30]]
    return columns_page(1100, 880, 2, 'vim - Vi IMproved, プログラマのテキストエディタ',
                        'VIM(1) General Commands Manual', body, 'ja', JA_SANS, 15)


@page('h04_ja_3col_man_apt_get.png', 'h_columns', 'ja', 1400, 900,
      'Japanese man page apt-get(8), 説明', ['png'])
def _(work):
    s = man_sections('/usr/share/man/ja/man8/apt-get.8.gz')
    body = [('p', p) for p in s['説明']]
    return columns_page(1400, 900, 3, 'apt-get - APT パッケージ操作ユーティリティ -- コマンドラインインターフェース',
                        'APT-GET(8) APT', body, 'ja', JA_SERIF, 14)


@page('h05_en_2col_gfdl_photo.jpg', 'h_columns', 'en', 1000, 900,
      '/usr/share/common-licenses/GFDL-1.3 (sections 0-2)',
      ['jpg:50', 'rotate:-1.4', 'light', 'blur:0.6', 'noise:0.3:724119043'])
def _(work):
    ps = paragraphs('/usr/share/common-licenses/GFDL-1.3')
    start = next(i for i, p in enumerate(ps) if p.startswith('0. PREAMBLE'))
    body = [('h3' if re.match(r'^\d+\. [A-Z ]+$', p) else 'p', p) for p in ps[start:start + 30]]
    return columns_page(1000, 900, 2, ps[0], ps[1].split(' <')[0], body, 'en', SERIF, 15)


@page('h06_ja_2col_man_sources_list_rot.png', 'h_columns', 'ja', 1000, 860,
      'Japanese man page sources.list(5), 説明, SOURCES.LIST.D, 1 行スタイル形式',
      ['jpg:60', 'rotate:1.5', 'png'])
def _(work):
    s = man_sections('/usr/share/man/ja/man5/sources.list.5.gz')
    body = [('p', p) for p in s['説明']]
    for heading in ('SOURCES.LIST.D', '1 行スタイル形式'):
        body += [('h3', heading)] + [('p', p) for p in s[heading]]
    return columns_page(1000, 860, 2, 'sources.list - APT のデータ取得元の設定リスト',
                        'SOURCES.LIST(5) APT', body, 'ja', JA_SANS, 15)


@page('i01_en_slide_photo.jpg', 'i_slides', 'en', 1280, 720,
      'whatis descriptions of tar, gzip, xz, bzip2, cpio', ['jpg:88'])
def _(work):
    bg = background('photo', 1280, 720, 1201, os.path.join(work, 'bg1.png'))
    bullets = ['tar - an archiving utility', 'gzip - compress or expand files',
               'xz - Compress or decompress .xz and .lzma files',
               'bzip2 - a block-sorting file compressor', 'cpio - format of cpio archive files']
    return slide_page(1280, 720, bg, 'Archiving and compression', bullets, 'en', SANS,
                      'light-on-photo', ('Debian manual pages', '3 / 12'))


@page('i02_ja_slide_gradient.png', 'i_slides', 'ja', 1280, 720,
      'Japanese man pages: NAME lines of passwd(1), chage(1), gpasswd(1), login(1), newgrp(1)',
      ['png'])
def _(work):
    bg = background('gradient', 1280, 720, 0, os.path.join(work, 'bg2.png'))
    bullets = []
    for p in ('man1/passwd.1.gz', 'man1/chage.1.gz', 'man1/gpasswd.1.gz', 'man1/login.1.gz',
              'man1/newgrp.1.gz'):
        bullets.append(man_sections('/usr/share/man/ja/' + p)['名前'][0])
    return slide_page(1280, 720, bg, 'ユーザーとグループの管理', bullets, 'ja', JA_SANS,
                      'dark-on-light', ('shadow ツール', '4 / 12'))


@page('i03_ja_slide_texture.webp', 'i_slides', 'ja+en', 1280, 720,
      'apt ja catalog; apt(8) NAME line', ['webp:85'])
def _(work):
    bg = background('texture', 1280, 720, 7331, os.path.join(work, 'bg3.png'))
    bullets = [ja('apt', m) + ' (' + m + ')' for m in (
        'install packages', 'remove packages', 'search in package descriptions',
        'show package details', 'update list of available packages')]
    return slide_page(1280, 720, bg, 'apt - コマンドラインインターフェース', bullets, 'ja',
                      JA_SANS, 'dark-on-light', ('apt 2.6', '7 / 12'))


@page('i04_en_slide_dark_photo.bmp', 'i_slides', 'en', 640, 360,
      'GPL-3 preamble (first sentences)', ['bmp'])
def _(work):
    bg = background('dark', 640, 360, 4409, os.path.join(work, 'bg4.png'))
    ps = paragraphs('/usr/share/common-licenses/GPL-3')
    pre = next(p for p in ps if p.startswith('The GNU General Public License is a free'))
    bullets = [pre.split('. ')[0].rstrip('.') + '.', 'The licenses for most software are designed to take away your freedom.']
    return slide_page(640, 360, bg, 'Preamble', bullets, 'en', SANS, 'light-band',
                      ('GNU General Public License', '2 / 9'))



@page('i05_ja_slide_photo.jpg', 'i_slides', 'ja+en', 1280, 720,
      'Japanese man pages: NAME lines of apt-cache(8), apt-config(8), apt-mark(8), apt-cdrom(8), '
      'apt-secure(8); title written here', ['jpg:85'])
def _(work):
    bg = background('photo', 1280, 720, 5813, os.path.join(work, 'bg5.png'))
    bullets = [man_sections(f'/usr/share/man/ja/man8/{p}.8.gz')['名前'][0]
               for p in ('apt-cache', 'apt-config', 'apt-mark', 'apt-cdrom', 'apt-secure')]
    return slide_page(1280, 720, bg, 'APT のツール', bullets, 'ja', JA_SANS, 'light-on-photo',
                      ('Debian 12', '9 / 12'))

def chart_frame(width, height, lang, font, inner_style, body):
    style = f"""
body {{ font-family: {font}; background: #fafafa; }}
.card {{ position: absolute; left: 28px; top: 24px; right: 28px; bottom: 24px; background: #fff;
  border: 1px solid #ddd; border-radius: 8px; box-shadow: 0 1px 4px rgba(0,0,0,.08); }}
.title {{ position: absolute; left: 32px; top: 22px; right: 32px; }}
.title h1 {{ font-size: 24px; margin: 0 0 4px; color: #222; }}
.title .sub {{ font-size: 14px; color: #666; }}
{inner_style}"""
    return document(width, height, style, f'<div class="card">{body}</div>', lang)


@page('j01_en_bars_installed_size.png', 'j_charts', 'en', 1100, 640,
      'dpkg-query Installed-Size of 9 packages on this machine', ['png'])
def _(work):
    rows = installed(['chromium', 'llvm-14-dev', 'nodejs', 'openjdk-17-jre-headless',
                      'libllvm15', 'gnat-12', 'fonts-noto-cjk', 'python3.11-minimal',
                      'tesseract-ocr-jpn'])
    rows.sort(key=lambda r: -r[3])
    top = max(r[3] for r in rows) / 1024
    scale = 300 if top <= 300 else 400
    items = []
    for i, r in enumerate(rows):
        mib = r[3] / 1024
        items.append(f'<div class="row" style="top:{i * 44}px"><span class="lab">{esc(r[0])}</span>'
                     f'<span class="bar" style="width:{mib / scale * 640:.1f}px"></span>'
                     f'<span class="val" style="left:{250 + mib / scale * 640 + 10:.1f}px">'
                     f'{mib:,.1f} MiB</span></div>')
    ticks = ''.join(f'<span class="tick" style="left:{250 + v / scale * 640 - 30}px">{v}</span>'
                    for v in range(0, scale + 1, 100))
    grid = ''.join(f'<span class="grid" style="left:{250 + v / scale * 640}px"></span>'
                   for v in range(0, scale + 1, 100))
    inner = """
.plot { position: absolute; left: 32px; top: 104px; width: 1000px; height: 400px; }
.row { position: absolute; left: 0; height: 30px; width: 1000px; }
.lab { position: absolute; left: 0; width: 236px; text-align: right; font-size: 15px;
  line-height: 30px; color: #333; }
.bar { position: absolute; left: 250px; top: 3px; height: 24px; background: #4a78b5; }
.val { position: absolute; font-size: 14px; line-height: 30px; color: #222; }
.grid { position: absolute; top: -6px; height: 396px; border-left: 1px dashed #ccc; }
.axis { position: absolute; left: 32px; top: 510px; width: 1000px; height: 20px; }
.tick { position: absolute; width: 60px; text-align: center; font-size: 13px; color: #555; }
.unit { position: absolute; left: 282px; top: 538px; width: 640px; text-align: center;
  font-size: 14px; color: #444; }
"""
    body = (f'<div class="title" data-r><h1>Installed size of the largest packages</h1>'
            f'<div class="sub">Debian 12 (bookworm), amd64, as reported by dpkg-query</div></div>'
            f'<div class="plot" data-r>{grid}{"".join(items)}</div>'
            f'<div class="axis" data-r>{ticks}</div><div class="unit" data-r>MiB</div>')
    return chart_frame(1100, 640, 'en', SANS, inner, body)


@page('j02_ja_columns_catalogues.gif', 'j_charts', 'ja', 1000, 640,
      'count of message catalogues per language in /usr/share/locale; language names from the '
      'iso_639 ja catalog; title written here', ['gif'])
def _(work):
    langs = [('ja', 'Japanese'), ('de', 'German'), ('fr', 'French'), ('zh_CN', 'Chinese'),
             ('it', 'Italian'), ('ru', 'Russian'), ('ko', 'Korean'), ('pt_BR', 'Portuguese')]
    values = [(ja('iso_639', name), len(os.listdir(f'/usr/share/locale/{code}/LC_MESSAGES')))
              for code, name in langs]
    top = 120
    cols = []
    for i, (label, v) in enumerate(values):
        x = 110 + i * 104
        h = v / top * 360
        cols.append(f'<span class="col" style="left:{x}px;height:{h:.1f}px"></span>'
                    f'<span class="num" style="left:{x - 12}px;top:{440 - h - 26:.1f}px">{v}</span>')
    labels = ''.join(f'<span class="lab" style="left:{110 + i * 104 - 22}px">{esc(label)}</span>'
                     for i, (label, _v) in enumerate(values))
    ticks = ''.join(f'<span class="tick" style="top:{440 - t / top * 360 - 10:.1f}px">{t}</span>'
                    f'<span class="grid" style="top:{440 - t / top * 360:.1f}px"></span>'
                    for t in range(0, top + 1, 20))
    inner = """
.plot { position: absolute; left: 0; top: 0; width: 940px; height: 470px; }
.col { position: absolute; bottom: 152px; width: 56px; background: #e07b39; }
.num { position: absolute; width: 80px; text-align: center; font-size: 15px; color: #222; }
.tick { position: absolute; left: 30px; width: 50px; text-align: right; font-size: 13px;
  color: #555; line-height: 20px; }
.grid { position: absolute; left: 92px; width: 830px; border-top: 1px solid #e4e4e4; }
.labels { position: absolute; left: 0; top: 452px; width: 940px; height: 30px; }
.lab { position: absolute; width: 100px; text-align: center; font-size: 15px; color: #333; }
.foot { position: absolute; left: 32px; top: 540px; font-size: 13px; color: #666; }
"""
    body = (f'<div class="title" data-r><h1>言語別のメッセージカタログ数</h1>'
            f'<div class="sub">/usr/share/locale/*/LC_MESSAGES</div></div>'
            f'<div class="plot" data-r>{ticks}</div><div class="plot" data-r>{"".join(cols)}</div>'
            f'<div class="labels" data-r>{labels}</div>'
            f'<div class="foot" data-r>{esc(ja("iso_639", "Japanese"))}: ja, '
            f'{esc(ja("iso_639", "German"))}: de, {esc(ja("iso_639", "French"))}: fr</div>')
    return chart_frame(1000, 640, 'ja', JA_SANS, inner, body)


@page('j03_en_donut_sections.webp', 'j_charts', 'en', 1000, 600,
      'dpkg-query Installed-Size summed by Section on this machine', ['webp:90'])
def _(work):
    out = subprocess.run(['dpkg-query', '-W', '-f=${Section}\t${Installed-Size}\n'],
                         capture_output=True, text=True, check=True).stdout
    sums = {}
    for line in out.strip().split('\n'):
        section, size = line.split('\t')
        section = section.split('/')[-1] or 'unknown'
        sums[section] = sums.get(section, 0) + int(size or 0)
    total = sum(sums.values())
    ranked = sorted(sums.items(), key=lambda kv: -kv[1])
    shown = ranked[:7] + [('other sections', sum(v for _k, v in ranked[7:]))]
    colours = ['#4a78b5', '#e07b39', '#5aa55a', '#c94a4a', '#8a63b8', '#c9a13a', '#3aa6a6', '#999']
    stops, at = [], 0.0
    for (name, v), c in zip(shown, colours):
        share = v / total * 100
        stops.append(f'{c} {at:.2f}% {at + share:.2f}%')
        at += share
    legend = ''.join(f'<div class="item"><span class="sw" style="background:{c}"></span>'
                     f'<span class="name">{esc(name)}</span><span class="pct">{v / total * 100:.1f} %'
                     f'</span><span class="gib">{v / 1048576:.2f} GiB</span></div>'
                     for (name, v), c in zip(shown, colours))
    inner = f"""
.donut {{ position: absolute; left: 60px; top: 110px; width: 380px; height: 380px;
  border-radius: 50%; background: conic-gradient({', '.join(stops)}); }}
.hole {{ position: absolute; left: 95px; top: 95px; width: 190px; height: 190px;
  border-radius: 50%; background: #fff; text-align: center; }}
.hole b {{ display: block; font-size: 28px; margin-top: 62px; color: #222; }}
.hole span {{ font-size: 14px; color: #666; }}
.legend {{ position: absolute; left: 500px; top: 130px; width: 420px; }}
.item {{ height: 40px; position: relative; font-size: 16px; color: #333; }}
.sw {{ position: absolute; left: 0; top: 3px; width: 16px; height: 16px; border-radius: 3px; }}
.name {{ position: absolute; left: 28px; }}
.pct {{ position: absolute; left: 220px; width: 80px; text-align: right; }}
.gib {{ position: absolute; left: 310px; width: 100px; text-align: right; color: #666; }}
"""
    body = (f'<div class="title" data-r><h1>Installed size by archive section</h1>'
            f'<div class="sub">{len(out.strip().split(chr(10)))} packages, dpkg-query</div></div>'
            f'<div class="donut"><div class="hole" data-r><b>{total / 1048576:.1f} GiB</b>'
            f'<span>in total</span></div></div><div class="legend" data-r>{legend}</div>')
    return chart_frame(1000, 600, 'en', SANS, inner, body)


WINDOW_STYLE = """
body { background: #d9dde3; }
.win { position: absolute; left: 20px; top: 20px; right: 20px; bottom: 20px; background: #f6f5f4;
  border-radius: 8px 8px 4px 4px; box-shadow: 0 2px 10px rgba(0,0,0,.3); overflow: hidden; }
.bar { height: 40px; background: #2b2b2b; color: #f2f2f2; font-size: 15px; font-weight: bold;
  line-height: 40px; text-align: center; position: relative; }
.bar .x { position: absolute; right: 12px; top: 10px; width: 20px; height: 20px;
  border-radius: 50%; background: #555; }
.btn { display: inline-block; padding: 7px 18px; border-radius: 5px; font-size: 14px;
  border: 1px solid #bbb; background: #fdfdfd; color: #222; margin-left: 10px; }
.btn.default { background: #3584e4; border-color: #1c6fd6; color: #fff; }
.btn.danger { background: #c01c28; border-color: #a51d2d; color: #fff; }
.pill { display: inline-block; padding: 5px 16px; border-radius: 999px; font-size: 13px;
  color: #fff; margin-right: 8px; }
"""


@page('k01_ja_print_dialog.png', 'k_forms', 'ja', 760, 560,
      'gtk30 ja catalog (print dialog)', ['png'])
def _(work):
    g = lambda m, c=None: esc(ja('gtk30', m, c))
    style = WINDOW_STYLE + f"""
body {{ font-family: {JA_SANS}; }}
.tabs {{ padding: 10px 24px 0; border-bottom: 1px solid #ccc; font-size: 14px; }}
.tab {{ display: inline-block; padding: 8px 16px; color: #555; }}
.tab.on {{ color: #1c6fd6; border-bottom: 3px solid #3584e4; font-weight: bold; }}
.form {{ padding: 18px 36px; font-size: 14px; }}
.fr {{ height: 44px; position: relative; }}
.fr .l {{ position: absolute; left: 0; top: 8px; width: 180px; color: #333; }}
.fr .v {{ position: absolute; left: 190px; top: 2px; padding: 6px 12px; min-width: 220px;
  background: #fff; border: 1px solid #c0bfbc; border-radius: 5px; }}
.fr .r {{ position: absolute; top: 8px; }}
.dot {{ display: inline-block; width: 12px; height: 12px; border-radius: 50%;
  border: 1px solid #888; margin-right: 6px; vertical-align: -1px; background: #fff; }}
.dot.on {{ background: #3584e4; border-color: #3584e4; box-shadow: inset 0 0 0 3px #fff; }}
.foot {{ position: absolute; right: 24px; bottom: 20px; }}
"""
    body = f"""<div class="win"><div class="bar" data-r>{g('Print')}<span class="x"></span></div>
<div class="tabs" data-r><span class="tab on">{g('General')}</span><span class="tab">{g('Page Setup')}</span>
<span class="tab">{g('Job')}</span></div>
<div class="form" data-r>
<div class="fr"><span class="l">{g('Printer')}</span><span class="v">{g('Print to Test Printer')}</span></div>
<div class="fr"><span class="l">{g('Range')}</span><span class="r" style="left:190px"><span class="dot on"></span>{g('_All Pages')}</span>
<span class="r" style="left:400px"><span class="dot"></span>{g('Se_lection')}</span></div>
<div class="fr"><span class="l">{g('Pag_es:')}</span><span class="v">1-3, 7</span></div>
<div class="fr"><span class="l">{g('Copie_s:')}</span><span class="v" style="min-width:60px">2</span></div>
<div class="fr"><span class="l">{g('_Paper size:')}</span><span class="v">A4</span></div>
<div class="fr"><span class="l">{g('_Orientation:')}</span><span class="r" style="left:190px"><span class="dot on"></span>{g('Portrait')}</span>
<span class="r" style="left:400px"><span class="dot"></span>{g('Landscape')}</span></div>
<div class="fr"><span class="l">{g('Pages per _sheet:')}</span><span class="v" style="min-width:60px">1</span></div>
</div>
<div class="foot" data-r><span class="btn">{g('_Cancel')}</span><span class="btn default">{g('_Print')}</span></div></div>"""
    return document(760, 560, style, body, 'ja')


@page('k02_ja_update_banners.png', 'k_forms', 'ja+en', 900, 620,
      'apt ja catalog; package names from dpkg', ['png'])
def _(work):
    a = lambda m: esc(ja('apt', m))
    style = WINDOW_STYLE + f"""
body {{ font-family: {SANS}; }}
.banner {{ margin: 14px 24px 0; padding: 12px 16px; border-radius: 6px; color: #fff;
  font-size: 15px; position: relative; }}
.banner .act {{ position: absolute; right: 12px; top: 7px; padding: 5px 14px; border-radius: 5px;
  background: rgba(255,255,255,.22); font-size: 14px; }}
.red {{ background: #c01c28; }} .orange {{ background: #e66100; }} .green {{ background: #26a269; }}
.list {{ margin: 18px 24px 0; background: #fff; border: 1px solid #d0d0d0; border-radius: 6px; }}
.li {{ padding: 10px 16px; border-bottom: 1px solid #eee; font-size: 14px; position: relative; }}
.li .ver {{ position: absolute; left: 300px; color: #666; }}
.li .badge {{ position: absolute; right: 16px; top: 8px; padding: 2px 10px; border-radius: 999px;
  background: #1c71d8; color: #fff; font-size: 12px; }}
.pills {{ margin: 18px 24px; }}
"""
    pk = installed(['apt', 'dpkg', 'libc6', 'tzdata'])
    items = ''.join(f'<div class="li">{esc(r[0])}<span class="ver">{esc(r[1])}</span>'
                    f'<span class="badge">{a("[installed]")}</span></div>' for r in pk)
    body = f"""<div class="win"><div class="bar" data-r>{a('Perform an upgrade')}<span class="x"></span></div>
<div class="banner red" data-r>{a('Some files failed to download')}<span class="act">{esc(ja('apt', 'Failed'))}</span></div>
<div class="banner orange" data-r>{a('WARNING: The following packages cannot be authenticated!')}</div>
<div class="banner green" data-r>{a('All packages are up to date.')}</div>
<div class="list" data-r>{items}</div>
<div class="pills" data-r><span class="pill" style="background:#3584e4">{a('install packages')}</span><span class="pill" style="background:#26a269">{a('update list of available packages')}</span><span class="pill" style="background:#c01c28">{a('remove packages')}</span></div>
</div>"""
    return document(900, 620, style, body, 'ja')


@page('k03_en_page_setup.bmp', 'k_forms', 'en', 600, 440,
      'gtk30 catalog msgids (page setup dialog)', ['bmp8'])
def _(work):
    g = lambda m, c=None: esc(en('gtk30', m, c))
    style = WINDOW_STYLE + f"""
body {{ font-family: {SANS}; }}
.form {{ padding: 22px 30px; font-size: 14px; }}
.fr {{ height: 46px; position: relative; }}
.fr .l {{ position: absolute; left: 0; top: 8px; width: 150px; color: #333; text-align: right; }}
.fr .v {{ position: absolute; left: 166px; top: 2px; padding: 6px 12px; min-width: 200px;
  background: #fff; border: 1px solid #c0bfbc; border-radius: 5px; }}
.dot {{ display: inline-block; width: 12px; height: 12px; border-radius: 50%;
  border: 1px solid #888; margin-right: 6px; vertical-align: -1px; background: #fff; }}
.dot.on {{ background: #3584e4; border-color: #3584e4; box-shadow: inset 0 0 0 3px #fff; }}
.r {{ position: absolute; top: 8px; }}
.foot {{ position: absolute; right: 20px; bottom: 18px; }}
"""
    body = f"""<div class="win"><div class="bar" data-r>{g('Page Setup')}<span class="x"></span></div>
<div class="form" data-r>
<div class="fr"><span class="l">{g('_Format for:')}</span><span class="v">{g('Any Printer')}</span></div>
<div class="fr"><span class="l">{g('_Paper size:')}</span><span class="v">A4 (210 x 297 mm)</span></div>
<div class="fr"><span class="l">{g('_Orientation:')}</span><span class="r" style="left:166px"><span class="dot on"></span>{g('Portrait')}</span>
<span class="r" style="left:300px"><span class="dot"></span>{g('Landscape')}</span></div>
<div class="fr"><span class="l">{g('Paper Margins')}</span><span class="v">{g('Margins from Printer…')}</span></div>
</div>
<div class="foot" data-r><span class="btn">{g('_Cancel')}</span><span class="btn default">{g('_Apply')}</span></div></div>"""
    return document(600, 440, style, body, 'en')


@page('k04_ja_edit_menu.gif', 'k_forms', 'ja+en', 640, 520,
      'gtk30 ja catalog (menu bar, edit menu)', ['gif'])
def _(work):
    g = lambda m, c=None: esc(ja('gtk30', m, c))
    style = WINDOW_STYLE + f"""
body {{ font-family: {JA_SANS}; }}
.menubar {{ height: 34px; background: #ebebeb; border-bottom: 1px solid #d0d0d0; font-size: 14px;
  line-height: 34px; padding-left: 8px; }}
.menubar span {{ padding: 0 12px; display: inline-block; }}
.menubar .open {{ background: #3584e4; color: #fff; }}
.menu {{ position: absolute; left: 96px; top: 74px; width: 330px; background: #fff;
  border: 1px solid #c8c8c8; border-radius: 0 0 6px 6px; box-shadow: 0 3px 10px rgba(0,0,0,.2);
  padding: 6px 0; font-size: 14px; }}
.mi {{ height: 32px; line-height: 32px; padding: 0 18px; position: relative; }}
.mi .k {{ position: absolute; right: 18px; color: #8a8a8a; }}
.mi.sel {{ background: #3584e4; color: #fff; }} .mi.sel .k {{ color: #dce8fa; }}
.mi.off {{ color: #a0a0a0; }}
.sep {{ border-top: 1px solid #e0e0e0; margin: 5px 0; }}
.doc {{ position: absolute; left: 0; right: 0; top: 75px; bottom: 0; background: #fff; }}
"""
    rows = [(g('_Undo', 'Stock label'), 'Ctrl+Z', ''), (g('_Redo', 'Stock label'), 'Shift+Ctrl+Z', 'off'),
            None, (g('Cu_t'), 'Ctrl+X', ''), (g('_Copy'), 'Ctrl+C', 'sel'),
            (g('_Paste'), 'Ctrl+V', ''), (g('_Delete'), 'Delete', ''), None,
            (g('Select _All'), 'Ctrl+A', ''), (g('_Find', 'Stock label'), 'Ctrl+F', ''), None,
            (g('_Properties', 'Stock label'), 'Alt+Enter', '')]
    menu = ''.join('<div class="sep"></div>' if r is None else
                   f'<div class="mi {r[2]}">{r[0]}<span class="k">{r[1]}</span></div>' for r in rows)
    body = f"""<div class="win"><div class="bar" data-r>notes.txt — {g('File')}<span class="x"></span></div>
<div class="menubar" data-r><span>{g('_File', 'Stock label')}</span><span class="open">{g('_Edit', 'Stock label')}</span><span>{g('_Help', 'Stock label')}</span></div>
<div class="doc"></div><div class="menu" data-r>{menu}</div></div>"""
    return document(640, 520, style, body, 'ja')


TABLE_STYLE = """
table { border-collapse: collapse; }
th, td { padding: 7px 14px; text-align: left; white-space: nowrap; border-bottom: 1px solid #e2e2e2; }
th { background: #2d3e50; color: #fff; font-weight: bold; }
tr:nth-child(even) td { background: #f3f6f9; }
tr.sel td { background: #1c71d8; color: #fff; }
h1 { font-size: 22px; margin: 0 0 14px; }
.wrap { position: absolute; left: 30px; top: 24px; }
"""


@page('l01_ja_catalog_selected_row.png', 'l_tables', 'ja+en', 1000, 640,
      'coreutils ja catalog (msgid + msgstr)', ['png'])
def _(work):
    picks = ['write error', 'memory exhausted', 'invalid argument', 'missing operand',
             'Try \'%s --help\' for more information.\n', 'cannot remove %s', 'cannot create directory %s',
             'cannot open %s for reading', 'failed to change group of %s to %s\n',
             'invalid number of lines', 'invalid user', 'invalid group', 'file system type',
             'standard input', 'standard output']
    rows = []
    for i, m in enumerate(picks):
        try:
            e, j = ui('coreutils', m)
        except KeyError:
            continue
        rows.append((e.strip(), j.strip()))
    rows = rows[:14]
    body_rows = ''.join(f'<tr class="{"sel" if i == 4 else ""}"><td>{i + 1}</td><td>{esc(e)}</td>'
                        f'<td>{esc(j)}</td></tr>' for i, (e, j) in enumerate(rows))
    style = TABLE_STYLE + f"body {{ font-family: {SANS}; font-size: 15px; }}"
    body = (f'<div class="wrap" data-r><h1>coreutils: ja.po</h1><table><tr><th>#</th><th>msgid</th>'
            f'<th>msgstr</th></tr>{body_rows}</table></div>')
    return document(1000, 640, style, body, 'ja')


@page('l02_en_packages_table.webp', 'l_tables', 'en', 1200, 600,
      'dpkg-query of 12 packages (name, version, architecture, size, summary)', ['webp:92'])
def _(work):
    rows = installed(['bzip2', 'coreutils', 'curl', 'dpkg', 'findutils', 'file', 'grep', 'gzip',
                      'sed', 'tar', 'xz-utils', 'zstd'])
    body_rows = ''.join(f'<tr><td>{esc(r[0])}</td><td>{esc(r[1])}</td><td>{esc(r[2])}</td>'
                        f'<td class="n">{r[3]:,} KiB</td><td>{esc(r[5])}</td></tr>' for r in rows)
    style = TABLE_STYLE + f"body {{ font-family: {SANS}; font-size: 14px; }} td.n {{ text-align: right; }}"
    body = (f'<div class="wrap" data-r><h1>Installed packages</h1><table><tr><th>Package</th>'
            f'<th>Version</th><th>Architecture</th><th>Installed-Size</th><th>Description</th></tr>'
            f'{body_rows}</table></div>')
    return document(1200, 600, style, body, 'en')


@page('l03_ja_savelog_options_photo.jpg', 'l_tables', 'ja+en', 1000, 700,
      'Japanese man page savelog(8), オプション (first sentence of each)',
      ['jpg:45', 'rotate:1.3', 'light', 'blur:0.5', 'noise:0.3:318008223'])
def _(work):
    rows = []
    for p in man_sections('/usr/share/man/ja/man8/savelog.8.gz')['オプション']:
        # An option's paragraph is the option with its argument, then its description, which
        # begins at the first Japanese character.
        split = re.search(r'[\u3000-\u9fff]', p)
        if split and p.startswith('-') and split.start() > 1:
            first = sentences_ja(p[split.start():], 1)
            if len(first) <= 40:
                rows.append((p[:split.start()].strip(), first))
    rows = rows[:14]
    body_rows = ''.join(f'<tr><td>{esc(h)}</td><td>{esc(t)}</td></tr>' for h, t in rows)
    style = TABLE_STYLE + f"body {{ font-family: {JA_SANS}; font-size: 15px; }} td:first-child {{ font-family: {MONO}; }}"
    body = (f'<div class="wrap" data-r><h1>savelog(8) オプション</h1><table><tr><th>オプション</th>'
            f'<th>説明</th></tr>{body_rows}</table></div>')
    return document(1000, 700, style, body, 'ja')


def numbered_page(width, height, lines, font, size, line_height, lang, title=None):
    style = f"""
body {{ font-family: {font}; font-size: {size}px; background: #fffef8; }}
.sheet {{ position: absolute; left: 0; top: 0; right: 0; bottom: 0; }}
.rule {{ position: absolute; left: 86px; top: 0; bottom: 0; border-left: 2px solid #c33; }}
.rule2 {{ position: absolute; left: 90px; top: 0; bottom: 0; border-left: 1px solid #c33; }}
.ln {{ height: {line_height}px; line-height: {line_height}px; position: relative; }}
.ln .n {{ position: absolute; left: 0; width: 66px; text-align: right; color: #888;
  font-size: {size - 2}px; font-family: {SANS}; }}
.ln .t {{ position: absolute; left: 112px; white-space: pre; }}
.head {{ height: 56px; line-height: 56px; padding-left: 112px; font-weight: bold; font-size: {size + 3}px; }}
"""
    rows = ''.join(f'<div class="ln" data-item><span class="n">{n}</span><span class="t">{esc(t)}</span></div>'
                   for n, t in lines)
    head = f'<div class="head">{esc(title)}</div>' if title else '<div style="height:32px"></div>'
    body = (f'<div class="sheet" data-r data-fit><div class="rule"></div><div class="rule2"></div>'
            f'{head}{rows}</div>')
    return document(width, height, style, body, lang)


@page('m01_en_gpl3_line_numbers.png', 'm_legal', 'en', 1000, 1000,
      '/usr/share/common-licenses/GPL-3 (TERMS AND CONDITIONS, lines as in the file)', ['png'])
def _(work):
    lines = open('/usr/share/common-licenses/GPL-3', encoding='utf-8').read().split('\n')
    start = next(i for i, l in enumerate(lines) if 'TERMS AND CONDITIONS' in l)
    chosen = [(i + 1, l.rstrip()) for i, l in enumerate(lines[start:start + 40], start)]
    return numbered_page(1000, 1000, chosen, SERIF, 15, 23, 'en', 'GNU GENERAL PUBLIC LICENSE')


@page('m02_en_apache_line_numbers_noise.png', 'm_legal', 'en', 900, 940,
      '/usr/share/common-licenses/Apache-2.0 (lines 1-38 as in the file)',
      ['rotate:-1.2', 'noise:0.5:2750431177', 'gray', 'png'])
def _(work):
    lines = open('/usr/share/common-licenses/Apache-2.0', encoding='utf-8').read().split('\n')
    chosen = [(i + 1, l.rstrip()) for i, l in enumerate(lines[:38])]
    return numbered_page(900, 940, chosen, SERIF, 14, 23, 'en')


@page('m03_ja_login_defs_line_numbers.gif', 'm_legal', 'ja', 1000, 900,
      'Japanese man page login.defs(5) at 80 columns, numbered lines', ['gif'])
def _(work):
    lines = man_lines('/usr/share/man/ja/man5/login.defs.5.gz', 80)
    start = next(i for i, l in enumerate(lines) if l.startswith('説明'))
    chosen = [(n + 1, l.rstrip()) for n, l in enumerate(lines[start:start + 34])]
    return numbered_page(1000, 900, chosen, MONO, 15, 24, 'ja', 'LOGIN.DEFS(5)')


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--only', nargs='*', default=None)
    parser.add_argument('--keep', default=None, help='keep the HTML and screenshots here')
    args = parser.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix='docs-pages-')
    os.makedirs(work, exist_ok=True)
    for p in PAGES:
        base = os.path.splitext(p['name'])[0]
        if args.only and base not in args.only and p['name'] not in args.only:
            continue
        shot, truth = render(p['build'](work), p['width'], p['height'], work, base)
        degrade(shot, p['transforms'], os.path.join(HERE, p['name']))
        with open(os.path.join(HERE, base + '.txt'), 'w', encoding='utf-8') as f:
            f.write(truth)
        print(f'{p["name"]}: {len(truth)} characters', flush=True)
    write_tables()
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)


def write_tables():
    with open(os.path.join(HERE, 'manifest.tsv'), 'w', encoding='utf-8') as m, \
         open(os.path.join(HERE, 'sources.tsv'), 'w', encoding='utf-8') as s:
        m.write('file\tcategory\tlang\twidth\theight\n')
        s.write('file\tsource\ttransform\n')
        for p in PAGES:
            path = os.path.join(HERE, p['name'])
            if not os.path.exists(path):
                continue
            size = subprocess.run(['identify', '-format', '%w\t%h', path + '[0]'],
                                  capture_output=True, text=True, check=True).stdout
            m.write(f'{p["name"]}\t{p["category"]}\t{p["lang"]}\t{size}\n')
            s.write(f'{p["name"]}\t{p["source"]}\t{" ".join(p["transforms"])}\n')


if __name__ == '__main__':
    main()
