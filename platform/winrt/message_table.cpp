/*
 * Turns an error code into English text and hands it out as a heap block that the caller owns.
 * FormatMessageW checks its arguments, asks the module's table first when told to, falls back to
 * the system table if the flags allow it, and copies the text it found into a new block. The
 * tables are constant, so lookups need no lock; failures are reported through the thread's last
 * error. Each block handed out goes back through LocalFree.
 */
#include "message_table.h"

#include "event.h"
#include "library.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace winrt {
namespace {

// The text is a view of a string literal, so it stays valid for the whole run and a lookup
// allocates nothing.
struct Message {
    std::uint32_t code;
    std::u16string_view text;
};

// Win32 errors are kept by their plain number; their HRESULT_FROM_WIN32 form finds the same text.
constexpr Message system_messages[] = {
    {0, u"The operation completed successfully.\r\n"},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file.\r\n"},
    {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, u"The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this "
                              u"command.\r\n"},
    {14, u"Not enough memory resources are available to complete this operation.\r\n"},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect.\r\n"},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found.\r\n"},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long.\r\n"},
    {ERROR_MR_MID_NOT_FOUND, u"The system cannot find message text for message number 0x%1 in "
                             u"the message file for %2.\r\n"},
    {ERROR_IO_DEVICE, u"The request could not be performed because of an I/O device error.\r\n"},
    {ERROR_CANCELLED, u"The operation was canceled by the user.\r\n"},
    {ERROR_CANT_RESOLVE_FILENAME, u"The name of the file cannot be resolved by the system.\r\n"},
    {155, u"Cannot create another thread.\r\n"},
    {1113, u"No mapping for the Unicode character exists in the target multi-byte code page.\r\n"},
    {static_cast<std::uint32_t>(E_NOTIMPL), u"Not implemented\r\n"},
    {static_cast<std::uint32_t>(E_NOINTERFACE), u"No such interface supported\r\n"},
    {static_cast<std::uint32_t>(E_POINTER), u"Invalid pointer\r\n"},
    {static_cast<std::uint32_t>(E_FAIL), u"Unspecified error\r\n"},
    {static_cast<std::uint32_t>(E_ILLEGAL_STATE_CHANGE), u"An illegal state change was "
                                                         u"requested.\r\n"},
    {static_cast<std::uint32_t>(E_ILLEGAL_METHOD_CALL), u"A method was called at an unexpected "
                                                        u"time.\r\n"},
    {static_cast<std::uint32_t>(E_ILLEGAL_DELEGATE_ASSIGNMENT), u"A delegate was assigned when "
                                                                u"not allowed.\r\n"},
    {static_cast<std::uint32_t>(REGDB_E_CLASSNOTREG), u"Class not registered\r\n"},
    {static_cast<std::uint32_t>(CO_E_NOTINITIALIZED), u"CoInitialize has not been called.\r\n"},
    {static_cast<std::uint32_t>(WINCODEC_ERR_COMPONENTNOTFOUND), u"The component cannot be "
                                                                 u"found.\r\n"},
    {static_cast<std::uint32_t>(WINCODEC_ERR_IMAGESIZEOUTOFRANGE), u"The bitmap size is outside "
                                                                   u"the valid range.\r\n"},
    {static_cast<std::uint32_t>(WINCODEC_ERR_BADIMAGE), u"The image is unrecognized.\r\n"},
};

// Scans the table from the top and returns the first match, or an empty view, which the caller
// takes as "no text". HRESULTs outside facility 7 are compared whole, so they must be stored in
// the table in full.
std::u16string_view find_system_message(std::uint32_t code) {
    // An HRESULT of facility 7 carries a Win32 error in its low 16 bits.
    if ((code & 0xFFFF0000u) == 0x80070000u) {
        // 0x8007000E becomes 14 and finds the same entry as a plain 14, while 0x80004005 fails the
        // test above and keeps all its bits.
        code &= 0xFFFFu;
    }
    for (const Message& m : system_messages) {
        if (m.code == code) {
            return m.text;
        }
    }
    return {};
}

} // namespace

std::uint32_t FormatMessageW(std::uint32_t flags, HMODULE module, std::uint32_t message_id,
                             std::uint32_t language_id, char16_t* buffer, std::uint32_t /*size*/,
                             void* /*arguments*/) {
    const std::uint32_t required = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS;
    // Both required bits must be set: flags 0x1300 pass, but 0x1100 lacks 0x200 and is refused. A
    // refusal here happens before the caller's pointer is written, so it keeps its old value; any
    // later failure leaves it null.
    if ((flags & required) != required || !buffer || language_id != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto** out = reinterpret_cast<char16_t**>(buffer);
    *out = nullptr;
    std::u16string_view text;
    if (flags & FORMAT_MESSAGE_FROM_HMODULE) {
        if (!module) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        text = module_message(module, message_id);
    }
    // The system table is asked only when the module gave nothing, so a module's own text wins
    // when both sources are requested.
    if (text.empty() && (flags & FORMAT_MESSAGE_FROM_SYSTEM)) {
        text = find_system_message(message_id);
    }
    if (text.empty()) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // The stored text has no terminator within its counted size, so one unit is added for it.
    // "Access is denied." with its line break is 19 units: the block takes 40 bytes and the
    // function returns 19. Insert marks such as %1 are copied as they stand.
    auto* block = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    std::memcpy(block, text.data(), text.size() * sizeof(char16_t));
    block[text.size()] = 0;
    *out = block;
    return static_cast<std::uint32_t>(text.size());
}

// Must release with free, since FormatMessageW allocates with malloc. A null block is accepted,
// and the result is null in every case.
void* LocalFree(void* block) {
    std::free(block);
    return nullptr;
}

} // namespace winrt
