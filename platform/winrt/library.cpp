#include "library.h"

#include "event.h"
#include "hstring.h"

#include <dlfcn.h>
#include <unistd.h>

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

// The folder of the running program, or "" when it cannot be found.
std::string program_folder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return {};
    }
    const std::string exe(path, static_cast<std::size_t>(n));
    const auto slash = exe.find_last_of('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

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
    // Only bare names are taken, and they are looked up in the default directories: the
    // program's own folder first, then the dynamic loader's search path. The working directory
    // is never searched.
    const std::string utf8 = utf16_to_utf8(wide);
    if (utf8.empty() || utf8.find('/') != std::string::npos) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* handle = nullptr;
    if (const std::string own = program_folder(); !own.empty()) {
        const std::string beside = own + "/" + utf8;
        if (::access(beside.c_str(), F_OK) == 0) {
            handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
    }
    if (!handle) {
        handle = dlopen(utf8.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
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
