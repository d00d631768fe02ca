// The layout around every page: it adds nothing of its own. The page is only ever rendered in
// the web view, never ahead of time.
export const options = { ssr: false };

export function component(anchor, props) {
    props.children?.(anchor);
}
