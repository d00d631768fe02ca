// Loading a node's module together with the files it depends on. Scripts are announced to
// the browser as module preloads so that it fetches them in parallel with the module itself;
// stylesheets are linked and waited for, so that a node never shows unstyled.

const preloaded = new Set();

function linked_by_document(href) {
    for (const link of document.querySelectorAll('link[href]')) {
        if (link.href === href) return true;
    }
    return false;
}

function preload_one(dep) {
    const href = new URL(dep, document.baseURI).href;
    if (preloaded.has(href)) return Promise.resolve();
    preloaded.add(href);
    if (linked_by_document(href)) return Promise.resolve();

    const link = document.createElement('link');
    if (dep.endsWith('.css')) {
        link.rel = 'stylesheet';
        link.href = dep;
        const loaded = new Promise((resolve, reject) => {
            link.addEventListener('load', () => resolve());
            link.addEventListener('error', () => reject(new Error(`Unable to preload CSS for ${dep}`)));
        });
        document.head.append(link);
        return loaded;
    }
    link.rel = 'modulepreload';
    link.as = 'script';
    link.crossOrigin = '';
    link.href = dep;
    document.head.append(link);
    return Promise.resolve();
}

// A failed preload is offered to the window as a cancellable event first; a listener that
// cancels it takes the failure over, otherwise it is thrown on to the caller.
function report(error) {
    const event = new Event('zarn:preloadError', { cancelable: true });
    event.payload = error;
    window.dispatchEvent(event);
    if (!event.defaultPrevented) throw error;
}

async function preload_all(deps) {
    const results = await Promise.allSettled(deps.map(preload_one));
    for (const result of results) {
        if (result.status === 'rejected') report(result.reason);
    }
}

/** Preloads `deps` (each once per page life) and then imports the module with `importer`. */
export async function load_node(importer, deps) {
    await preload_all(deps);
    return importer();
}

/** Links the stylesheets in `deps` that the document does not link yet, and waits for them. */
export function load_css(deps) {
    return preload_all(deps.filter((dep) => dep.endsWith('.css')));
}
