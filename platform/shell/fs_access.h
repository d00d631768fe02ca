// Which paths the file-system service may touch: the scopes of the call's permission entries,
// the service's global scope, and the files the user picked in the file dialog.
#pragma once

#include "app.h"

#include "base/result.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace shell {

// The largest file that "read_file" hands the page. The page reads only the picture the user
// picked: the largest of the development set weighs 2.9 MB, and an uncompressed 24-bit bitmap
// of 85 million pixels still fits. The whole file is held in memory, in this process and again
// in the web view's, so a bound far above any real picture keeps a huge file from exhausting
// both.
inline constexpr std::size_t kMaxReadFileSize = std::size_t{256} << 20;

// The resolved path to open, or the refusal text ("forbidden path: " and the path as given).
base::Result<std::filesystem::path, std::string> check_fs_path(AppHandle& app, const Invoke& call,
                                                               std::string_view path);

// The whole content of one regular file that the call's scopes admit. The path is checked, the
// file opened once (an open never waits, not even on a pipe) and the opened file checked again:
// it must be a regular file, and the very file the scopes admit, whatever its name leads to by
// now. Errors are the call's error texts, each ending with the path as given.
base::Result<Bytes, std::string> read_scoped_file(AppHandle& app, const Invoke& call,
                                                  std::string_view path);

} // namespace shell
