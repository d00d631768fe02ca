// Runs inside each generated page. It first hides the items that do not fit their box, so that
// no line of text is cut at an edge, and then, when the page is opened with the address fragment
// "#truth", writes the ground truth into the document for the generator to read from the dumped
// DOM: the text of the glyph boxes, grouped into lines as displayed.
//
// Reading order: the regions (elements with data-r) in document order; a region with
// data-cols="N" is read column by column; within a region or column, lines top to bottom and
// glyphs left to right. A space goes between two glyphs where the source text has white space
// between them or where the gap between their boxes is wider than a quarter of the font size.
(function () {
    'use strict';

    function fit() {
        for (const box of document.querySelectorAll('[data-fit]')) {
            const limit = Math.min(box.getBoundingClientRect().bottom, page().bottom);
            for (const item of box.querySelectorAll('[data-item]')) {
                if (item.getBoundingClientRect().bottom > limit + 0.5) {
                    item.style.visibility = 'hidden';
                }
            }
        }
    }

    // The page is the body, of the picture's size; the generator's two runs of Chromium give it
    // viewports of different heights, so nothing may depend on the viewport.
    function page() {
        return document.body.getBoundingClientRect();
    }

    // The visible part of an element's box: the page cut by every ancestor that clips.
    function clipOf(element) {
        let {left, top, right, bottom} = page();
        for (let e = element; e && e !== document.documentElement; e = e.parentElement) {
            const style = getComputedStyle(e);
            if (style.overflow !== 'visible' || style.overflowX !== 'visible') {
                const r = e.getBoundingClientRect();
                left = Math.max(left, r.left); top = Math.max(top, r.top);
                right = Math.min(right, r.right); bottom = Math.min(bottom, r.bottom);
            }
        }
        return {left, top, right, bottom};
    }

    function glyphs() {
        const regions = [...document.querySelectorAll('[data-r]')];
        const found = [], partial = [];
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        const range = document.createRange();
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            const parent = node.parentElement;
            if (!parent || parent.closest('script,style,[data-notext]')) continue;
            const style = getComputedStyle(parent);
            if (style.visibility !== 'visible') continue;
            const region = parent.closest('[data-r]');
            const index = region ? regions.indexOf(region) : -1;
            const clip = clipOf(parent);
            const size = parseFloat(style.fontSize);
            const text = node.data;
            let space = false;
            for (let i = 0; i < text.length;) {
                const ch = String.fromCodePoint(text.codePointAt(i));
                const next = i + ch.length;
                if (/\s/.test(ch)) { space = true; i = next; continue; }
                range.setStart(node, i); range.setEnd(node, next);
                i = next;
                const rect = [...range.getClientRects()].find((r) => r.width > 0 && r.height > 0);
                if (!rect) continue;
                const cx = rect.left + rect.width / 2, cy = rect.top + rect.height / 2;
                if (cx < clip.left || cx > clip.right || cy < clip.top || cy > clip.bottom) {
                    space = false;
                    continue;
                }
                // The glyph's own ink lies well inside its box; allow its box to pass the
                // clip edge by a fifth of the font size before calling the glyph cut.
                const slack = size * 0.2;
                if (rect.left < clip.left - slack || rect.right > clip.right + slack ||
                    rect.top < clip.top - slack || rect.bottom > clip.bottom + slack) {
                    partial.push(ch);
                }
                found.push({ch, x: rect.left, y: cy, w: rect.width, h: rect.height, size,
                             region: index, space});
                space = false;
            }
        }
        return {found, partial, regions};
    }

    function column(glyph, regions) {
        const region = regions[glyph.region];
        const count = region ? parseInt(region.dataset.cols || '1', 10) : 1;
        if (count <= 1) return 0;
        const r = region.getBoundingClientRect();
        const at = Math.floor((glyph.x + glyph.w / 2 - r.left) / (r.width / count));
        return Math.max(0, Math.min(count - 1, at));
    }

    function lines(group) {
        group.sort((a, b) => a.y - b.y);
        const rows = [];
        for (const g of group) {
            const row = rows[rows.length - 1];
            if (row && Math.abs(g.y - row.y) <= 0.4 * Math.min(g.h, row.h)) {
                row.items.push(g);
                row.y = (row.y * (row.items.length - 1) + g.y) / row.items.length;
            } else {
                rows.push({y: g.y, h: g.h, items: [g]});
            }
        }
        return rows.map((row) => {
            row.items.sort((a, b) => a.x - b.x);
            let out = '';
            row.items.forEach((g, k) => {
                if (k > 0) {
                    const before = row.items[k - 1];
                    const gap = g.x - (before.x + before.w);
                    if (g.space || gap > 0.25 * Math.min(g.size, before.size)) out += ' ';
                }
                out += g.ch;
            });
            return out;
        });
    }

    function truth() {
        const {found, partial, regions} = glyphs();
        const groups = new Map();
        for (const g of found) {
            const key = (g.region + 1) * 100 + column(g, regions);
            if (!groups.has(key)) groups.set(key, []);
            groups.get(key).push(g);
        }
        const keys = [...groups.keys()].sort((a, b) => a - b);
        const text = keys.flatMap((k) => lines(groups.get(k))).join('\n') + '\n';
        return {text, partial: partial.join(""), glyphs: found.length, page: [page().width, page().height]};
    }

    fit();
    if (location.hash === '#truth') {
        const pre = document.createElement('pre');
        pre.id = '__truth';
        pre.textContent = JSON.stringify(truth());
        pre.style.display = 'none';
        document.body.appendChild(pre);
    }
})();
