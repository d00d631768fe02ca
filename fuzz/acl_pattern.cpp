// The access check's wildcard patterns: the text up to the first line feed is compiled as a
// pattern, and the rest is matched against it as a label and as a path.
#include "shell/acl_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string_view pattern = input.substr(0, split);
    const std::string_view subject =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    auto compiled = shell::acl::Pattern::compile(pattern);
    if (!compiled) {
        (void)shell::acl::to_string(compiled.error());
        return 0;
    }
    (void)compiled->matches(subject);
    (void)compiled->matches_path(subject);
    return 0;
}
