// The built page folder: names tagged by content, every reference resolving to a file, the
// same output from the same sources, and the version stamp the runtime carries.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { appendFile, cp, mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, posix, relative, sep } from 'node:path';
import { promisify } from 'node:util';
import { DIST, NODE_MODULES } from './harness.mjs';

const SOURCES = process.env.SCRIBOLT_PAGE_SOURCES;
const run = promisify(execFile);

async function tree(dir) {
    const files = new Map();
    async function walk(d) {
        for (const entry of await readdir(d, { withFileTypes: true })) {
            const path = join(d, entry.name);
            if (entry.isDirectory()) await walk(path);
            else if (!entry.name.startsWith('.')) files.set('/' + relative(dir, path).split(sep).join('/'), await readFile(path));
        }
    }
    await walk(dir);
    return files;
}

// Builds a copy of the page sources, changed by `edit`, into a fresh folder.
async function build_copy(edit = async () => {}) {
    const work = await mkdtemp(join(tmpdir(), 'scribolt-page-'));
    for (const name of ['src', 'static', 'build.mjs', 'package.json', 'package-lock.json']) {
        await cp(join(SOURCES, name), join(work, name), { recursive: true });
    }
    await edit(work);
    const out = join(work, 'dist');
    await run(process.execPath, [join(work, 'build.mjs'), '--out', out, '--modules', NODE_MODULES]);
    const files = await tree(out);
    await rm(work, { recursive: true, force: true });
    return files;
}

const TAGGED = /^\/_app\/immutable\/(entry|nodes|chunks|assets)\/([A-Za-z0-9]+\.)?[A-Za-z0-9_-]{8}\.(js|css)$/;
const text_of = (files, path) => files.get(path).toString('utf8');

test('every module and the stylesheet carry an eight-character tag, and every reference resolves', async () => {
    const files = await tree(DIST);
    for (const path of ['/index.html', '/_app/version.json', '/zarn.svg', '/plimsy.svg', '/mirel.svg']) {
        assert.ok(files.has(path), `${path} is built`);
    }
    const immutable = [...files.keys()].filter((p) => p.startsWith('/_app/immutable/'));
    for (const path of immutable) assert.match(path, TAGGED);
    const others = [...files.keys()].filter((p) => !p.startsWith('/_app/immutable/'));
    assert.deepEqual(
        others.filter((p) => !/^\/[a-z]+\.(svg|png)$/.test(p)).sort(),
        ['/_app/version.json', '/index.html'],
        'nothing but the page files lies in the folder',
    );

    const referenced = new Set();
    const html = text_of(files, '/index.html');
    for (const [, path] of html.matchAll(/"(\/[^"]+)"/g)) referenced.add(path);
    for (const path of immutable.filter((p) => p.endsWith('.js'))) {
        const source = text_of(files, path);
        for (const [, name] of source.matchAll(/"(\/_app\/immutable\/[^"]+)"/g)) referenced.add(name);
        for (const [, rel] of source.matchAll(/(?:from|import\()\s*"(\.{1,2}\/[^"]+)"/g)) {
            referenced.add(posix.join(posix.dirname(path), rel));
        }
    }
    // The page icon is drawn by another tool and committed separately; until it is there the
    // entry document's link to it is the one reference allowed to miss.
    if (!existsSync(join(SOURCES, 'static/favicon.png'))) referenced.delete('/favicon.png');
    for (const path of referenced) assert.ok(files.has(path), `${path} is referenced and must exist`);
    for (const path of immutable) assert.ok(referenced.has(path), `${path} is built but nothing names it`);
});

test('the entry document preloads what the boot script imports before the page can start', async () => {
    const files = await tree(DIST);
    const html = text_of(files, '/index.html');
    const preloads = [...html.matchAll(/<link rel="modulepreload" href="([^"]+)">/g)].map((m) => m[1]);
    const imports = [...html.matchAll(/import\("([^"]+)"\)/g)].map((m) => m[1]);
    assert.equal(imports.length, 2);
    assert.equal(preloads[0], imports[0], 'the boot module comes first');
    // Every module reachable by static imports from the two entry modules is preloaded, so the
    // browser fetches them together instead of one level at a time.
    const pending = [...imports];
    while (pending.length) {
        const path = pending.pop();
        assert.ok(preloads.includes(path), `${path} is preloaded`);
        for (const [, rel] of text_of(files, path).matchAll(/from\s*"(\.{1,2}\/[^"]+)"/g)) {
            pending.push(posix.join(posix.dirname(path), rel));
        }
    }
    assert.match(html, /<link href="\/_app\/immutable\/assets\/0\.[A-Za-z0-9_-]{8}\.css" rel="stylesheet">/);
});

test('the runtime carries the stamp of the version record', async () => {
    const files = await tree(DIST);
    const record = text_of(files, '/_app/version.json');
    const { version } = JSON.parse(record);
    assert.equal(record, JSON.stringify({ version }));
    const carriers = [...files.keys()].filter((p) => p.endsWith('.js') && text_of(files, p).includes(`"${version}"`));
    assert.equal(carriers.length, 1, 'exactly one runtime module holds the stamp');
});

test('the same sources build the same files, and a changed source changes its tags', async () => {
    const [first, second, changed] = await Promise.all([
        build_copy(),
        build_copy(),
        build_copy((dir) => appendFile(join(dir, 'src/app.css'), '\n.unused { color: red; }\n')),
    ]);
    assert.deepEqual([...second.keys()].sort(), [...first.keys()].sort());
    for (const [path, content] of first) assert.ok(content.equals(second.get(path)), `${path} is reproducible`);

    const stamp = (files) => JSON.parse(text_of(files, '/_app/version.json')).version;
    assert.equal(stamp(first), '1784732171076');
    assert.equal(stamp(changed), stamp(first));
    const stylesheet = (files) => [...files.keys()].find((p) => p.endsWith('.css'));
    assert.notEqual(stylesheet(changed), stylesheet(first));
});
