// Files and streams: StorageFile over POSIX files, opened read-only as a random-access stream.
#pragma once

#include "async.h"
#include "com.h"
#include "hstring.h"

#include <cstdint>

namespace winrt {

enum class FileAccessMode : std::int32_t { Read = 0, ReadWrite = 1 };

struct IRandomAccessStream : IUnknown {
    static constexpr GUID iid{
        0x905A0FE1, 0xBC53, 0x11DF, {0x8C, 0x49, 0x00, 0x1E, 0x4F, 0xC6, 0x86, 0xDA}};
    virtual HRESULT get_Size(std::uint64_t* size) noexcept = 0;
    virtual HRESULT get_Position(std::uint64_t* position) noexcept = 0;
    virtual HRESULT Seek(std::uint64_t position) noexcept = 0;
    virtual HRESULT get_CanRead(bool* value) noexcept = 0;
    virtual HRESULT get_CanWrite(bool* value) noexcept = 0;
    // Reads up to `count` bytes at the current position and moves past them; fewer bytes (or
    // none) are read at the end of the stream.
    virtual HRESULT Read(std::uint8_t* buffer, std::uint32_t count,
                         std::uint32_t* read) noexcept = 0;
};

struct IStorageFile : IUnknown {
    static constexpr GUID iid{
        0xFA3F6186, 0x4214, 0x428C, {0xA6, 0x4C, 0x14, 0xC9, 0xAC, 0x73, 0x15, 0xEA}};
    // Only FileAccessMode::Read is offered; the stream cannot write.
    virtual HRESULT OpenAsync(FileAccessMode mode,
                              IAsyncOperation<IRandomAccessStream>** operation) noexcept = 0;
};

struct IStorageFileStatics : IUnknown {
    static constexpr GUID iid{
        0x5984C710, 0xDAF2, 0x43C8, {0x8B, 0xB4, 0xA4, 0xD3, 0xEA, 0xCF, 0xD0, 0x3F}};
    // Finds an existing file by its absolute path.
    virtual HRESULT GetFileFromPathAsync(HSTRING path,
                                         IAsyncOperation<IStorageFile>** operation) noexcept = 0;
};

// The error for a failed file-system call: errno mapped to the system's file error codes.
// `parent_exists` tells a missing file (its folder exists) from a missing folder.
HRESULT file_error_from_errno(int error, bool parent_exists);

// The factory of Windows.Storage.StorageFile.
com_ptr<IUnknown> make_storage_file_factory();

} // namespace winrt
