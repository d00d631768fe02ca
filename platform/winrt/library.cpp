#include "library.h"

#include "event.h"
#include "hstring.h"

#include <dlfcn.h>

#include <new>
#include <string>

namespace winrt {

struct Module {
    void* handle = nullptr; // from dlopen; null for a built-in module
    bool native_status = false;
};

namespace {

// Native status codes that carry the facility bit in an HRESULT; the layer reports none of its
// own, so the table is empty and such codes have no text.
std::u16string_view native_status_message(std::uint32_t /*code*/) {
    return {};
}

Module ntdll_module{nullptr, true};

bool equal_ignoring_ascii_case(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

HMODULE LoadLibraryExW(const char16_t* name, void* /*reserved*/, std::uint32_t /*flags*/) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::u16string_view wide(name);
    if (equal_ignoring_ascii_case(wide, u"ntdll.dll")) {
        return &ntdll_module;
    }
    // A bare name is looked up in the default directories of the dynamic loader; the name is
    // never combined with the working directory.
    const std::string utf8 = utf16_to_utf8(wide);
    void* handle = dlopen(utf8.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    auto* module = new (std::nothrow) Module{handle, false};
    if (!module) {
        dlclose(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return module;
}

void* GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* address = module->handle ? dlsym(module->handle, name) : nullptr;
    if (!address) {
        SetLastError(ERROR_PROC_NOT_FOUND);
    }
    return address;
}

bool FreeLibrary(HMODULE module) {
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (module->handle) {
        dlclose(module->handle);
        delete module;
    }
    return true;
}

std::u16string_view module_message(HMODULE module, std::uint32_t message_id) {
    return module && module->native_status ? native_status_message(message_id)
                                           : std::u16string_view();
}

} // namespace winrt
