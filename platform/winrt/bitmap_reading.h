// What the bitmap decoder needs from the picture library's side: a reader of the decoder's
// stream in the library's terms, and the HRESULT for each way decoding fails.
#pragma once

#include "com.h"
#include "storage.h"
#include "tess/image_file.h"

namespace winrt {

// Reads from the stream at an offset. The decoder's reads are its own: nothing else moves the
// stream's position while it works. The stream must outlive the reader.
tess::ReadAt stream_reader(IRandomAccessStream* stream);

// WINCODEC_ERR_COMPONENTNOTFOUND for a format other than the known ones,
// WINCODEC_ERR_IMAGESIZEOUTOFRANGE for a picture too large to decode in memory, the stream's own
// code for a failed read, and WINCODEC_ERR_BADIMAGE for a broken picture.
HRESULT to_hresult(const tess::DecodeError& error);

} // namespace winrt
