// The image-to-text page: choose an image, see it, have its text recognised, edit and copy it.
import { cell, get, set } from '../runtime/reactive.js';
import { template, refs, text, attr, prop, bind_value, on_click, insert } from '../runtime/dom.js';
import { if_block } from '../runtime/block.js';
import { invoke } from '../image-to-text/bridge.js';
import { as_bytes, mime_type } from '../image-to-text/files.js';
import { bind_history_keys } from '../image-to-text/keys.js';

// The dialog offers one file among the image formats that the recogniser reads. The record is
// frozen so that nothing on the way to the dialog can change what the user is offered.
const DIALOG_OPTIONS = Object.freeze({
    multiple: false,
    filters: [{ name: 'Images', extensions: ['png', 'jpeg', 'jpg', 'bmp', 'gif', 'webp'] }],
});

const CHOOSE_FAILED = '画像選択に失敗しました: ';
const EXTRACT_FAILED = 'テキスト抽出に失敗しました: ';
const COPY_FAILED = 'テキストのコピーに失敗しました: ';
const PLACEHOLDER = '抽出されたテキストがここに表示されます';
const PLACEHOLDER_BUSY = 'テキストを抽出中...';
const COPIED_FOR_MS = 2000;

const ICON = 'viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-linecap="round" stroke-linejoin="round"';

const view = template(`<main class="flex min-h-screen items-center justify-center bg-zinc-50 p-8">
<div class="w-full max-w-6xl">
<!--ref:banner-->
<div class="rounded-2xl border border-zinc-200 bg-white p-8 shadow-lg">
<div class="grid grid-cols-2 gap-10">
<section class="flex flex-col gap-4">
<div class="flex items-center justify-between">
<h2 class="text-xl font-bold text-zinc-800">画像</h2>
<button type="button" data-ref="file_button" class="rounded-lg bg-zinc-900 px-5 py-2-5 text-sm font-semibold text-white shadow-sm transition-colors hover-bg-zinc-800 focus-ring-zinc-900 disabled-opacity-50">ファイル選択</button>
</div>
<div class="relative flex min-h-400 flex-1 items-center justify-center overflow-hidden rounded-xl border-2 border-dashed border-zinc-300 bg-zinc-100"><!--ref:preview--></div>
</section>
<section class="flex flex-col gap-4">
<div class="flex items-center justify-between">
<h2 class="text-xl font-bold text-zinc-800">抽出結果</h2>
<button type="button" data-ref="copy_button" class="flex items-center gap-2 rounded-lg border border-zinc-200 bg-zinc-100 px-5 py-2-5 text-sm font-semibold text-zinc-700 transition-colors hover-bg-zinc-200 focus-ring-zinc-200 disabled-opacity-50"><!--ref:copy_label--></button>
</div>
<div class="relative min-h-400 flex-1">
<textarea data-ref="text" class="absolute inset-0 h-full w-full resize-none rounded-xl border border-zinc-200 bg-zinc-50 p-5 leading-relaxed text-zinc-700 focus-field disabled-bg-zinc-100"></textarea>
<!--ref:overlay-->
</div>
</section>
</div>
</div>
</div>
</main>`);

const banner = template(`<div class="mb-6 rounded-md border-l-4 border-red-500 bg-red-50 p-4"><p class="text-red-700 break-anywhere"></p></div>`);

const preview_image = template(`<img alt="Selected source" class="absolute inset-0 h-full w-full object-contain p-2">`);

const placeholder = template(`<div class="text-center text-zinc-400">
<svg class="mx-auto mb-4 h-16 w-16 text-zinc-300" ${ICON} stroke-width="1.5"><path d="M4 16l4.586-4.586a2 2 0 012.828 0L16 16m-2-2l1.586-1.586a2 2 0 012.828 0L20 14m-6-6h.01M6 20h12a2 2 0 002-2V6a2 2 0 00-2-2H6a2 2 0 00-2 2v12a2 2 0 002 2z"/></svg>
<p class="text-sm font-medium">画像が選択されていません</p>
</div>`);

const copy_label = template(`<svg class="h-4 w-4" ${ICON} stroke-width="2"><path d="M8 16H6a2 2 0 01-2-2V6a2 2 0 012-2h8a2 2 0 012 2v2m-6 12h8a2 2 0 002-2v-8a2 2 0 00-2-2h-8a2 2 0 00-2 2v8a2 2 0 002 2z"/></svg><span>コピー</span>`);

const copied_label = template(`<svg class="h-4 w-4 text-green-600" ${ICON} stroke-width="2"><path d="M5 13l4 4L19 7"/></svg><span>コピーしました</span>`);

const overlay = template(`<div class="absolute inset-0 z-10 flex items-center justify-center rounded-xl bg-white-60 backdrop-blur-2px">
<div class="flex flex-col items-center gap-3">
<div class="h-10 w-10 animate-spin rounded-full border-4 border-zinc-200 border-t-zinc-900"></div>
<p class="text-sm font-medium text-zinc-600">処理中...</p>
</div>
</div>`);

// Gives the focus back to `element` unless it has gone from the page or the user has put the
// focus somewhere else in the meantime.
function restore_focus(element) {
    const lost = document.activeElement === null || document.activeElement === document.body;
    if (lost && element && element !== document.body && element.isConnected) element.focus();
}

export function component(anchor) {
    const selected_path = cell(null);
    const preview_url = cell(null);
    const extracted_text = cell('');
    const busy = cell(false);
    const error_message = cell(null);
    const copied = cell(false);

    async function run_extraction(path) {
        // Busy disables the focused control, and the focus falls to the document; it is given
        // back when the controls are enabled again, so a keyboard user need not find their place.
        const focused = document.activeElement;
        set(busy, true);
        set(error_message, null);
        try {
            set(extracted_text, await invoke('extract_text', { filePath: path }));
        } catch (error) {
            set(error_message, EXTRACT_FAILED + String(error));
            console.error(error);
        } finally {
            set(busy, false);
            restore_focus(focused);
        }
    }

    async function choose_file() {
        set(error_message, null);
        // The path of this choice is kept apart from the cell: a second choice that overlaps
        // this one may write the cell, and this file's bytes must still be typed and
        // recognised by this file's own path.
        let path;
        try {
            const reply = await invoke('plugin:dialog|open', { options: DIALOG_OPTIONS });
            if (reply === null || reply === undefined) return;
            path = reply;
            set(selected_path, path);
            const bytes = as_bytes(await invoke('plugin:fs|read_file', { path, options: undefined }));
            const blob = new Blob([bytes], { type: mime_type(path) });
            // Only one image's bytes are held for the preview: the previous one is released
            // before the next is made.
            const previous = get(preview_url);
            if (previous) URL.revokeObjectURL(previous);
            set(preview_url, URL.createObjectURL(blob));
        } catch (error) {
            set(error_message, CHOOSE_FAILED + String(error));
            console.error(error);
            return;
        }
        await run_extraction(path);
    }

    async function copy_text() {
        try {
            await navigator.clipboard.writeText(get(extracted_text));
            set(copied, true);
            // Each copy starts its own timer; a later copy neither cancels nor restarts one.
            setTimeout(() => set(copied, false), COPIED_FOR_MS);
        } catch (error) {
            set(error_message, COPY_FAILED + String(error));
            console.error(error);
        }
    }

    const fragment = view();
    const r = refs(fragment);

    if_block(
        r.banner,
        () => get(error_message),
        (a) => {
            const f = banner();
            text(f.firstChild.firstChild, () => get(error_message));
            insert(a, f);
        },
    );

    on_click(r.file_button, choose_file);
    prop(r.file_button, 'disabled', () => get(busy));

    if_block(
        r.preview,
        () => get(preview_url),
        (a) => {
            const f = preview_image();
            attr(f.firstChild, 'src', () => get(preview_url));
            insert(a, f);
        },
        (a) => insert(a, placeholder()),
    );

    on_click(r.copy_button, copy_text);
    prop(r.copy_button, 'disabled', () => !get(extracted_text) || get(busy));
    if_block(
        r.copy_label,
        () => get(copied),
        (a) => insert(a, copied_label()),
        (a) => insert(a, copy_label()),
    );

    bind_value(r.text, extracted_text);
    bind_history_keys(r.text);
    prop(r.text, 'disabled', () => get(busy));
    attr(r.text, 'placeholder', () => (get(busy) ? PLACEHOLDER_BUSY : PLACEHOLDER));

    if_block(
        r.overlay,
        () => get(busy),
        (a) => insert(a, overlay()),
    );

    insert(anchor, fragment);
}
