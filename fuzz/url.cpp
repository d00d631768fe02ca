// The URL parser on any text, and the writing back of what it accepts.
#include "shell/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto url = shell::parse_url(text);
    if (url) {
        (void)shell::parse_url(shell::to_string(*url));
    }
    return 0;
}
