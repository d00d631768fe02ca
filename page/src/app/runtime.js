// The application runtime: starts the page, resolves the address against the route table,
// loads the nodes of the route and mounts the root component; shows the error page when that
// fails, and the fallback error document when even the error page cannot be shown.
import { set } from '../runtime/reactive.js';
import { mount } from '../runtime/mount.js';
import { page, updated } from './state.js';

export { load_css } from './preload.js';

// Both are fixed by the page build: the name of the global that the entry document sets up,
// and the stamp that the build also writes into the version record.
const BOOT_GLOBAL = __SCRIBOLT_BOOT_GLOBAL__;
const VERSION = __SCRIBOLT_VERSION__;

const LAYOUT = 0;
const ERROR_PAGE = 1;

class NotFound extends Error {
    constructor(path) {
        super(`Not found: ${path}`);
        this.name = 'NotFound';
    }
}

// The message shown for an error whose handler supplied none.
function default_message(status) {
    return status === 404 ? 'Not Found' : 'Internal Error';
}

// Gives the application's error hook its say and returns the error record to show.
function handle_error(app, error, status, url) {
    const message = default_message(status);
    let record;
    try {
        record = app.hooks.handleError({ error, status, message, url });
    } catch (hook_error) {
        console.error(hook_error);
    }
    return record ?? { message };
}

/**
 * Asks the server for the version record, bypassing every cache, and reports whether it names
 * another build than this runtime's. A failed request counts as no change.
 */
export async function version_changed() {
    try {
        const response = await fetch('/_app/version.json', {
            headers: { pragma: 'no-cache', 'cache-control': 'no-cache' },
        });
        if (!response.ok) return false;
        const record = await response.json();
        return record.version !== VERSION;
    } catch {
        return false;
    }
}

function route_of(app, path) {
    return Object.hasOwn(app.dictionary, path) ? app.dictionary[path] : null;
}

function path_of(app, url) {
    const { base } = globalThis[BOOT_GLOBAL] ?? { base: '' };
    let path = url.pathname;
    if (base && path.startsWith(base)) path = path.slice(base.length) || '/';
    const rerouted = app.hooks.reroute?.({ url: new URL(url) });
    return typeof rerouted === 'string' ? rerouted : path;
}

function show_fallback(template, status, message) {
    const html = template(status, message);
    const parsed = new DOMParser().parseFromString(html, 'text/html');
    document.title = parsed.title;
    document.head.replaceWith(document.adoptNode(parsed.head));
    document.body.replaceWith(document.adoptNode(parsed.body));
}

/**
 * Starts the page: `app` is the application entry (nodes, route table, hooks, root component),
 * `target` the element that receives the rendered page.
 */
export async function start(app, target) {
    const url = new URL(location.href);
    // The layout and the error page are needed whatever the route is: load both at once.
    const layout = app.nodes[LAYOUT]();
    const error_page = app.nodes[ERROR_PAGE]();
    // A failure of either is handled where it is awaited.
    layout.catch(() => {});
    error_page.catch(() => {});

    const render = (layout_node, child, status, error) => {
        set(page.status, status);
        set(page.error, error);
        mount(app.root, target, { layout: layout_node, page: child });
    };

    let status = 500;
    let failure;
    try {
        const route = route_of(app, path_of(app, url));
        if (!route) {
            status = 404;
            throw new NotFound(url.pathname);
        }
        const [layout_node, page_node] = await Promise.all([layout, app.nodes[route.page]()]);
        render(layout_node, page_node, 200, null);
        return;
    } catch (error) {
        failure = error;
    }

    const shown = handle_error(app, failure, status, url);
    // An error may come from a page that was replaced by a newer build since this runtime was
    // loaded; a full reload then brings the matching files instead of an error.
    if (await version_changed()) {
        set(updated, true);
        location.reload();
        return;
    }
    try {
        const [layout_node, error_node] = await Promise.all([layout, error_page]);
        render(layout_node, error_node, status, shown);
    } catch (error) {
        const last = handle_error(app, error, 500, url);
        show_fallback(await app.get_error_template(), status, last.message);
    }
}
