// The root component: the layout with the routed page inside it, and a visually hidden live
// region through which screen readers would hear the title of a page navigated to. The page has
// one route and no links, so it never navigates and the region stays empty.
import { cell, get, set } from '../runtime/reactive.js';
import { template } from '../runtime/dom.js';
import { if_block } from '../runtime/block.js';
import { on_mount } from '../runtime/mount.js';

const announcer = template(
    '<div id="plimsy-announcer" aria-live="assertive" aria-atomic="true" style="position: absolute; left: 0; top: 0; clip: rect(0 0 0 0); clip-path: inset(50%); overflow: hidden; white-space: nowrap; width: 1px; height: 1px"></div>',
);

/** props.layout and props.page are node modules; each exports a `component`. */
export function Root(anchor, props) {
    const mounted = cell(false);

    props.layout.component(anchor, { children: (child_anchor) => props.page.component(child_anchor, {}) });

    on_mount(() => set(mounted, true));

    if_block(
        anchor,
        () => get(mounted),
        (a) => a.before(announcer()),
    );
}
