// Turning what the file read returns into an image the preview can show.

/**
 * The MIME type of the preview, told by the text after the path's last "." (the whole path when
 * it has none), lower-cased. PNG is the fallback for anything unknown.
 */
export function mime_type(path) {
    const extension = path.slice(path.lastIndexOf('.') + 1).toLowerCase();
    switch (extension) {
        case 'jpg':
        case 'jpeg':
            return 'image/jpeg';
        case 'gif':
            return 'image/gif';
        case 'webp':
            return 'image/webp';
        case 'bmp':
            return 'image/bmp';
        default:
            return 'image/png';
    }
}

/**
 * The bytes of a file-read reply: a raw byte buffer is viewed in place, without a copy; a
 * list of byte values is copied into a new byte array.
 */
export function as_bytes(reply) {
    if (reply instanceof ArrayBuffer) return new Uint8Array(reply);
    if (ArrayBuffer.isView(reply)) return new Uint8Array(reply.buffer, reply.byteOffset, reply.byteLength);
    return Uint8Array.from(reply);
}
