// Shared fixture of the page tests: a static server for the built page, headless Chromium,
// and a fake of the shell's command bridge whose calls the test answers one by one.
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { access, mkdir, readFile, stat } from 'node:fs/promises';
import { delimiter, extname, join, normalize } from 'node:path';

export const DIST = required_env('SCRIBOLT_PAGE_DIST');
export const NODE_MODULES = required_env('SCRIBOLT_PAGE_NODE_MODULES');
export const ARTIFACTS = process.env.SCRIBOLT_PAGE_ARTIFACTS ?? null;

function required_env(name) {
    const value = process.env[name];
    if (!value) throw new Error(`${name} must name a folder`);
    return value;
}

const { chromium } = createRequire(join(NODE_MODULES, 'noop.js'))('playwright-core');

const TYPES = {
    '.js': 'text/javascript',
    '.css': 'text/css',
    '.html': 'text/html',
    '.json': 'application/json',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
};

/**
 * Serves the built page on 127.0.0.1: a file by its path, and the entry document for "/" and
 * for any path that no file has, as the shell's resolver does. `server.override(path)` may
 * answer a request instead ({status, body, type}), and `server.requests` records every
 * request with its headers.
 */
export async function serve() {
    const requests = [];
    const server = createServer(async (request, response) => {
        const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        requests.push({ path, headers: request.headers });
        const answer = (status, body, type) => {
            response.writeHead(status, { 'content-type': type, 'cache-control': 'no-store' });
            response.end(body);
        };
        const custom = server.override?.(path);
        if (custom) return answer(custom.status ?? 200, custom.body ?? '', custom.type ?? 'text/plain');
        const file = normalize(join(DIST, path));
        const is_page_file =
            file.startsWith(DIST) &&
            !path.split('/').some((part) => part.startsWith('.')) &&
            (await stat(file).then((s) => s.isFile(), () => false));
        if (is_page_file) return answer(200, await readFile(file), TYPES[extname(file)] ?? 'application/octet-stream');
        answer(200, await readFile(join(DIST, 'index.html')), 'text/html');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    server.origin = `http://127.0.0.1:${server.address().port}`;
    server.requests = requests;
    return server;
}

async function find_on_path(name) {
    for (const dir of (process.env.PATH ?? '').split(delimiter)) {
        const candidate = join(dir, name);
        if (await access(candidate).then(() => true, () => false)) return candidate;
    }
    throw new Error(`no ${name} on PATH`);
}

/** Starts the Chromium found on PATH, headless, without any network of its own. */
export async function launch() {
    return chromium.launch({
        executablePath: await find_on_path('chromium'),
        args: [
            '--disable-gpu',
            '--disable-quic',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
        ],
    });
}

// Runs in the page before any of its scripts. The bridge records every call and leaves it
// pending until the test answers it; object URL operations and clipboard writes are logged.
function install_fakes() {
    const fake = { calls: [], urls: [], clipboard: [], clipboard_error: null };
    window.__fake = fake;
    window.__MIREL_INTERNALS__ = {
        invoke(cmd, args) {
            return new Promise((resolve, reject) => {
                fake.calls.push({ cmd, args, arg_count: arguments.length, resolve, reject });
            });
        },
    };
    const create = URL.createObjectURL.bind(URL);
    const revoke = URL.revokeObjectURL.bind(URL);
    URL.createObjectURL = (blob) => {
        const url = create(blob);
        fake.urls.push({ op: 'create', url, type: blob.type, size: blob.size });
        return url;
    };
    URL.revokeObjectURL = (url) => {
        fake.urls.push({ op: 'revoke', url });
        revoke(url);
    };
    if (navigator.clipboard) {
        navigator.clipboard.writeText = async (text) => {
            if (fake.clipboard_error !== null) throw fake.clipboard_error;
            fake.clipboard.push(text);
        };
    }
}

/**
 * Opens `path` of the served page in a fresh browser context with the fakes in place. With
 * `clock`, the page's time stands still and its timers run only when the test advances them.
 */
export async function open_page(browser, server, { path = '/', clock = false } = {}) {
    // The size of the program's window.
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    const page = await context.newPage();
    const errors = [];
    page.on('console', (message) => {
        if (message.type() === 'error') errors.push(message.text());
    });
    if (clock) await page.clock.install({ time: 0 });
    await page.addInitScript(install_fakes);
    await page.goto(server.origin + path);
    // The installed clock still follows real time; from here on only the test moves it.
    if (clock) await page.clock.pauseAt(60_000);
    return { page, context, errors };
}

/** Waits for the bridge call number `n` (from 0) and returns what the page passed. */
export async function call(page, n) {
    await page.waitForFunction((n) => window.__fake.calls.length > n, n);
    return page.evaluate((n) => {
        const c = window.__fake.calls[n];
        return {
            cmd: c.cmd,
            args: JSON.parse(JSON.stringify(c.args)),
            arg_count: c.arg_count,
            keys: Object.keys(c.args),
            options_frozen: c.args.options ? Object.isFrozen(c.args.options) : null,
            options_undefined: 'options' in c.args && c.args.options === undefined,
        };
    }, n);
}

/** Resolves call `n` with a JSON value. */
export async function answer(page, n, value) {
    await call(page, n);
    await page.evaluate(([n, value]) => window.__fake.calls[n].resolve(value), [n, value]);
}

/** Resolves call `n` with the given bytes as one ArrayBuffer, as a raw-byte reply arrives. */
export async function answer_bytes(page, n, bytes) {
    await call(page, n);
    await page.evaluate(
        ([n, base64]) => {
            const raw = atob(base64);
            const buffer = new Uint8Array(raw.length);
            for (let i = 0; i < raw.length; i++) buffer[i] = raw.charCodeAt(i);
            window.__fake.calls[n].resolve(buffer.buffer);
        },
        [n, Buffer.from(bytes).toString('base64')],
    );
}

/** Rejects call `n` with `error`, a text as the bridge rejects. */
export async function reject(page, n, error) {
    await call(page, n);
    await page.evaluate(([n, error]) => window.__fake.calls[n].reject(error), [n, error]);
}

export const call_count = (page) => page.evaluate(() => window.__fake.calls.length);

/** Saves a screenshot of the whole page as NAME.png among the test artifacts. */
export async function screenshot(page, name) {
    if (!ARTIFACTS) return;
    await mkdir(ARTIFACTS, { recursive: true });
    await page.screenshot({ path: join(ARTIFACTS, `${name}.png`), fullPage: true, animations: 'disabled' });
}

export const fixture = (name) => readFile(new URL(`fixtures/${name}`, import.meta.url));
