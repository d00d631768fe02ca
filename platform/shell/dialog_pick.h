// The open dialog's answer once the user has picked files, apart from the window system so that
// it can be tested on its own.
#pragma once

#include "fs_scope.h"
#include "invoke.h"

#include <string>
#include <vector>

namespace shell {

// The picked paths as the page receives them: one path (or null when none was picked), or the
// list of them when the page asked for several. Each path is added to the file-system scope
// before the answer, so the page may read exactly what it was given. A path that is not valid
// UTF-8 cannot reach the page as text: it would arrive with replacement characters and name no
// file. The pick is then refused with a text that says so, and nothing is added to the scope.
InvokeResponse picked_files_reply(const std::vector<std::string>& paths, bool multiple,
                                  FsScope& scope);

} // namespace shell
