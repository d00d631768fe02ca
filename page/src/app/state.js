// What the application runtime knows about the page being shown, for the components that
// display it (the error page reads the status and the error from here).
import { cell } from '../runtime/reactive.js';

export const page = {
    status: cell(200),
    error: cell(null),
};

/** Set when the version check finds that a newer build of the page is being served. */
export const updated = cell(false);
