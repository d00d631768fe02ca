// The desktop's keys for undo and redo in the text box. The web view underneath binds no key to
// its own undo history, so the page maps the keys to the editing commands itself.

/**
 * The history command that a key press asks for: "undo" for Ctrl+Z, "redo" for Ctrl+Shift+Z
 * and Ctrl+Y, otherwise null. A key press that is part of an input method's composition asks for
 * nothing: the input method owns it.
 */
export function history_command(event) {
    if (!event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return null;
    const key = event.key.toLowerCase();
    if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
    if (key === 'y' && !event.shiftKey) return 'redo';
    return null;
}

/** Makes the desktop's undo and redo keys step through the edit history of `field`. */
export function bind_history_keys(field) {
    field.addEventListener('keydown', (event) => {
        const command = history_command(event);
        if (!command) return;
        // The command runs here instead of in the web view's default handling, so a browser
        // that has its own binding for the key does not take a second step.
        event.preventDefault();
        document.execCommand(command);
    });
}
