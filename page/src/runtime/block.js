// Conditional blocks: a piece of markup that is inserted while a condition holds and removed
// when it stops holding, with an optional alternative for the other case.
import { current_owner, destroy, effect, scope } from './reactive.js';

/**
 * Renders `consequent` before `anchor` while `condition` yields a truthy value, and
 * `alternate` (if given) otherwise. Each branch function receives the anchor and inserts its
 * nodes before it; it runs in a scope of its own, so the effects it creates live exactly as long
 * as the branch is shown. A change of the condition that keeps its truth leaves the branch as it
 * is.
 */
export function if_block(anchor, condition, consequent, alternate = null) {
    const parent = current_owner();
    // The branch's nodes are found between this marker and the anchor.
    const start = document.createComment('');
    anchor.before(start);
    let shown = null;
    let branch = null;

    effect(() => {
        const next = Boolean(condition());
        if (next === shown) return;
        shown = next;
        if (branch) {
            destroy(branch);
            branch = null;
        }
        while (start.nextSibling && start.nextSibling !== anchor) start.nextSibling.remove();
        const render = next ? consequent : alternate;
        if (render) branch = scope(() => render(anchor), parent);
    });
}
