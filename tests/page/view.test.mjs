// The image-to-text page in the browser, with the native side played by a fake bridge.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { answer, answer_bytes, call, call_count, fixture, launch, open_page, reject, screenshot, serve } from './harness.mjs';

const CHOOSE_FAILED = '画像選択に失敗しました: ';
const EXTRACT_FAILED = 'テキスト抽出に失敗しました: ';
const COPY_FAILED = 'テキストのコピーに失敗しました: ';
const PLACEHOLDER = '抽出されたテキストがここに表示されます';
const PLACEHOLDER_BUSY = 'テキストを抽出中...';
const NO_IMAGE = '画像が選択されていません';

let browser;
let server;
let image;
before(async () => {
    [browser, server, image] = await Promise.all([launch(), serve(), fixture('sample.png')]);
});
after(async () => {
    await browser?.close();
    server?.close();
});

// What a person sees and can use, read from the page's own structure.
function view(page) {
    return page.evaluate(() => {
        const column = document.querySelector('main > div');
        const [image_pane, result_pane] = column.querySelectorAll('section');
        const [file_button] = image_pane.querySelectorAll('button');
        const [copy_button] = result_pane.querySelectorAll('button');
        const preview_area = image_pane.children[1];
        const img = preview_area.querySelector('img');
        const textarea = result_pane.querySelector('textarea');
        const overlay = textarea.nextElementSibling;
        return {
            banner: column.children.length > 1 ? column.children[0].textContent : null,
            // Anything but one text node in the banner's paragraph is markup the page rendered.
            banner_nodes:
                column.children.length > 1
                    ? [...column.children[0].querySelector('p').childNodes].map((n) => n.nodeName)
                    : null,
            headings: [...column.querySelectorAll('h2')].map((h) => h.textContent),
            file_button: { text: file_button.textContent, disabled: file_button.disabled },
            copy_button: { text: copy_button.textContent, disabled: copy_button.disabled },
            preview: img ? { alt: img.alt, src: img.getAttribute('src') } : preview_area.textContent.trim(),
            text: textarea.value,
            placeholder: textarea.placeholder,
            text_disabled: textarea.disabled,
            overlay: overlay ? overlay.textContent.trim() : null,
        };
    });
}

const urls = (page) => page.evaluate(() => window.__fake.urls);

const EMPTY = {
    banner: null,
    banner_nodes: null,
    headings: ['画像', '抽出結果'],
    file_button: { text: 'ファイル選択', disabled: false },
    copy_button: { text: 'コピー', disabled: true },
    preview: NO_IMAGE,
    text: '',
    placeholder: PLACEHOLDER,
    text_disabled: false,
    overlay: null,
};

async function ready(page) {
    await page.waitForSelector('main');
}

/**
 * Chooses `path` and lets the recognition answer `text`; `first` is the number of the dialog
 * call. Returns the object URL of the preview.
 */
async function show_image(page, first, path, text) {
    await page.getByRole('button', { name: 'ファイル選択' }).click();
    await answer(page, first, path);
    await answer_bytes(page, first + 1, image);
    await answer(page, first + 2, text);
    await page.waitForFunction(() => !document.querySelector('textarea').disabled);
    return (await urls(page)).filter((u) => u.op === 'create').at(-1).url;
}

describe('image-to-text page', () => {
    test('moves from empty through extracting to showing, calling the bridge as the shell expects', async () => {
        const { page, context, errors } = await open_page(browser, server);
        await ready(page);
        assert.deepEqual(await view(page), EMPTY);
        assert.ok(
            await page.evaluate(() => {
                const division = document.querySelector('main').parentElement;
                return division.style.display === 'contents' && division.querySelector('script') !== null;
            }),
            'the page is rendered into the division that holds the boot script',
        );
        await screenshot(page, 'empty');

        await page.getByRole('button', { name: 'ファイル選択' }).click();
        const dialog = await call(page, 0);
        assert.equal(dialog.cmd, 'plugin:dialog|open');
        assert.deepEqual(dialog.args, {
            options: { multiple: false, filters: [{ name: 'Images', extensions: ['png', 'jpeg', 'jpg', 'bmp', 'gif', 'webp'] }] },
        });
        assert.equal(dialog.options_frozen, true);
        assert.equal(dialog.arg_count, 2, 'the bridge options argument is never passed');

        const path = '/home/user/Pictures/sample.png';
        await answer(page, 0, path);
        const read = await call(page, 1);
        assert.equal(read.cmd, 'plugin:fs|read_file');
        assert.deepEqual(read.args, { path });
        assert.ok(read.options_undefined, 'the read options are left undefined');
        assert.equal(read.arg_count, 2);

        await answer_bytes(page, 1, image);
        const extract = await call(page, 2);
        assert.deepEqual([extract.cmd, extract.args, extract.arg_count], ['extract_text', { filePath: path }, 2]);
        const [created] = await urls(page);
        assert.deepEqual([created.op, created.type, created.size], ['create', 'image/png', image.length]);
        const extracting = {
            ...EMPTY,
            file_button: { text: 'ファイル選択', disabled: true },
            preview: { alt: 'Selected source', src: created.url },
            placeholder: PLACEHOLDER_BUSY,
            text_disabled: true,
            overlay: '処理中...',
        };
        assert.deepEqual(await view(page), extracting);
        // The preview really shows the chosen picture.
        await page.waitForFunction(() => document.querySelector('main img')?.naturalWidth === 320);
        await screenshot(page, 'extracting');

        const text = 'Hello, Scribolt\nreads the text';
        await answer(page, 2, text);
        await page.waitForFunction(() => !document.querySelector('textarea').disabled);
        assert.deepEqual(await view(page), {
            ...EMPTY,
            copy_button: { text: 'コピー', disabled: false },
            preview: { alt: 'Selected source', src: created.url },
            text,
        });
        await screenshot(page, 'showing');
        assert.deepEqual(errors, []);
        await context.close();
    });

    test('a recognition that finds nothing leaves the placeholder and a disabled copy button', async () => {
        const { page, context } = await open_page(browser, server);
        await ready(page);
        const url = await show_image(page, 0, '/tmp/blank.png', '');
        assert.deepEqual(await view(page), { ...EMPTY, preview: { alt: 'Selected source', src: url } });
        await context.close();
    });

    test('cancelling the dialog clears the banner and changes nothing else', async () => {
        const { page, context } = await open_page(browser, server);
        await ready(page);
        await show_image(page, 0, '/tmp/first.png', 'first text');
        const shown = await view(page);

        await page.getByRole('button', { name: 'ファイル選択' }).click();
        await reject(page, 3, 'dialog broke');
        await page.waitForFunction(() => document.querySelector('main > div').children.length > 1);
        assert.equal((await view(page)).banner, CHOOSE_FAILED + 'dialog broke');

        await page.getByRole('button', { name: 'ファイル選択' }).click();
        await answer(page, 4, null);
        await page.waitForFunction(() => document.querySelector('main > div').children.length === 1);
        assert.deepEqual(await view(page), shown);
        assert.equal(await call_count(page), 5, 'nothing is read after a cancel');
        await context.close();
    });

    test('the preview type follows the lower-cased text after the last dot of the path', async () => {
        const cases = [
            ['/p/photo.JPG', 'image/jpeg'],
            ['/p/photo.jpeg', 'image/jpeg'],
            ['/p/anim.Gif', 'image/gif'],
            ['/p/pic.webp', 'image/webp'],
            ['/p/scan.BMP', 'image/bmp'],
            ['/p/shot.PNG', 'image/png'],
            ['/p/picture.tiff', 'image/png'],
            ['/p/my.photos/scan', 'image/png'],
        ];
        const { page, context } = await open_page(browser, server);
        await ready(page);
        for (const [i, [path]] of cases.entries()) await show_image(page, 3 * i, path, path);
        const types = (await urls(page)).filter((u) => u.op === 'create').map((u) => u.type);
        assert.deepEqual(
            cases.map(([path], i) => [path, types[i]]),
            cases,
        );
        await context.close();
    });

    test('choosing a second image revokes the first object URL before making the next', async () => {
        const { page, context } = await open_page(browser, server);
        await ready(page);
        const first = await show_image(page, 0, '/tmp/a.png', 'a');
        const second = await show_image(page, 3, '/tmp/b.png', 'b');
        assert.deepEqual(
            (await urls(page)).map((u) => [u.op, u.url]),
            [
                ['create', first],
                ['revoke', first],
                ['create', second],
            ],
        );
        assert.notEqual(first, second);
        assert.deepEqual((await view(page)).preview, { alt: 'Selected source', src: second });
        await context.close();
    });

    describe('failures show a banner, go to the console and keep what was there', () => {
        // Each case starts from a shown image with its text, then fails one step.
        const cases = [
            {
                name: 'the dialog is rejected',
                async act(page) {
                    await page.getByRole('button', { name: 'ファイル選択' }).click();
                    await reject(page, 3, 'no portal');
                },
                banner: CHOOSE_FAILED + 'no portal',
                calls: 4,
                after: (shown) => shown,
            },
            {
                name: 'the read is rejected',
                async act(page) {
                    await page.getByRole('button', { name: 'ファイル選択' }).click();
                    await answer(page, 3, '/etc/shadow.png');
                    await reject(page, 4, 'forbidden path: /etc/shadow.png');
                },
                banner: CHOOSE_FAILED + 'forbidden path: /etc/shadow.png',
                calls: 5,
                after: (shown) => shown,
            },
            {
                // A Linux file name may hold "<" and "&": the banner shows them as they are.
                name: 'an error that holds markup is shown as plain text',
                async act(page) {
                    await page.getByRole('button', { name: 'ファイル選択' }).click();
                    await answer(page, 3, '/tmp/<b>bold</b> &amp; <img src=x>.png');
                    await reject(page, 4, 'forbidden path: /tmp/<b>bold</b> &amp; <img src=x>.png');
                },
                banner: CHOOSE_FAILED + 'forbidden path: /tmp/<b>bold</b> &amp; <img src=x>.png',
                calls: 5,
                after: (shown) => shown,
            },
            {
                name: 'the recognition fails after an earlier success',
                async act(page) {
                    await page.getByRole('button', { name: 'ファイル選択' }).click();
                    await answer(page, 3, '/tmp/second.png');
                    await answer_bytes(page, 4, image);
                    await reject(page, 5, 'Failed to extract text: Error { code: 0x80004005, message: "Unspecified error" }');
                },
                banner: EXTRACT_FAILED + 'Failed to extract text: Error { code: 0x80004005, message: "Unspecified error" }',
                calls: 6,
                after: (shown, new_url) => ({ ...shown, preview: { alt: 'Selected source', src: new_url } }),
                screenshot: 'error',
            },
            {
                name: 'the clipboard refuses the text',
                async act(page) {
                    await page.evaluate(() => {
                        window.__fake.clipboard_error = new DOMException('Write permission denied.', 'NotAllowedError');
                    });
                    await page.locator('section').nth(1).getByRole('button').click();
                },
                banner: COPY_FAILED + 'NotAllowedError: Write permission denied.',
                calls: 3,
                after: (shown) => shown,
            },
        ];
        for (const c of cases) {
            test(c.name, async () => {
                const { page, context, errors } = await open_page(browser, server);
                await ready(page);
                await show_image(page, 0, '/tmp/first.png', 'earlier text');
                const shown = await view(page);
                await c.act(page);
                await page.waitForFunction(() => document.querySelector('main > div').children.length > 1);
                await page.waitForFunction(() => !document.querySelector('textarea').disabled);
                const last_url = (await urls(page)).filter((u) => u.op === 'create').at(-1).url;
                assert.deepEqual(await view(page), {
                    ...c.after(shown, last_url),
                    banner: c.banner,
                    banner_nodes: ['#text'],
                });
                assert.equal(await call_count(page), c.calls);
                const reason = c.banner.slice(c.banner.indexOf(': ') + 2);
                assert.ok(
                    // The raw error value, not the banner's text with its prefix.
                    errors.some((e) => e.startsWith(reason)),
                    `the console holds the error; it has ${JSON.stringify(errors)}`,
                );
                if (c.screenshot) await screenshot(page, c.screenshot);
                await context.close();
            });
        }
    });

    test('copying copies the edited text and shows the check for 2,000 ms after the first copy', async () => {
        const { page, context } = await open_page(browser, server, { clock: true });
        await ready(page);
        await show_image(page, 0, '/tmp/first.png', 'recognised');
        const textarea = page.locator('textarea');
        const copy = page.locator('section').nth(1).getByRole('button');
        const label = () => copy.textContent();

        await textarea.fill('edited by hand');
        await copy.click();
        await page.waitForFunction(() => window.__fake.clipboard.length === 1);
        assert.equal(await label(), 'コピーしました');

        await page.clock.runFor(1000);
        await copy.click();
        await page.waitForFunction(() => window.__fake.clipboard.length === 2);
        await page.clock.runFor(999);
        assert.equal(await label(), 'コピーしました', 'still shown just before 2,000 ms');
        await page.clock.runFor(1);
        assert.equal(await label(), 'コピー', 'the second copy did not restart the timer');
        await page.clock.runFor(1500);
        assert.equal(await label(), 'コピー');
        assert.deepEqual(await page.evaluate(() => window.__fake.clipboard), ['edited by hand', 'edited by hand']);

        await textarea.fill('');
        assert.equal(await copy.isDisabled(), true, 'an emptied text cannot be copied');
        await context.close();
    });

    test('a read answered as a list of byte values previews those bytes', async () => {
        const { page, context } = await open_page(browser, server);
        await ready(page);
        await page.getByRole('button', { name: 'ファイル選択' }).click();
        await answer(page, 0, '/tmp/list.gif');
        await answer(page, 1, [...image]);
        await call(page, 2);
        const [created] = (await urls(page)).filter((u) => u.op === 'create');
        assert.deepEqual([created.type, created.size], ['image/gif', image.length]);
        await page.waitForFunction(() => document.querySelector('img')?.naturalWidth > 0);
        await context.close();
    });

    test('while a second image is recognised the earlier text stays under the overlay and nothing can be used', async () => {
        const { page, context } = await open_page(browser, server);
        await ready(page);
        const first = await show_image(page, 0, '/tmp/first.png', 'earlier text');
        await page.getByRole('button', { name: 'ファイル選択' }).click();
        await answer(page, 3, '/tmp/second.png');
        await answer_bytes(page, 4, image);
        await call(page, 5);
        const second = (await urls(page)).filter((u) => u.op === 'create').at(-1).url;
        assert.notEqual(second, first);
        assert.deepEqual(await view(page), {
            ...EMPTY,
            file_button: { text: 'ファイル選択', disabled: true },
            copy_button: { text: 'コピー', disabled: true },
            preview: { alt: 'Selected source', src: second },
            text: 'earlier text',
            placeholder: PLACEHOLDER_BUSY,
            text_disabled: true,
            overlay: '処理中...',
        });
        await screenshot(page, 'extracting-over-text');
        await context.close();
    });

    test('an extraction clears a banner that appeared while the dialog was open', async () => {
        const { page, context } = await open_page(browser, server);
        await ready(page);
        await show_image(page, 0, '/tmp/first.png', 'earlier text');
        await page.getByRole('button', { name: 'ファイル選択' }).click();
        await call(page, 3);
        // The copy button stays usable while the dialog is open; this copy fails.
        await page.evaluate(() => {
            window.__fake.clipboard_error = new DOMException('Write permission denied.', 'NotAllowedError');
        });
        await page.locator('section').nth(1).getByRole('button').click();
        await page.waitForFunction(() => document.querySelector('main > div').children.length > 1);
        await answer(page, 3, '/tmp/second.png');
        await answer_bytes(page, 4, image);
        await call(page, 5);
        assert.equal((await view(page)).banner, null, 'the banner goes when the extraction starts');
        await context.close();
    });

    test('keyboard focus comes back to the file button when an extraction ends', async () => {
        const { page, context } = await open_page(browser, server);
        await ready(page);
        const focused = () =>
            page.evaluate(() => (document.activeElement === document.body ? 'body' : document.activeElement.textContent));
        // Once with a result, once with a failure.
        for (const [first, settle] of [
            [0, (n) => answer(page, n, 'recognised')],
            [3, (n) => reject(page, n, 'Failed to extract text: no luck')],
        ]) {
            await page.getByRole('button', { name: 'ファイル選択' }).focus();
            await page.keyboard.press('Enter');
            await answer(page, first, '/tmp/a.png');
            await answer_bytes(page, first + 1, image);
            await call(page, first + 2);
            // The browser moves the focus off the disabled button at its next update.
            await page.waitForFunction(() => document.activeElement === document.body);
            await settle(first + 2);
            await page.waitForFunction(() => !document.querySelector('textarea').disabled);
            assert.equal(await focused(), 'ファイル選択');
        }
        await context.close();
    });

    test('Ctrl+Z undoes one edit at a time, Ctrl+Y and Ctrl+Shift+Z redo, and the copy button follows', async () => {
        const { page, context } = await open_page(browser, server);
        await ready(page);
        await show_image(page, 0, '/tmp/first.png', 'recognised');
        const textarea = page.locator('textarea');
        const state = () =>
            page.evaluate(() => [document.querySelector('textarea').value, document.querySelectorAll('button')[1].disabled]);
        await textarea.focus();
        // Two edits: everything cut, then one letter typed.
        await page.keyboard.press('Control+A');
        await page.keyboard.press('Control+X');
        await page.keyboard.type('x');
        // Each key takes exactly one step: a second handler of the same key would skip one.
        const steps = [
            ['Control+z', ['', true]],
            ['Control+y', ['x', false]],
            ['Control+z', ['', true]],
            ['Control+z', ['recognised', false]],
            ['Control+Shift+Z', ['', true]],
        ];
        const seen = [];
        for (const [key] of steps) {
            await page.keyboard.press(key);
            seen.push([key, await state()]);
        }
        assert.deepEqual(seen, steps);
        await context.close();
    });

    test('a copy leaves a banner that is already shown in place', async () => {
        const { page, context } = await open_page(browser, server);
        await ready(page);
        await show_image(page, 0, '/tmp/first.png', 'earlier text');
        await page.getByRole('button', { name: 'ファイル選択' }).click();
        await answer(page, 3, '/tmp/second.png');
        await answer_bytes(page, 4, image);
        await reject(page, 5, 'Failed to extract text: no luck');
        await page.waitForFunction(() => !document.querySelector('textarea').disabled);
        const banner = (await view(page)).banner;
        assert.equal(banner, EXTRACT_FAILED + 'Failed to extract text: no luck');

        await page.locator('section').nth(1).getByRole('button').click();
        await page.waitForFunction(() => window.__fake.clipboard.length === 1);
        assert.equal((await view(page)).banner, banner);
        await context.close();
    });
});
