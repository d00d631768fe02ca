/*
 * Turns a folder of built page files into C++ source that holds them as constant data. The folder
 * is read into key and content pairs sorted by key; table_source then asks find_layout for a slot
 * for each key, writes the Brotli-compressed contents in slot order, and adds the digests of the
 * inline scripts in the HTML files. Failures travel up as error strings, and no partial source is
 * returned. The output depends only on the files and the symbol, given the same Brotli encoder.
 */
#include "table_source.h"

#include "inline_scripts.h"
#include "perfect_hash.h"

#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace scribolt::tools {
namespace fs = std::filesystem;

namespace {

// One part beginning with a dot is enough, so "/.git/config" is hidden through its folder.
bool hidden(const fs::path& relative) {
    for (const auto& part : relative) {
        if (part.string().starts_with('.')) {
            return true;
        }
    }
    return false;
}

// A C++ string literal with the exact bytes of `text`. Octal escapes are used because they end
// after three digits, unlike hexadecimal ones.
std::string literal(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7f && c != '?') {
            out += c;
        } else {
            // Room for a backslash, three digits and the terminator: the byte 0xC3 becomes \303.
            // Question marks are escaped too, so that no trigraph can form in the literal.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        }
    }
    return out + "\"";
}

void write_bytes(std::ostringstream& out, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The cast makes the stream print a number; a std::uint8_t would be written as a
        // character. The comma after the last value is allowed in an initializer.
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes[i]) << ',';
    }
    out << '\n';
}

} // namespace

// Keys are paths relative to the folder with a leading slash and forward slashes, such as
// "/js/app.js". Hidden entries and entries that are not regular files are left out without an
// error.
std::expected<std::vector<PageFile>, std::string> read_page_folder(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return std::unexpected("not a folder: " + folder.string());
    }
    std::vector<PageFile> files;
    // A listing error also ends this loop, which is why the error is tested again after it;
    // otherwise a partly read folder would pass for a complete one.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path relative = it->path().lexically_relative(folder);
        if (hidden(relative)) {
            // Stops the walk from entering a hidden folder, whose contents would all be rejected
            // anyway.
            if (it->is_directory()) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (!it->is_regular_file()) {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::vector<std::uint8_t> plain((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        // A file that could not be opened is in a failed state without having reached its end, and
        // is reported instead of being stored as empty.
        if (!in.good() && !in.eof()) {
            return std::unexpected("cannot read " + it->path().string());
        }
        files.push_back({"/" + relative.generic_string(), std::move(plain)});
    }
    if (error) {
        return std::unexpected("cannot list " + folder.string() + ": " + error.message());
    }
    // Directory order is unspecified; sorting makes the layout and the generated text the same
    // from build to build.
    std::sort(files.begin(), files.end(),
              [](const PageFile& a, const PageFile& b) { return a.key < b.key; });
    return files;
}

std::expected<std::vector<std::uint8_t>, std::string>
compress(std::span<const std::uint8_t> plain) {
    constexpr int kQuality = 9;
    constexpr int kWindowBits = 22;
    // Passed to the encoder as the buffer's capacity and set by it to the compressed length, to
    // which the buffer is then cut. The second bound leaves room even for an empty file.
    std::size_t size = std::max(BrotliEncoderMaxCompressedSize(plain.size()), plain.size() + 1024);
    std::vector<std::uint8_t> stored(size);
    if (!BrotliEncoderCompress(kQuality, kWindowBits, BROTLI_MODE_GENERIC, plain.size(),
                               plain.data(), &size, stored.data())) {
        return std::unexpected("brotli compression failed");
    }
    stored.resize(size);
    return stored;
}

// The symbol goes into the source unchanged, so it must be a valid C++ function name. Duplicate
// keys are refused by find_layout.
std::expected<std::string, std::string> table_source(const std::vector<PageFile>& files,
                                                     std::string_view symbol) {
    std::vector<std::string> keys;
    keys.reserve(files.size());
    for (const auto& file : files) {
        keys.push_back(file.key);
    }
    const auto layout = find_layout(keys);
    if (!layout) {
        return std::unexpected(layout.error());
    }
    // Inverts the layout from key-to-slot to slot-to-file. As n keys hold n different slots, every
    // pointer is filled.
    std::vector<const PageFile*> by_slot(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        by_slot[layout->slots[i]] = &files[i];
    }

    std::ostringstream out;
    out << "// Generated from the built page folder by the asset table generator; edits are lost "
           "on the next build.\n"
           "#include \"assets/asset_table.h\"\n\n"
           "namespace {\n\n"
           "using scribolt::assets::AssetEntry;\n"
           "using scribolt::assets::Displacement;\n"
           "using shell::ScriptDigest;\n";
    for (std::size_t slot = 0; slot < by_slot.size(); ++slot) {
        const auto stored = compress(by_slot[slot]->plain);
        if (!stored) {
            return std::unexpected(stored.error() + " for " + by_slot[slot]->key);
        }
        // The key is written as an escaped literal even in the comment, so a line break in a file
        // name cannot end the comment early. The slot number in the array's name is what ties it
        // to its entry below.
        out << "\n// " << literal(by_slot[slot]->key) << ", " << by_slot[slot]->plain.size()
            << " bytes plain\nconstexpr std::uint8_t content_" << slot << "[] = {";
        write_bytes(out, *stored);
        out << "};\n";
    }

    std::vector<std::string> digests;
    // Digests follow key order, not slot order, and are taken from the plain text, because that is
    // what a browser hashes after decompression.
    for (const auto& file : files) {
        if (file.key.ends_with(".html")) {
            const std::string_view html(reinterpret_cast<const char*>(file.plain.data()),
                                        file.plain.size());
            for (const auto script : inline_scripts(html)) {
                digests.push_back(script_digest(script));
            }
        }
    }

    // C++ has no arrays of length zero, so with no files both arrays are left out.
    if (!by_slot.empty()) {
        out << "\nconstexpr AssetEntry entries[] = {\n";
        for (std::size_t slot = 0; slot < by_slot.size(); ++slot) {
            out << "    {" << literal(by_slot[slot]->key) << ", content_" << slot << "},\n";
        }
        out << "};\n\nconstexpr Displacement displacements[] = {\n";
        for (const auto& d : layout->displacements) {
            out << "    {" << d.d1 << "u, " << d.d2 << "u},\n";
        }
        out << "};\n";
    }
    if (!digests.empty()) {
        out << "\nconstexpr ScriptDigest global_digests[] = {\n";
        for (const auto& digest : digests) {
            out << "    {ScriptDigest::Kind::script, " << literal(digest) << "},\n";
        }
        out << "};\n";
    }
    // The choices between a name and "{}" must match the conditions above, since the arrays exist
    // in the output only when they were not empty.
    out << "\n} // namespace\n\nnamespace scribolt::assets {\n\n"
        << "const AssetData& " << symbol << "() {\n"
        << "    static constexpr AssetData data{\n"
        << "        .table = {" << layout->hash_key << "ull, "
        << (by_slot.empty() ? "{}, {}" : "displacements, entries") << "},\n"
        << "        .global_digests = " << (digests.empty() ? "{}" : "global_digests") << ",\n"
        << "        .document_digests = {},\n"
        << "    };\n    return data;\n}\n\n} // namespace scribolt::assets\n";
    return out.str();
}

} // namespace scribolt::tools
