// Building the view: fixed markup is parsed once and cloned for each use; effects keep the
// texts, attributes and properties of its elements in step with the cells they read.
import { effect, get, set } from './reactive.js';

/** Returns a function that clones the parsed `html` as a new document fragment. */
export function template(html) {
    let parsed = null;
    return () => {
        if (!parsed) {
            parsed = document.createElement('template');
            parsed.innerHTML = html;
        }
        return document.importNode(parsed.content, true);
    };
}

/**
 * Collects the named places of a cloned template: elements marked with a data-ref attribute
 * and comments of the form "ref:name". The markers are removed; a comment stays in the tree as
 * the anchor before which a block inserts its content.
 */
export function refs(root) {
    const found = {};
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_COMMENT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        if (n.nodeType === Node.COMMENT_NODE) {
            if (n.data.startsWith('ref:')) {
                found[n.data.slice(4)] = n;
                n.data = '';
            }
        } else if (n.hasAttribute('data-ref')) {
            found[n.getAttribute('data-ref')] = n;
            n.removeAttribute('data-ref');
        }
    }
    return found;
}

/** Keeps the text content of `element` equal to the text that `fn` yields. */
export function text(element, fn) {
    effect(() => {
        const value = String(fn() ?? '');
        if (element.textContent !== value) element.textContent = value;
    });
}

/** Keeps attribute `name` of `element` at the value of `fn`; null or undefined removes it. */
export function attr(element, name, fn) {
    effect(() => {
        const value = fn();
        if (value === null || value === undefined) element.removeAttribute(name);
        else if (element.getAttribute(name) !== String(value)) element.setAttribute(name, value);
    });
}

/** Keeps property `name` of `element` at the value of `fn`. */
export function prop(element, name, fn) {
    effect(() => {
        const value = fn();
        if (element[name] !== value) element[name] = value;
    });
}

/**
 * Binds the value of a text field to a cell both ways: typing writes the cell, and a write to
 * the cell from elsewhere rewrites the field. The field is left alone when it already holds the
 * value, so typing does not move the caret.
 */
export function bind_value(element, c) {
    element.addEventListener('input', () => set(c, element.value));
    effect(() => {
        const value = String(get(c) ?? '');
        if (element.value !== value) element.value = value;
    });
}

// Clicks are handled by one listener on the document; each element keeps its handler in a
// property, and the listener walks from the target up the tree as the event would bubble.
const delegated = new Set();
const HANDLER = Symbol('click handler');

function dispatch(event) {
    for (let n = event.target; n && n !== document; n = n.parentNode) {
        const handler = n[HANDLER];
        if (handler && !n.disabled) {
            handler.call(n, event);
            if (event.cancelBubble) return;
        }
    }
}

/** Calls `handler` on clicks of `element`, through the document's delegated listener. */
export function on_click(element, handler) {
    if (!delegated.has('click')) {
        delegated.add('click');
        document.addEventListener('click', dispatch);
    }
    element[HANDLER] = handler;
}

/** Inserts every node of `fragment` before `anchor` and returns the inserted nodes. */
export function insert(anchor, fragment) {
    const nodes = [...fragment.childNodes];
    anchor.before(...nodes);
    return nodes;
}
