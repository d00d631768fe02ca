// Finds the inline scripts of an HTML document and forms the digests that a content security
// policy names them by.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scribolt::tools {

// The text of every script element without a `src` attribute, in document order. Elements
// inside comments are not scripts.
std::vector<std::string_view> inline_scripts(std::string_view html);

// "'sha256-" + Base64 of the SHA-256 digest of the text + "'".
std::string script_digest(std::string_view script);

} // namespace scribolt::tools
