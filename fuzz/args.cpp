// The argument reader over a call's body as the bridge receives it: the first byte says whether
// the rest is a JSON body (parsed as the bridge parses it) or a raw byte payload.
#include "shell/args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    shell::Payload body;
    if (data[0] & 1) {
        body = shell::Bytes(data + 1, data + size);
    } else {
        auto json = shell::Json::parse(data + 1, data + size, nullptr, false);
        body = json.is_discarded() ? shell::Json::object() : std::move(json);
        (void)shell::describe_value(std::get<shell::Json>(body));
    }
    (void)shell::read_string_argument(body, "extract_text", "filePath");
    return 0;
}
