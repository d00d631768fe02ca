/*
 * Checks the texts that FormatMessageW gives for the layer's error codes, and the loading of
 * libraries by name. The message tests go through one helper that owns the allocated buffer and
 * returns a plain string, empty when no text is found. The library tests check both the returned
 * handle or address and the last error, which is cleared first so that an older value cannot pass
 * for the expected one.
 */
#include "winrt/event.h"
#include "winrt/library.h"
#include "winrt/message_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace winrt;

// With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer,
// hence the cast in the helper below. Ignoring inserts means that no argument list is needed.
constexpr std::uint32_t system_flags =
    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

std::u16string lookup(std::uint32_t flags, HMODULE module, std::uint32_t code) {
    char16_t* buffer = nullptr;
    const std::uint32_t n =
        FormatMessageW(flags, module, code, 0, reinterpret_cast<char16_t*>(&buffer), 0, nullptr);
    // When no text is found the pointer is still null and the length 0, so the literal stands in
    // for it. The copy must be made before the buffer is freed.
    std::u16string text(buffer ? buffer : u"", n);
    LocalFree(buffer);
    return text;
}

TEST(MessageTable, SystemTextsOfTheLayersCodes) {
    // A system code and its HRESULT form share one text: 0x80070002 carries code 2, which is
    // ERROR_FILE_NOT_FOUND.
    const struct {
        std::uint32_t code;
        std::u16string text;
    } cases[] = {
        {0, u"The operation completed successfully.\r\n"},
        {0x80070002, u"The system cannot find the file specified.\r\n"},
        {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
        {0x80070003, u"The system cannot find the path specified.\r\n"},
        {0x80070005, u"Access is denied.\r\n"},
        {0x8007000E, u"Not enough memory resources are available to complete this operation.\r\n"},
        {0x80070057, u"The parameter is incorrect.\r\n"},
        {0x80004003, u"Invalid pointer\r\n"},
        {0x80004002, u"No such interface supported\r\n"},
        {0x80004005, u"Unspecified error\r\n"},
        {0x800401F0, u"CoInitialize has not been called.\r\n"},
        {0x80040154, u"Class not registered\r\n"},
        {0x8000000E, u"A method was called at an unexpected time.\r\n"},
        {0x800704C7, u"The operation was canceled by the user.\r\n"},
        {0x88982F50, u"The component cannot be found.\r\n"},
        {0x88982F51, u"The bitmap size is outside the valid range.\r\n"},
        {0x88982F60, u"The image is unrecognized.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(lookup(system_flags, nullptr, c.code), c.text);
    }
}

TEST(MessageTable, UnknownCodeHasNoText) {
    SetLastError(0);
    EXPECT_EQ(lookup(system_flags, nullptr, 0x8FFF1234), u"");
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
}

TEST(MessageTable, NativeStatusTableIsReachedThroughItsModule) {
    HMODULE ntdll = LoadLibraryExW(u"NTDLL.DLL", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    ASSERT_NE(ntdll, nullptr) << "the system's own module is always there, in any letter case";
    EXPECT_EQ(lookup(system_flags | FORMAT_MESSAGE_FROM_HMODULE, ntdll, 0xC0000034), u"");
    EXPECT_TRUE(FreeLibrary(ntdll));
}

// The folder, not the file, rules out the full path to libc, as the bare name libc.so.6 loads
// below.
TEST(Library, MissingLibrariesAndNamesWithAFolderAreModuleNotFound) {
    for (const char16_t* name :
         {u"Windows.Storage.dll", u"/usr/lib/x86_64-linux-gnu/libc.so.6", u"./Windows.dll", u""}) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
    HMODULE libc = LoadLibraryExW(u"libc.so.6", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    ASSERT_NE(libc, nullptr) << "a bare name is found on the loader's path";
    // Finding strlen shows that the handle works, so the null for the second name means only that
    // libc has no such symbol.
    EXPECT_NE(GetProcAddress(libc, "strlen"), nullptr);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(libc, "DllGetActivationFactory"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(libc));
}

} // namespace
