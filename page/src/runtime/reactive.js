// The reactive core of the page: cells hold values, effects re-run when a cell they read
// changes, and scopes own effects so that a piece of the view can be torn down as a whole.
//
// Writes flush synchronously: when the outermost write returns, every effect that depends on
// it has run. Effects run in the order they were created, so an enclosing block re-renders (and
// disposes the effects of a branch it removes) before those inner effects would run. An error
// thrown by one effect does not stop the others; the first one is rethrown after the flush.

let observer = null; // the effect whose reads are being tracked
let owner = null; // the effect or scope that owns effects created now
let depth = 0; // above 0 while a flush is running
let next_id = 0;
const pending = new Set();

// A flush that keeps scheduling effects after this many rounds has an effect that writes a
// cell it depends on; it is stopped instead of hanging the page.
const MAX_ROUNDS = 1000;

function node(parent) {
    const n = {
        id: next_id++,
        parent,
        children: new Set(),
        sources: new Set(),
        cleanups: [],
        disposed: false,
    };
    parent?.children.add(n);
    return n;
}

function clean(n) {
    for (const source of n.sources) source.observers.delete(n);
    n.sources.clear();
    for (const child of n.children) dispose(child);
    n.children.clear();
    const cleanups = n.cleanups.splice(0);
    for (let i = cleanups.length - 1; i >= 0; i--) cleanups[i]();
}

function dispose(n) {
    if (n.disposed) return;
    n.disposed = true;
    pending.delete(n);
    n.parent?.children.delete(n);
    clean(n);
}

function run(effect) {
    clean(effect);
    const saved_observer = observer;
    const saved_owner = owner;
    observer = effect;
    owner = effect;
    try {
        const cleanup = effect.fn();
        if (typeof cleanup === 'function') effect.cleanups.push(cleanup);
    } finally {
        observer = saved_observer;
        owner = saved_owner;
    }
}

function flush() {
    depth++;
    let failure = null;
    try {
        for (let round = 0; pending.size > 0; round++) {
            if (round >= MAX_ROUNDS) {
                pending.clear();
                throw new Error('Cycle detected: an effect keeps changing a cell it reads');
            }
            const batch = [...pending].sort((a, b) => a.id - b.id);
            pending.clear();
            for (const effect of batch) {
                if (effect.disposed) continue;
                try {
                    run(effect);
                } catch (error) {
                    failure ??= { error };
                }
            }
        }
    } finally {
        depth--;
    }
    if (failure) throw failure.error;
}

/** Makes a cell holding `value`. */
export function cell(value) {
    return { value, observers: new Set() };
}

/** Reads a cell; inside an effect the read subscribes the effect to the cell. */
export function get(c) {
    if (observer && !observer.disposed) {
        c.observers.add(observer);
        observer.sources.add(c);
    }
    return c.value;
}

/** Writes a cell and runs the effects that read it, unless the value is the same. */
export function set(c, value) {
    if (Object.is(c.value, value)) return;
    c.value = value;
    for (const effect of c.observers) pending.add(effect);
    if (depth === 0) flush();
}

/** Runs `fn` now and again whenever a cell it read changes; returns a disposer. */
export function effect(fn) {
    const e = node(owner);
    e.fn = fn;
    // A new effect runs at once, even inside a flush: the view it builds must exist before
    // the code that created it goes on.
    run(e);
    return () => dispose(e);
}

/** Runs `fn` untracked in a new scope owned by `parent`; returns the scope. */
export function scope(fn, parent = owner) {
    const s = node(parent);
    const saved_observer = observer;
    const saved_owner = owner;
    observer = null;
    owner = s;
    try {
        fn();
    } catch (error) {
        // A scope that could not be built completely is not kept half alive.
        dispose(s);
        throw error;
    } finally {
        observer = saved_observer;
        owner = saved_owner;
    }
    return s;
}

/** Disposes a scope returned by `scope`, with every effect and cleanup it owns. */
export function destroy(s) {
    dispose(s);
}

/** The effect or scope that owns what is created now. */
export function current_owner() {
    return owner;
}

/** Registers `fn` to run when the current owner is re-run or disposed. */
export function on_cleanup(fn, target = owner) {
    if (!target) return;
    if (target.disposed) fn();
    else target.cleanups.push(fn);
}

/** Runs `fn` without subscribing the current effect to the cells it reads. */
export function untrack(fn) {
    const saved = observer;
    observer = null;
    try {
        return fn();
    } finally {
        observer = saved;
    }
}
