// The page shell in the browser: start-up, the error page, the fallback error document and
// the version check, against the built page with some of its files withheld by the server.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { DIST, launch, open_page, serve } from './harness.mjs';

let browser;
let server;
let version;
before(async () => {
    [browser, server] = await Promise.all([launch(), serve()]);
    version = JSON.parse(await readFile(join(DIST, '_app/version.json'), 'utf8')).version;
});
after(async () => {
    await browser?.close();
    server?.close();
});

const missing = { status: 404, body: 'missing' };
const version_requests = () => server.requests.filter((r) => r.path === '/_app/version.json');

// The document's visible text, reduced to its words.
const body_text = (page) => page.evaluate(() => document.body.innerText.split(/\s+/).filter(Boolean));

async function with_page(options, override, fn) {
    server.override = override;
    server.requests.length = 0;
    const opened = await open_page(browser, server, options);
    try {
        await fn(opened);
    } finally {
        server.override = null;
        await opened.context.close();
    }
}

describe('page shell', () => {
    test('the root address mounts the page and the hidden live region once mounted', async () => {
        await with_page({}, null, async ({ page, errors }) => {
            await page.waitForSelector('#plimsy-announcer', { state: 'attached' });
            const region = await page.evaluate(() => {
                const el = document.getElementById('plimsy-announcer');
                return {
                    live: el.getAttribute('aria-live'),
                    atomic: el.getAttribute('aria-atomic'),
                    style: el.getAttribute('style'),
                    text: el.textContent,
                    beside_page: el.parentElement === document.querySelector('main').parentElement,
                };
            });
            assert.deepEqual(region, {
                live: 'assertive',
                atomic: 'true',
                style: 'position: absolute; left: 0; top: 0; clip: rect(0 0 0 0); clip-path: inset(50%); overflow: hidden; white-space: nowrap; width: 1px; height: 1px',
                text: '',
                beside_page: true,
            });
            assert.deepEqual(version_requests(), [], 'a good start does not ask for the version');
            assert.deepEqual(errors, []);
        });
    });

    test('each dependency of the routed nodes is preloaded once, and never when the document links it', async () => {
        await with_page({}, null, async ({ page }) => {
            await page.waitForSelector('main');
            const links = await page.evaluate(() =>
                [...document.head.querySelectorAll('link')].map((l) => ({
                    rel: l.rel,
                    href: new URL(l.href).pathname,
                    as: l.getAttribute('as'),
                    crossorigin: l.getAttribute('crossorigin'),
                })),
            );
            const hrefs = links.map((l) => l.href);
            assert.deepEqual(hrefs, [...new Set(hrefs)], 'no file is linked twice');
            const added = links.filter((l) => /\/nodes\/[12]\./.test(l.href));
            assert.deepEqual(
                added.map((l) => [l.href.replace(/\.[^/]+$/, ''), l.rel, l.as, l.crossorigin]),
                [
                    ['/_app/immutable/nodes/1', 'modulepreload', 'script', ''],
                    ['/_app/immutable/nodes/2', 'modulepreload', 'script', ''],
                ],
            );
        });
    });

    test('a stylesheet that fails to preload raises a cancellable event before failing the load', async () => {
        const override = (path) => (path.startsWith('/missing/') ? missing : null);
        await with_page({}, override, async ({ page }) => {
            await page.waitForSelector('main');
            const outcome = (cancel, sheet) =>
                page.evaluate(
                    async ([cancel, sheet]) => {
                        const start = document.querySelector('link[rel=modulepreload]').href;
                        const boot = await import(start);
                        const events = [];
                        const listener = (event) => {
                            events.push(String(event.payload));
                            if (cancel) event.preventDefault();
                        };
                        window.addEventListener('zarn:preloadError', listener);
                        try {
                            await boot.load_css([sheet]);
                            return { events, result: 'loaded' };
                        } catch (error) {
                            return { events, result: String(error) };
                        } finally {
                            window.removeEventListener('zarn:preloadError', listener);
                        }
                    },
                    [cancel, sheet],
                );
            const message = (sheet) => `Error: Unable to preload CSS for ${sheet}`;
            for (const [cancel, sheet, result] of [
                [true, '/missing/a.css', 'loaded'],
                [false, '/missing/b.css', message('/missing/b.css')],
            ]) {
                assert.deepEqual(await outcome(cancel, sheet), { events: [message(sheet)], result }, `cancel: ${cancel}`);
            }
        });
    });

    test('a path other than "/" shows 404 Not Found after checking the version, and logs the error', async () => {
        await with_page({ path: '/somewhere/else' }, null, async ({ page, errors }) => {
            await page.waitForSelector('h1');
            assert.deepEqual(
                await page.evaluate(() => [document.querySelector('h1').textContent, document.querySelector('p').textContent]),
                ['404', 'Not Found'],
            );
            assert.equal(await page.locator('main').count(), 0);
            assert.ok(errors.some((e) => e.includes('/somewhere/else')), `logged: ${JSON.stringify(errors)}`);
            const checks = version_requests();
            assert.equal(checks.length, 1);
            assert.equal(checks[0].headers.pragma, 'no-cache');
            assert.equal(checks[0].headers['cache-control'], 'no-cache');
            assert.equal(server.requests.filter((r) => r.path === '/somewhere/else').length, 1, 'an equal version causes no reload');
        });
    });

    test('a page module that fails to load shows 500 Internal Error', async () => {
        const override = (path) => (path.startsWith('/_app/immutable/nodes/2.') ? missing : null);
        await with_page({}, override, async ({ page, errors }) => {
            await page.waitForSelector('h1');
            assert.deepEqual(await body_text(page), ['500', 'Internal', 'Error']);
            assert.ok(
                errors.some((e) => e.includes('/_app/immutable/nodes/2.')),
                `the failure went to the console: ${JSON.stringify(errors)}`,
            );
        });
    });

    test('a version record that names another build reloads the page instead of showing the error', async () => {
        let answered = 0;
        const override = (path) => {
            // Only the first check finds a newer build; after the reload the versions agree.
            if (path === '/_app/version.json' && answered++ === 0) {
                return { body: JSON.stringify({ version: `${version}1` }), type: 'application/json' };
            }
            return null;
        };
        await with_page({ path: '/gone' }, override, async ({ page }) => {
            await page.waitForFunction(() => document.querySelector('h1')?.textContent === '404');
            assert.equal(server.requests.filter((r) => r.path === '/gone').length, 2, 'loaded twice');
            assert.equal(version_requests().length, 2);
        });
    });

    test('a version record that cannot be fetched counts as unchanged', async () => {
        const override = (path) => (path === '/_app/version.json' ? { status: 503 } : null);
        await with_page({ path: '/gone' }, override, async ({ page }) => {
            await page.waitForFunction(() => document.querySelector('h1')?.textContent === '404');
            assert.equal(server.requests.filter((r) => r.path === '/gone').length, 1);
        });
    });

    test('when the error page cannot be loaded the fallback document shows the status', async () => {
        const override = (path) => (path.startsWith('/_app/immutable/nodes/1.') ? missing : null);
        await with_page({ path: '/nowhere' }, override, async ({ page, errors }) => {
            await page.waitForFunction(() => document.title === 'Internal Error');
            assert.deepEqual(await body_text(page), ['404', 'Internal', 'Error']);
            assert.ok(errors.some((e) => e.includes('/nowhere')), `the missing route was logged: ${JSON.stringify(errors)}`);
            assert.ok(
                errors.some((e) => e.includes('/_app/immutable/nodes/1.')),
                `the failed error page was logged: ${JSON.stringify(errors)}`,
            );
        });
    });

    test('the fallback document escapes the message', async () => {
        await with_page({}, null, async ({ page }) => {
            await page.waitForSelector('main');
            const result = await page.evaluate(async () => {
                const entry = document.querySelector('link[rel=modulepreload][href*="/entry/app."]').href;
                const app = await import(entry);
                const render = await app.get_error_template();
                const message = '<img src=x onerror=alert(1)> & more';
                const html = render(500, message);
                const parsed = new DOMParser().parseFromString(html, 'text/html');
                return {
                    html,
                    title: parsed.title,
                    heading: parsed.querySelector('h1').textContent,
                    elements: parsed.body.querySelectorAll('img').length,
                    lang: parsed.documentElement.lang,
                };
            });
            assert.match(result.html, /^<!doctype html>/);
            assert.ok(result.html.includes('&lt;img src=x onerror=alert(1)&gt; &amp; more'));
            assert.equal(result.title, '<img src=x onerror=alert(1)> & more');
            assert.equal(result.heading, '<img src=x onerror=alert(1)> & more');
            assert.equal(result.elements, 0, 'the message makes no element');
            assert.equal(result.lang, 'en');
        });
    });
});
