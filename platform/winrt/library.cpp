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

std::string folder_of(const std::string& file) {
    const auto slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// The folder of the running program, or "" when it cannot be found.
std::string program_folder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return {};
    }
    return folder_of(std::string(path, static_cast<std::size_t>(n)));
}

// The folder of this layer's own shared library, where the layer's class libraries are built
// and installed beside it; "" when it cannot be found.
std::string layer_folder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&program_folder), &info) || !info.dli_fname) {
        return {};
    }
    return folder_of(info.dli_fname);
}

// Opens `name` in `folder` if the file is there.
void* open_in(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return nullptr;
    }
    const std::string path = folder + "/" + name;
    return ::access(path.c_str(), F_OK) == 0 ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)
                                             : nullptr;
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
    // program's own folder first, then the folder of this layer's library (the layer's own
    // classes live there, as a system's classes live in its system folder), then the dynamic
    // loader's search path. The working directory is never searched.
    const std::string utf8 = utf16_to_utf8(wide);
    if (utf8.empty() || utf8.find('/') != std::string::npos) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* handle = open_in(program_folder(), utf8);
    if (!handle) {
        handle = open_in(layer_folder(), utf8);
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
