// The recognition pipeline: from the path of an image file to the text in it.
#pragma once

#include "recognition_error.h"

#include "base/result.h"

#include <string>
#include <string_view>

namespace scribolt::ocr {

// Opens the file, decodes the image from its content, and recognises its text in the languages
// of the user's profile. The first failing step ends the pipeline with its error; every object
// obtained so far is released in reverse order. No recognition language gives the empty marker.
base::Result<std::string, RecognitionError> recognize_file(std::string_view path);

} // namespace scribolt::ocr
