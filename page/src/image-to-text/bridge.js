// Calls to the native side go through the bridge object that the shell places in the page
// before any script of the page runs.

/** Invokes the native command `cmd` with the argument record `args`; returns a promise. */
export function invoke(cmd, args) {
    return window.__MIREL_INTERNALS__.invoke(cmd, args);
}
