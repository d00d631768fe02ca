// The document that replaces the page when not even the error page can be shown. It needs
// nothing but the browser: no script, no stylesheet file, no font of its own.

const ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;' };

function escape_html(value) {
    return String(value).replace(/[&<>]/g, (c) => ENTITIES[c]);
}

/** Renders the fallback error document for `status` and `message`. */
export default function error_document(status, message) {
    const text = escape_html(message);
    return `<!doctype html>
<html lang="en">
	<head>
		<meta charset="utf-8" />
		<title>${text}</title>
		<style>
			body {
				--background: white;
				--foreground: #222;
				--divider: #ccc;
				background: var(--background);
				color: var(--foreground);
				font-family: system-ui, -apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, Oxygen,
					Ubuntu, Cantarell, 'Open Sans', 'Helvetica Neue', sans-serif;
				display: flex;
				align-items: center;
				justify-content: center;
				height: 100vh;
				margin: 0;
			}
			.row {
				display: flex;
				align-items: center;
				max-width: 32rem;
				margin: 0 1rem;
			}
			.status {
				font-weight: 200;
				font-size: 3rem;
				line-height: 1;
				position: relative;
				top: -0.05rem;
			}
			.message {
				border-left: 1px solid var(--divider);
				padding: 0 0 0 1rem;
				margin: 0 0 0 1rem;
				min-height: 2.5rem;
				display: flex;
				align-items: center;
			}
			.message h1 {
				font-weight: 400;
				font-size: 1em;
				margin: 0;
			}
			@media (prefers-color-scheme: dark) {
				body {
					--background: #222;
					--foreground: #ddd;
					--divider: #666;
				}
			}
		</style>
	</head>
	<body>
		<div class="row">
			<span class="status">${status}</span>
			<div class="message">
				<h1>${text}</h1>
			</div>
		</div>
	</body>
</html>
`;
}
