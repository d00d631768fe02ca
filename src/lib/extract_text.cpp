/*
 * Takes the file path from the call's arguments, passes it to the recogniser and answers on one of
 * three paths: an unreadable argument, a failed recognition or the recognised text. Each path
 * resolves the reply once.
 */
#include "extract_text.h"

#include "ocr/recognize.h"
#include "shell/args.h"

namespace scribolt {

void extract_text_command(shell::Invoke call) {
    auto path = shell::read_string_argument(call.body, "extract_text", "filePath");
    if (!path) {
        call.acl.reset();
        call.reply.resolve(shell::InvokeResponse::failure(shell::Json(std::move(path.error()))));
        return;
    }
    auto text = ocr::recognize_file(*path);
    if (!text) {
        call.reply.resolve(shell::InvokeResponse::failure(
            shell::Json("Failed to extract text: " + ocr::debug_form(text.error()))));
        return;
    }
    call.reply.resolve(shell::InvokeResponse::success(shell::Json(std::move(*text))));
}

} // namespace scribolt
