// The error page: the status of the current error as a heading and its message below it.
import { get } from '../runtime/reactive.js';
import { template, refs, text, insert } from '../runtime/dom.js';
import { page } from '../app/state.js';

const view = template('<h1 data-ref="status"></h1> <p data-ref="message"></p>');

export function component(anchor) {
    const fragment = view();
    const r = refs(fragment);
    text(r.status, () => get(page.status));
    text(r.message, () => get(page.error)?.message ?? '');
    insert(anchor, fragment);
}
