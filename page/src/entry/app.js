// The application entry: which modules make up the page, how addresses map to them, and the
// hooks the runtime calls. The page build replaces each NODE_DEPS placeholder with the files
// that the node needs, its own module first, as they are named in the built page.
import { load_node } from '../app/preload.js';
import { Root } from './root.js';

export const nodes = [
    () => load_node(() => import('../nodes/0.js'), '__SCRIBOLT_NODE_DEPS_0__'),
    () => load_node(() => import('../nodes/1.js'), '__SCRIBOLT_NODE_DEPS_1__'),
    () => load_node(() => import('../nodes/2.js'), '__SCRIBOLT_NODE_DEPS_2__'),
];

// No node loads data from a server.
export const server_loads = [];

// Each route names its page node, the layouts around it (outermost first) and the error
// pages that may stand in for it.
export const dictionary = {
    '/': { page: 2, layouts: [0], errors: [1] },
};

export const matchers = {};

export const hooks = {
    // The runtime falls back to its own message when this returns nothing.
    handleError: ({ error }) => {
        console.error(error);
    },
    reroute: () => {},
    transport: {},
};

export const decoders = Object.fromEntries(Object.entries(hooks.transport).map(([k, v]) => [k, v.decode]));
export const encoders = Object.fromEntries(Object.entries(hooks.transport).map(([k, v]) => [k, v.encode]));

/** Turns a value that was sent under the transport type `type` back into its own kind. */
export const decode = (type, value) => decoders[type](value);

// Routes are told apart by the address path, not by its fragment.
export const hash = false;

export const get_error_template = () => import('../app/error-template.js').then((m) => m.default);

export { Root as root };
