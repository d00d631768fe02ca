/*
 * Keeps UTF-16 text in one malloc block, a header followed by the units and a zero unit, and
 * shares it by reference count. A string is made either by copying finished text or by
 * preallocating a buffer, filling it and promoting it in place without a second copy. A buffer is
 * given up by one successful promote or one delete, a string by the delete that drops its last
 * reference. HString wraps one such reference.
 */
#include "hstring.h"

#include "utf/utf.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace winrt {

struct HStringHeader {
    std::uint32_t flags;
    // The capacity while the block is still a buffer, the text's length once it is a string; the
    // terminator is not counted in either.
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
    // Widening before adding the terminator's unit keeps a capacity of 0xFFFFFFFF from wrapping to
    // 0. With a 24-byte header, 5 units take 24 + 6 * 2 = 36 bytes.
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
    // fetch_sub returns the old count, so 1 marks the last holder. Acquire-release ordering makes
    // the other holders' use of the block happen before it is freed.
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
    // A refused length leaves the buffer with the caller, who must still promote or delete it.
    // With a capacity of 10, 11 is refused and 4 gives a 4-unit string in the same block.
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
    // Duplicating takes a reference and fails only without an out-parameter.
    (void)WindowsDuplicateString(other.handle_, &handle_);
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
    // The handle is cleared as its reference is given up, so a second reset finds null and does
    // nothing.
    WindowsDeleteString(std::exchange(handle_, nullptr));
}

std::u16string_view HString::view() const {
    std::uint32_t length = 0;
    const char16_t* units = WindowsGetStringRawBuffer(handle_, &length);
    return {units, length};
}

std::u16string utf8_to_utf16(std::string_view text) {
    return utf::to_utf16(text);
}

std::string utf16_to_utf8(std::u16string_view units) {
    return utf::to_utf8(units);
}

bool utf16_to_utf8_strict(std::u16string_view units, std::string& out) {
    auto text = utf::to_utf8_strict(units);
    if (!text) {
        return false;
    }
    // Reached only after a full conversion; on failure `out` keeps its old text.
    out = std::move(*text);
    return true;
}

} // namespace winrt
