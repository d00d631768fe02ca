// The page's look as the browser computes it: the styles of the view that a person would see
// change, and long texts staying inside the window.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { answer, answer_bytes, call, fixture, launch, open_page, reject, screenshot, serve } from './harness.mjs';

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

const WHITE = 'rgb(255, 255, 255)';
const ZINC_50 = 'rgb(250, 250, 250)';
const ZINC_100 = 'rgb(244, 244, 245)';
const ZINC_200 = 'rgb(228, 228, 231)';
const ZINC_900 = 'rgb(24, 24, 27)';
// A 2px white offset and a 2px ring outside it, then the element's own shadow.
const ring = (colour, shadow = 'rgba(0, 0, 0, 0) 0px 0px 0px 0px') =>
    `${WHITE} 0px 0px 0px 2px, ${colour} 0px 0px 0px 4px, ${shadow}`;
const BUTTON_SHADOW = 'rgba(0, 0, 0, 0.05) 0px 1px 2px 0px';
const NO_SHADOW = 'rgba(0, 0, 0, 0) 0px 0px 0px 0px';

// Elements of the view by what they are; each finder runs in the page.
const FIND = {
    body: 'document.body',
    main: "document.querySelector('main')",
    column: "document.querySelector('main > div')",
    banner: "document.querySelector('main > div').children[0]",
    banner_text: "document.querySelector('main > div').children[0].querySelector('p')",
    card: "document.querySelector('main > div').lastElementChild",
    grid: "document.querySelector('main > div').lastElementChild.firstElementChild",
    heading: "document.querySelector('h2')",
    file_button: "document.querySelectorAll('button')[0]",
    copy_button: "document.querySelectorAll('button')[1]",
    preview_area: "document.querySelector('section').children[1]",
    preview_image: "document.querySelector('main img')",
    textarea: "document.querySelector('textarea')",
    overlay: "document.querySelector('textarea').nextElementSibling",
    spinner: "document.querySelector('textarea').nextElementSibling.querySelector('.animate-spin')",
    overlay_text: "document.querySelector('textarea').nextElementSibling.querySelector('p')",
};

/** The computed values of `properties` of the element that `finder` names, after `state`. */
function computed(page, finder, properties, { state = null, pseudo = null } = {}) {
    return page.evaluate(
        ([finder, properties, state, pseudo]) => {
            const element = new Function(`return ${finder}`)();
            if (state === 'focus') element.focus();
            const style = getComputedStyle(element, pseudo);
            const values = Object.fromEntries(properties.map((p) => [p, style.getPropertyValue(p)]));
            if (state === 'focus') element.blur();
            return values;
        },
        [finder, Object.keys(properties), state, pseudo],
    );
}

async function check(page, cases) {
    for (const { element, state, pseudo, styles } of cases) {
        const seen = await computed(page, FIND[element], styles, { state, pseudo });
        assert.deepEqual(seen, styles, `${element}${state ? ':' + state : ''}${pseudo ?? ''}`);
    }
}

// The page as it rests, before anything is chosen.
const AT_REST = [
    {
        element: 'body',
        styles: { margin: '0px', color: 'rgb(9, 9, 11)', 'line-height': '24px', 'background-color': WHITE },
    },
    {
        element: 'main',
        styles: {
            display: 'flex',
            'align-items': 'center',
            'justify-content': 'center',
            'min-height': '600px',
            padding: '32px',
            'background-color': ZINC_50,
        },
    },
    { element: 'column', styles: { width: '736px', 'max-width': '1152px' } },
    {
        element: 'card',
        styles: {
            'background-color': WHITE,
            padding: '32px',
            'border-radius': '16px',
            border: `1px solid ${ZINC_200}`,
            'box-shadow': 'rgba(0, 0, 0, 0) 0px 0px 0px 0px, rgba(0, 0, 0, 0) 0px 0px 0px 0px, rgba(0, 0, 0, 0.1) 0px 10px 15px -3px, rgba(0, 0, 0, 0.1) 0px 4px 6px -4px',
        },
    },
    // Two equal columns 2.5rem apart in the card's 670px.
    { element: 'grid', styles: { 'grid-template-columns': '315px 315px', 'column-gap': '40px' } },
    {
        element: 'heading',
        styles: { 'font-size': '20px', 'line-height': '28px', 'font-weight': '700', color: 'rgb(39, 39, 42)', margin: '0px' },
    },
    {
        element: 'file_button',
        styles: {
            padding: '10px 20px',
            'background-color': ZINC_900,
            color: WHITE,
            'border-radius': '8px',
            'font-size': '14px',
            'line-height': '20px',
            'font-weight': '600',
            'box-shadow': `${NO_SHADOW}, ${NO_SHADOW}, ${BUTTON_SHADOW}`,
            cursor: 'pointer',
            'transition-duration': '0.15s',
        },
    },
    {
        element: 'file_button',
        state: 'focus',
        styles: { 'outline-color': 'rgba(0, 0, 0, 0)', 'box-shadow': ring(ZINC_900, BUTTON_SHADOW) },
    },
    {
        element: 'copy_button',
        styles: {
            padding: '10px 20px',
            'background-color': ZINC_100,
            color: 'rgb(63, 63, 70)',
            border: `1px solid ${ZINC_200}`,
            'border-radius': '8px',
            'font-size': '14px',
            'font-weight': '600',
            gap: '8px',
            // Disabled while there is no text.
            opacity: '0.5',
            cursor: 'default',
        },
    },
    {
        element: 'preview_area',
        styles: {
            'min-height': '400px',
            'background-color': ZINC_100,
            'border-radius': '12px',
            border: '2px dashed rgb(212, 212, 216)',
            overflow: 'hidden',
        },
    },
    {
        element: 'textarea',
        styles: {
            position: 'absolute',
            padding: '20px',
            'background-color': ZINC_50,
            border: `1px solid ${ZINC_200}`,
            'border-radius': '12px',
            resize: 'none',
            color: 'rgb(63, 63, 70)',
            'line-height': '26px',
        },
    },
    {
        element: 'textarea',
        state: 'focus',
        styles: {
            'border-color': 'rgba(0, 0, 0, 0)',
            'outline-color': 'rgba(0, 0, 0, 0)',
            'box-shadow': `${NO_SHADOW}, ${ZINC_900} 0px 0px 0px 2px, ${NO_SHADOW}`,
        },
    },
    { element: 'textarea', pseudo: '::placeholder', styles: { color: 'rgb(156, 163, 175)' } },
];

// While a second image is recognised over the first one's text.
const BUSY = [
    { element: 'file_button', styles: { opacity: '0.5', cursor: 'default' } },
    { element: 'copy_button', styles: { opacity: '0.5' } },
    { element: 'textarea', styles: { 'background-color': ZINC_100 } },
    {
        element: 'overlay',
        styles: {
            position: 'absolute',
            inset: '0px',
            'z-index': '10',
            'background-color': 'rgba(255, 255, 255, 0.6)',
            'backdrop-filter': 'blur(2px)',
            'border-radius': '12px',
        },
    },
    {
        element: 'spinner',
        styles: {
            width: '40px',
            height: '40px',
            'border-width': '4px',
            'border-color': `${ZINC_900} ${ZINC_200} ${ZINC_200}`,
            'border-radius': '9999px',
            'animation-duration': '1s',
            'animation-timing-function': 'linear',
            'animation-iteration-count': 'infinite',
        },
    },
    { element: 'overlay_text', styles: { 'font-size': '14px', 'font-weight': '500', color: 'rgb(82, 82, 91)' } },
    { element: 'preview_image', styles: { position: 'absolute', padding: '8px', 'object-fit': 'contain' } },
];

const BANNER = [
    {
        element: 'banner',
        styles: {
            'background-color': 'rgb(254, 242, 242)',
            'border-left': '4px solid rgb(239, 68, 68)',
            padding: '16px',
            'border-radius': '6px',
            'margin-bottom': '24px',
        },
    },
    { element: 'banner_text', styles: { color: 'rgb(185, 28, 28)' } },
];

// A path of 300 characters with no place to break a line.
const LONG_PATH = '/home/user/' + 'a'.repeat(300) + '.png';

async function choose(page, n, path) {
    await page.getByRole('button', { name: 'ファイル選択' }).click();
    await answer(page, n, path);
    await answer_bytes(page, n + 1, image);
}

describe('the view as the browser draws it', () => {
    test('at rest, focused, busy and with the error banner', async () => {
        const { page, context } = await open_page(browser, server);
        await page.waitForSelector('main');
        await check(page, AT_REST);

        await choose(page, 0, '/tmp/first.png');
        await answer(page, 2, 'earlier text');
        await page.waitForFunction(() => !document.querySelector('textarea').disabled);
        await choose(page, 3, '/tmp/second.png');
        await call(page, 5);
        await check(page, BUSY);

        await reject(page, 5, 'Failed to extract text: no luck');
        await page.waitForSelector('main > div > div + div');
        await check(page, BANNER);
        await context.close();
    });

    // The window opens at 800 x 600 and lets itself be made narrower; a long path in the banner
    // breaks inside the column instead of widening the page past the window.
    for (const size of [
        { width: 800, height: 600 },
        { width: 500, height: 400 },
    ]) {
        test(`a long path in the banner wraps inside a ${size.width} x ${size.height} window`, async () => {
            const { page, context } = await open_page(browser, server);
            await page.setViewportSize(size);
            await page.waitForSelector('main');
            const page_width = () => page.evaluate(() => document.documentElement.scrollWidth);
            const before = await page_width();
            await choose(page, 0, LONG_PATH);
            await reject(page, 2, `Failed to extract text: cannot read ${LONG_PATH}`);
            await page.waitForSelector('main > div > div + div');
            const banner = await page.evaluate(() => {
                const r = document.querySelector('main > div').children[0].getBoundingClientRect();
                return { right: r.right, lines: Math.round(r.height / 24) };
            });
            assert.equal(await page_width(), before, 'the banner does not widen the page');
            assert.ok(banner.right <= size.width, `the banner ends at ${banner.right}`);
            assert.ok(banner.lines > 2, 'the path is broken over several lines');
            await screenshot(page, `long-banner-${size.width}`);
            await context.close();
        });
    }
});
