#include "hstring.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace winrt {

struct HStringHeader {
    std::uint32_t flags;
    std::uint32_t length;
    const char16_t* units;
    std::atomic<std::uint32_t> refs;
};

struct HStringBuffer {
    HStringHeader header;
};

namespace {

// The units follow the header in the same block.
char16_t* units_of(HStringHeader* h) {
    return reinterpret_cast<char16_t*>(h + 1);
}

HStringHeader* allocate(std::uint32_t capacity) {
    const std::size_t bytes =
        sizeof(HStringHeader) + (static_cast<std::size_t>(capacity) + 1) * sizeof(char16_t);
    void* block = std::malloc(bytes);
    if (!block) {
        return nullptr;
    }
    auto* h = new (block) HStringHeader{0, capacity, nullptr, {1}};
    h->units = units_of(h);
    return h;
}

void free_block(HStringHeader* h) {
    h->~HStringHeader();
    std::free(h);
}

} // namespace

HRESULT WindowsCreateString(const char16_t* units, std::uint32_t length, HSTRING* out) {
    if (!out || (!units && length != 0)) {
        return out ? E_POINTER : E_INVALIDARG;
    }
    *out = nullptr;
    if (length == 0) {
        return S_OK;
    }
    HStringHeader* h = allocate(length);
    if (!h) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(units_of(h), units, length * sizeof(char16_t));
    units_of(h)[length] = 0;
    *out = h;
    return S_OK;
}

HRESULT WindowsDuplicateString(HSTRING string, HSTRING* out) {
    if (!out) {
        return E_INVALIDARG;
    }
    if (string) {
        string->refs.fetch_add(1, std::memory_order_relaxed);
    }
    *out = string;
    return S_OK;
}

HRESULT WindowsDeleteString(HSTRING string) {
    if (string && string->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        free_block(string);
    }
    return S_OK;
}

std::uint32_t WindowsGetStringLen(HSTRING string) {
    return string ? string->length : 0;
}

const char16_t* WindowsGetStringRawBuffer(HSTRING string, std::uint32_t* length) {
    if (length) {
        *length = WindowsGetStringLen(string);
    }
    return string ? string->units : u"";
}

HRESULT WindowsPreallocateStringBuffer(std::uint32_t capacity, char16_t** units,
                                       HSTRING_BUFFER* out) {
    if (!units || !out) {
        return E_POINTER;
    }
    *units = nullptr;
    *out = nullptr;
    if (capacity == 0) {
        return E_INVALIDARG;
    }
    HStringHeader* h = allocate(capacity);
    if (!h) {
        return E_OUTOFMEMORY;
    }
    units_of(h)[capacity] = 0;
    *units = units_of(h);
    *out = reinterpret_cast<HSTRING_BUFFER>(h);
    return S_OK;
}

HRESULT WindowsPromoteStringBuffer(HSTRING_BUFFER buffer, std::uint32_t length, HSTRING* out) {
    if (!buffer || !out) {
        return E_POINTER;
    }
    HStringHeader* h = &buffer->header;
    if (length > h->length) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    if (length == 0) {
        free_block(h);
        return S_OK;
    }
    h->length = length;
    units_of(h)[length] = 0;
    *out = h;
    return S_OK;
}

HRESULT WindowsDeleteStringBuffer(HSTRING_BUFFER buffer) {
    if (buffer) {
        free_block(&buffer->header);
    }
    return S_OK;
}

HString::HString(const HString& other) {
    WindowsDuplicateString(other.handle_, &handle_);
}

HString HString::from(std::u16string_view units) {
    HString s;
    if (FAILED(
            WindowsCreateString(units.data(), static_cast<std::uint32_t>(units.size()), s.put()))) {
        throw std::bad_alloc();
    }
    return s;
}

void HString::reset() {
    WindowsDeleteString(std::exchange(handle_, nullptr));
}

std::u16string_view HString::view() const {
    std::uint32_t length = 0;
    const char16_t* units = WindowsGetStringRawBuffer(handle_, &length);
    return {units, length};
}

namespace {

void append_utf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes UTF-16; `lossy` decides between U+FFFD for an unpaired surrogate and failure.
bool decode_utf16(std::u16string_view units, std::string& out, bool lossy) {
    out.clear();
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (!lossy) {
                return false;
            }
            c = 0xFFFD;
        }
        append_utf8(out, c);
    }
    return true;
}

} // namespace

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        char32_t c = 0;
        std::size_t extra = 0;
        char32_t min = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F, extra = 1, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F, extra = 2, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07, extra = 3, min = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        std::size_t j = 1;
        for (; j <= extra && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j) {
            c = (c << 6) | (s[i + j] & 0x3F);
        }
        if (j <= extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // A broken sequence: one replacement, then resume after the bytes that belonged to it.
            out.push_back(0xFFFD);
            i += j;
            continue;
        }
        append_utf16(out, c);
        i += j;
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view units) {
    std::string out;
    decode_utf16(units, out, true);
    return out;
}

bool utf16_to_utf8_strict(std::u16string_view units, std::string& out) {
    return decode_utf16(units, out, false);
}

} // namespace winrt
