// Conversions between the program's UTF-8 text and platform strings.
#pragma once

#include "recognition_error.h"

#include "winrt/hstring.h"

#include "base/result.h"

#include <string>
#include <string_view>

namespace scribolt::ocr {

// Empty text gives the null handle. Otherwise one block with room for two bytes per input byte
// is filled with the UTF-16 form (ill-formed parts become U+FFFD by the rule of utf/utf.h). Text of
// 4 GiB or more, which the string's 32-bit length cannot hold, is E_INVALIDARG; no memory is
// E_OUTOFMEMORY.
base::Result<winrt::HString, RecognitionError> to_platform_string(std::string_view text);

// UTF-16 to UTF-8 with every unpaired surrogate as U+FFFD; the null handle gives "".
std::string from_platform_string(winrt::HSTRING string);

} // namespace scribolt::ocr
