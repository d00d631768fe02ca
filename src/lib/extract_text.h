// The extract_text command: the text in an image file, for the page.
#pragma once

#include "shell/invoke.h"

namespace scribolt {

// Runs the whole command on the calling thread (blocking while the platform works) and answers
// the call once: with the recognised text as a JSON string, or with an error text.
void extract_text_command(shell::Invoke call);

} // namespace scribolt
