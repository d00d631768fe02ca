#pragma once

// Text recognition over Tesseract: the language choice from the user's locale and a pool of
// engines shared by concurrent callers.

#include "../pixels.h"

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace winrt::tess {

// The decoded picture (pixels.h), as the imaging classes hand it out.
using Image = winrt::Image;

// Installed Tesseract language codes for the user's locale, in preference order; empty when none
// of the user's languages is installed.
std::vector<std::string> user_profile_languages();

// The recognised text (lines joined by "\n"), or an HRESULT when the image is refused (for
// example larger than 10,000 px on a side) or the engine fails.
std::expected<std::string, std::int32_t> recognize(const Image& image,
                                                   const std::vector<std::string>& languages);

} // namespace winrt::tess
