/*
 * Allocates, frees and measures strings whose pointer addresses the first unit, just past the
 * length prefix. Freeing and measuring step back over that prefix, so they need a pointer that
 * SysAllocStringLen returned.
 */
#include "bstr.h"

#include <cstdlib>
#include <cstring>

namespace winrt {

// The byte length sits in the four bytes before the units.
BSTR SysAllocStringLen(const char16_t* units, std::uint32_t length) {
    // Three units take 4 + (3 + 1) * 2 = 12 bytes; the prefix then holds 6, leaving out the
    // terminator.
    auto* block = static_cast<std::uint32_t*>(
        std::malloc(sizeof(std::uint32_t) + (static_cast<std::size_t>(length) + 1) * 2));
    if (!block) {
        return nullptr;
    }
    block[0] = length * 2;
    auto* text = reinterpret_cast<char16_t*>(block + 1);
    if (units && length) {
        std::memcpy(text, units, static_cast<std::size_t>(length) * 2);
    } else if (length) {
        std::memset(text, 0, static_cast<std::size_t>(length) * 2);
    }
    text[length] = 0;
    return text;
}

void SysFreeString(BSTR string) {
    if (string) {
        std::free(reinterpret_cast<std::uint32_t*>(string) - 1);
    }
}

std::uint32_t SysStringLen(BSTR string) {
    return string ? reinterpret_cast<std::uint32_t*>(string)[-1] / 2 : 0;
}

} // namespace winrt
