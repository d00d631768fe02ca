// Loading of class libraries by name, for activation of classes that the registry does not know.
#pragma once

#include "message_table.h"

#include <cstdint>
#include <string_view>

namespace winrt {

constexpr std::uint32_t LOAD_LIBRARY_SEARCH_DEFAULT_DIRS = 0x00001000;

// Loads a shared library by its bare name from the default search directories (the program's
// own folder, then the folder of the layer's own library, then the dynamic loader's path), or
// returns the system's own module for "ntdll.dll" (it carries the message table of native status
// codes). Null with the thread's last error ERROR_MOD_NOT_FOUND when there is no such library or
// the name contains a folder.
HMODULE LoadLibraryExW(const char16_t* name, void* reserved, std::uint32_t flags);
// The address of an exported function; null with ERROR_PROC_NOT_FOUND when it is not there.
void* GetProcAddress(HMODULE module, const char* name);
bool FreeLibrary(HMODULE module);

// The text of `message_id` in a module's own table; empty when it has none.
std::u16string_view module_message(HMODULE module, std::uint32_t message_id);

} // namespace winrt
