/*
 * Scans HTML text for script elements that carry their code inline, and turns such a text into a
 * quoted SHA-256 source expression. The scan is a single forward pass that skips comments, reads
 * each start tag's attributes to look for src, and takes the text up to the end tag. It is a small
 * scanner, not a full HTML parser. The scripts come back as views into the caller's document,
 * which must outlive them; GLib does the hashing and the Base64.
 */
#include "inline_scripts.h"

#include <glib.h>

#include <array>
#include <memory>

namespace scribolt::tools {
namespace {

struct ChecksumFree {
    void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
};
struct Free {
    void operator()(void* p) const { g_free(p); }
};

// Folds ASCII letters only and ignores the locale; the bytes of multi-byte characters pass
// unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Position of `needle` (lower case) in `text` from `from` on, ignoring ASCII case.
std::size_t find_folded(std::string_view text, std::string_view needle, std::size_t from) {
    // Adding on the left avoids an unsigned underflow when the text is shorter than the needle;
    // the loop then does not run.
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; j < needle.size() && same; ++j) {
            same = lower(text[i + j]) == needle[j];
        }
        if (same) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool equal_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// An end of npos means the document stopped before the tag was closed.
struct OpenTag {
    bool has_src = false;
    std::size_t end = std::string_view::npos; // just past the closing '>'
};

// Reads the attributes of a start tag from just after its name.
OpenTag read_open_tag(std::string_view html, std::size_t pos) {
    OpenTag tag;
    while (pos < html.size()) {
        const char c = html[pos];
        if (c == '>') {
            tag.end = pos + 1;
            return tag;
        }
        // A slash separates attributes just as white space does, so "<script/src=a.js>" is seen to
        // have a src.
        if (is_space(c) || c == '/') {
            ++pos;
            continue;
        }
        const std::size_t name_start = pos;
        while (pos < html.size() && !is_space(html[pos]) && html[pos] != '=' && html[pos] != '>' &&
               html[pos] != '/') {
            ++pos;
        }
        if (equal_folded(html.substr(name_start, pos - name_start), "src")) {
            tag.has_src = true;
        }
        while (pos < html.size() && is_space(html[pos])) {
            ++pos;
        }
        if (pos < html.size() && html[pos] == '=') {
            ++pos;
            while (pos < html.size() && is_space(html[pos])) {
                ++pos;
            }
            // A quoted value is skipped whole, so a '>' or the word src inside it has no effect.
            // Without a closing quote the position goes to the end of the text and the tag counts
            // as unclosed.
            if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
                const std::size_t close = html.find(html[pos], pos + 1);
                pos = close == std::string_view::npos ? html.size() : close + 1;
            } else {
                // A slash does not end an unquoted value, which lets src=/js/a.js be read as one
                // value.
                while (pos < html.size() && !is_space(html[pos]) && html[pos] != '>') {
                    ++pos;
                }
            }
        }
    }
    return tag;
}

} // namespace

std::vector<std::string_view> inline_scripts(std::string_view html) {
    std::vector<std::string_view> scripts;
    std::size_t pos = 0;
    while (pos < html.size()) {
        const std::size_t comment = html.find("<!--", pos);
        const std::size_t script = find_folded(html, "<script", pos);
        if (script == std::string_view::npos) {
            break;
        }
        // Only a comment that starts before the next script is skipped. A "<!--" inside a script's
        // text is never looked at, because pos has moved to that script's end tag by then.
        if (comment != std::string_view::npos && comment < script) {
            const std::size_t comment_end = html.find("-->", comment + 4);
            // An unclosed comment swallows the rest of the document; the scripts already found are
            // still returned.
            if (comment_end == std::string_view::npos) {
                break;
            }
            pos = comment_end + 3;
            continue;
        }
        const std::size_t after_name = script + 7;
        if (after_name < html.size() && !is_space(html[after_name]) && html[after_name] != '>' &&
            html[after_name] != '/') {
            pos = after_name; // another element whose name begins "script"
            continue;
        }
        const OpenTag tag = read_open_tag(html, after_name);
        if (tag.end == std::string_view::npos) {
            break;
        }
        std::size_t close = find_folded(html, "</script", tag.end);
        // A script without an end tag runs to the end of the document.
        if (close == std::string_view::npos) {
            close = html.size();
        }
        if (!tag.has_src) {
            scripts.push_back(html.substr(tag.end, close - tag.end));
        }
        // Resuming at the end tag itself cannot match it again, since "</script" does not contain
        // "<script".
        pos = close;
    }
    return scripts;
}

// The hash covers the exact bytes given, so a changed space or line break gives another digest.
std::string script_digest(std::string_view script) {
    std::unique_ptr<GChecksum, ChecksumFree> checksum(g_checksum_new(G_CHECKSUM_SHA256));
    g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(script.data()),
                      static_cast<gssize>(script.size()));
    std::array<guint8, 32> digest{};
    // On entry length is the room in the buffer; the call replaces it with the number of bytes
    // written.
    gsize length = digest.size();
    g_checksum_get_digest(checksum.get(), digest.data(), &length);
    std::unique_ptr<gchar, Free> encoded(g_base64_encode(digest.data(), length));
    return "'sha256-" + std::string(encoded.get()) + "'";
}

} // namespace scribolt::tools
