// Mounting a component into the document, and the hook that runs once it is in place.
import { current_owner, destroy, on_cleanup, scope, untrack } from './reactive.js';

/**
 * Runs `fn` once the component that calls it is in the document; if it returns a function,
 * that runs when the component is removed. Mounting inserts the whole tree synchronously, so
 * the hook waits for the current task's microtasks to reach it.
 */
export function on_mount(fn) {
    const owner = current_owner();
    queueMicrotask(() => {
        if (owner?.disposed) return;
        const cleanup = untrack(fn);
        if (typeof cleanup === 'function') on_cleanup(cleanup, owner);
    });
}

/**
 * Renders `component` at the end of `target`. A component is a function of (anchor, props)
 * that inserts its nodes before the anchor. Returns a function that removes it again.
 */
export function mount(component, target, props = {}) {
    const anchor = document.createComment('');
    target.append(anchor);
    const start = document.createComment('');
    anchor.before(start);
    let root = null;
    const unmount = () => {
        if (root) destroy(root);
        root = null;
        while (start.nextSibling && start.nextSibling !== anchor) start.nextSibling.remove();
        start.remove();
        anchor.remove();
    };
    // A component that fails half-way leaves nothing of itself behind.
    try {
        root = scope(() => component(anchor, props), null);
    } catch (error) {
        unmount();
        throw error;
    }
    return unmount;
}
