// The page's reactive core, run directly in Node: it needs no document.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const SOURCES = process.env.SCRIBOLT_PAGE_SOURCES;
if (!SOURCES) throw new Error('SCRIBOLT_PAGE_SOURCES must name the page folder');
const { cell, get, set, effect, scope, destroy, on_cleanup } = await import(
    pathToFileURL(join(SOURCES, 'src/runtime/reactive.js')).href
);

test('an effect re-runs once per change of a cell it read, and not for an equal value', () => {
    const a = cell(1);
    const b = cell('x');
    const seen = [];
    effect(() => seen.push([get(a), get(b)]));
    set(a, 1);
    set(a, 2);
    set(b, 'y');
    set(a, NaN);
    set(a, NaN);
    assert.deepEqual(seen, [
        [1, 'x'],
        [2, 'x'],
        [2, 'y'],
        [NaN, 'y'],
    ]);
});

test('an effect forgets the cells it no longer reads', () => {
    const which = cell('left');
    const left = cell(0);
    const right = cell(0);
    let runs = 0;
    effect(() => {
        runs++;
        get(which) === 'left' ? get(left) : get(right);
    });
    set(which, 'right');
    set(left, 1);
    assert.equal(runs, 2, 'a write to the cell read before the switch does not re-run it');
    set(right, 1);
    assert.equal(runs, 3);
});

test('an enclosing effect re-runs first and disposes the inner effects it made before they run', () => {
    const shared = cell(0);
    const inner_runs = [];
    let generation = 0;
    effect(() => {
        const mine = ++generation;
        get(shared);
        effect(() => inner_runs.push([mine, get(shared)]));
    });
    set(shared, 1);
    set(shared, 2);
    // Each value reaches only the inner effect of the current generation.
    assert.deepEqual(inner_runs, [
        [1, 0],
        [2, 1],
        [3, 2],
    ]);
});

test('cleanups run before each re-run and when the owning scope is destroyed, last first', () => {
    const a = cell(0);
    const log = [];
    const s = scope(() => {
        effect(() => {
            const value = get(a);
            log.push(`run ${value}`);
            on_cleanup(() => log.push(`first cleanup ${value}`));
            return () => log.push(`returned cleanup ${value}`);
        });
    });
    set(a, 1);
    destroy(s);
    set(a, 2);
    assert.deepEqual(log, [
        'run 0',
        'returned cleanup 0',
        'first cleanup 0',
        'run 1',
        'returned cleanup 1',
        'first cleanup 1',
    ]);
});

test('an effect that throws does not stop the others, and the first error comes out after the flush', () => {
    const a = cell(0);
    const reached = [];
    effect(() => {
        if (get(a) === 1) throw new Error('first');
    });
    effect(() => {
        if (get(a) === 1) throw new Error('second');
    });
    effect(() => reached.push(get(a)));
    assert.throws(() => set(a, 1), { message: 'first' });
    assert.deepEqual(reached, [0, 1]);
    set(a, 2);
    assert.deepEqual(reached, [0, 1, 2], 'the core keeps working after the failure');
});

test('an effect that keeps changing a cell it reads is stopped instead of hanging', () => {
    const a = cell(0);
    const b = cell(0);
    const other = cell(0);
    effect(() => {
        set(b, get(a) + 1);
    });
    effect(() => {
        if (get(other) > 0) set(a, get(b));
    });
    assert.throws(() => set(other, 1), /Cycle detected/);
    // Nothing is left queued: later writes are handled as usual.
    const seen = [];
    effect(() => seen.push(get(other)));
    set(other, 0);
    assert.deepEqual(seen, [1, 0]);
});

test('a scope that fails while it is built leaves no effect behind', () => {
    const a = cell(0);
    let runs = 0;
    assert.throws(
        () =>
            scope(() => {
                effect(() => {
                    runs++;
                    get(a);
                });
                throw new Error('half built');
            }),
        { message: 'half built' },
    );
    set(a, 1);
    assert.equal(runs, 1);
});
