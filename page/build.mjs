// Builds the page into one folder: the entry document, the version record, the static files,
// and under /_app/immutable/ every module and the stylesheet, each named by a tag derived from
// its content. The same sources always give the same files with the same names.
//
// usage: node build.mjs --out DIR --modules NODE_MODULES_DIR
import { createHash } from 'node:crypto';
import { createRequire } from 'node:module';
import { cp, mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const page_dir = dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({
    options: {
        out: { type: 'string' },
        modules: { type: 'string', default: join(page_dir, 'node_modules') },
    },
});
if (!options.out) throw new Error('usage: node build.mjs --out DIR [--modules NODE_MODULES_DIR]');
const out_dir = resolve(options.out);
const esbuild = createRequire(join(options.modules, 'noop.js'))('esbuild');

const IMMUTABLE = '_app/immutable';
const NODE_COUNT = 3;
// The layout's stylesheet: the document links it, and node 0 names it among its dependencies.
const STYLESHEET_OWNER = 0;

async function files_under(dir) {
    const found = [];
    for (const entry of await readdir(dir, { withFileTypes: true })) {
        const path = join(dir, entry.name);
        if (entry.isDirectory()) found.push(...(await files_under(path)));
        else found.push(path);
    }
    return found.sort();
}

// A digest of everything that goes into the page: the tag of the boot script's global follows
// it, so it changes exactly when the page does and never with the time of the build.
async function source_digest() {
    const inputs = [
        ...(await files_under(join(page_dir, 'src'))),
        ...(await files_under(join(page_dir, 'static'))),
        join(page_dir, 'build.mjs'),
        join(page_dir, 'package-lock.json'),
    ];
    const hash = createHash('sha256');
    for (const path of inputs) {
        hash.update(relative(page_dir, path).split(sep).join('/'));
        hash.update('\0');
        hash.update(await readFile(path));
        hash.update('\0');
    }
    return hash.digest();
}

/** An eight-character tag from [A-Za-z0-9_-] for `content`. */
function content_tag(content) {
    return createHash('sha256').update(content).digest('base64url').slice(0, 8);
}

const digest = await source_digest();
// The page build's stamp, in milliseconds since 1970. It is fixed rather than read from the
// clock so that the same sources always give the same files; the version record and the runtime
// carry it alike.
const version = '1784732171076';
const boot_global = `__dorvane_${(digest.readUInt32BE(8) % 36 ** 6).toString(36).padStart(6, '0')}`;

const common = {
    absWorkingDir: page_dir,
    bundle: true,
    minify: true,
    write: false,
    metafile: true,
    charset: 'utf8',
    legalComments: 'none',
    target: 'es2022',
    outdir: join(out_dir, IMMUTABLE),
    entryNames: '[dir]/[name].[hash]',
    logLevel: 'warning',
};

const scripts = await esbuild.build({
    ...common,
    entryPoints: [
        { in: 'src/entry/start.js', out: 'entry/start' },
        { in: 'src/entry/app.js', out: 'entry/app' },
        ...Array.from({ length: NODE_COUNT }, (_, i) => ({ in: `src/nodes/${i}.js`, out: `nodes/${i}` })),
    ],
    format: 'esm',
    splitting: true,
    chunkNames: 'chunks/[hash]',
    define: {
        __SCRIBOLT_VERSION__: JSON.stringify(version),
        __SCRIBOLT_BOOT_GLOBAL__: JSON.stringify(boot_global),
    },
});

const styles = await esbuild.build({
    ...common,
    entryPoints: [{ in: 'src/app.css', out: 'assets/0' }],
});

// Page paths ("/_app/immutable/...") of the outputs, keyed by their paths in the metafile.
const page_path = (file) => '/' + relative(out_dir, join(page_dir, file)).split(sep).join('/');
const outputs = scripts.metafile.outputs;
const entry_of = (source) => Object.keys(outputs).find((file) => outputs[file].entryPoint === source);

/** The module `file` and every module it imports statically, depth first, each once. */
function static_closure(file, seen = new Set()) {
    if (seen.has(file)) return [];
    seen.add(file);
    const list = [file];
    for (const dep of outputs[file].imports) {
        if (dep.kind === 'import-statement' && !dep.external) list.push(...static_closure(dep.path, seen));
    }
    return list;
}

const stylesheet_file = Object.keys(styles.metafile.outputs).find((file) => file.endsWith('.css'));
const stylesheet = page_path(stylesheet_file);

const node_deps = Array.from({ length: NODE_COUNT }, (_, i) => {
    const deps = static_closure(entry_of(`src/nodes/${i}.js`)).map(page_path);
    if (i === STYLESHEET_OWNER) deps.push(stylesheet);
    return deps;
});

// The application entry names its nodes' dependencies, which are only known now; it is
// completed here and then named by its final content. No module imports it, so no other
// output changes with its name.
const files = new Map();
for (const file of [...scripts.outputFiles, ...styles.outputFiles]) {
    files.set(page_path(relative(page_dir, file.path)), Buffer.from(file.contents));
}
const app_file = entry_of('src/entry/app.js');
let app_source = files.get(page_path(app_file)).toString('utf8');
files.delete(page_path(app_file));
for (let i = 0; i < NODE_COUNT; i++) {
    const placeholder = `"__SCRIBOLT_NODE_DEPS_${i}__"`;
    const parts = app_source.split(placeholder);
    if (parts.length !== 2) throw new Error(`the application entry must name ${placeholder} exactly once`);
    app_source = parts.join(JSON.stringify(node_deps[i]));
}
const app_path = `/${IMMUTABLE}/entry/app.${content_tag(app_source)}.js`;
files.set(app_path, Buffer.from(app_source, 'utf8'));

// The entry document preloads the boot module and the application entry with everything
// they import, and the layout node that every route renders.
const start_closure = static_closure(entry_of('src/entry/start.js')).map(page_path);
const app_closure = [app_path, ...static_closure(app_file).slice(1).map(page_path)];
const preloads = [...new Set([...start_closure, ...app_closure, ...node_deps[STYLESHEET_OWNER]])].filter(
    (path) => path.endsWith('.js'),
);

const html_template = await readFile(join(page_dir, 'src/app.html'), 'utf8');
const fill = {
    modulepreloads: preloads.map((path) => `\t\t<link rel="modulepreload" href="${path}">`).join('\n'),
    stylesheet,
    boot_global,
    start: start_closure[0],
    app: app_path,
};
const html = html_template.replace(/%(\w+)%/g, (match, key) => {
    if (!(key in fill)) throw new Error(`unknown placeholder ${match} in src/app.html`);
    return fill[key];
});
files.set('/index.html', Buffer.from(html, 'utf8'));
files.set('/_app/version.json', Buffer.from(JSON.stringify({ version }), 'utf8'));

// Everything is known; only now is the previous build removed, so a failed build leaves it in
// place. The build's stamp file is the caller's, and not part of the page.
await rm(out_dir, { recursive: true, force: true });
await mkdir(out_dir, { recursive: true });
await cp(join(page_dir, 'static'), out_dir, { recursive: true });
for (const [path, content] of [...files].sort(([a], [b]) => (a < b ? -1 : 1))) {
    const target = join(out_dir, ...path.split('/'));
    await mkdir(dirname(target), { recursive: true });
    await writeFile(target, content);
}
