// The boot module that the entry document imports: it hands out the runtime's start-up and
// stylesheet-loading operations.
export { start, load_css } from '../app/runtime.js';
