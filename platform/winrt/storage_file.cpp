#include "activation.h"
#include "error_info.h"
#include "storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

namespace winrt {
namespace {

constexpr std::u16string_view not_absolute = u"The path is not an absolute path.";
constexpr std::u16string_view is_folder = u"The path names a folder, not a file.";
constexpr std::u16string_view not_regular = u"The path names a device or a pipe, not a file.";

class FileStream final : public Implements<IRandomAccessStream, IAgileObject> {
public:
    FileStream(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~FileStream() override { ::close(fd_); }

    HRESULT get_Size(std::uint64_t* size) noexcept override {
        if (!size) {
            return report_error(E_POINTER);
        }
        *size = size_;
        return S_OK;
    }
    HRESULT get_Position(std::uint64_t* position) noexcept override {
        if (!position) {
            return report_error(E_POINTER);
        }
        std::lock_guard lock(mutex_);
        *position = position_;
        return S_OK;
    }
    HRESULT Seek(std::uint64_t position) noexcept override {
        std::lock_guard lock(mutex_);
        position_ = position;
        return S_OK;
    }
    HRESULT get_CanRead(bool* value) noexcept override {
        if (!value) {
            return report_error(E_POINTER);
        }
        *value = true;
        return S_OK;
    }
    HRESULT get_CanWrite(bool* value) noexcept override {
        if (!value) {
            return report_error(E_POINTER);
        }
        *value = false;
        return S_OK;
    }
    HRESULT Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* read) noexcept override {
        if (!read || (!buffer && count)) {
            return report_error(E_POINTER);
        }
        *read = 0;
        std::lock_guard lock(mutex_);
        while (*read < count) {
            const ssize_t n =
                ::pread(fd_, buffer + *read, count - *read, static_cast<off_t>(position_ + *read));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return report_error(file_error_from_errno(errno, true));
            }
            if (n == 0) {
                break;
            }
            *read += static_cast<std::uint32_t>(n);
        }
        position_ += *read;
        return S_OK;
    }

private:
    const int fd_;
    const std::uint64_t size_;
    std::mutex mutex_;
    std::uint64_t position_ = 0;
};

class StorageFile final : public Implements<IStorageFile, IAgileObject> {
public:
    explicit StorageFile(std::string path) : path_(std::move(path)) {}

    HRESULT OpenAsync(FileAccessMode mode,
                      IAsyncOperation<IRandomAccessStream>** operation) noexcept override {
        if (!operation) {
            return report_error(E_POINTER);
        }
        *operation = nullptr;
        if (mode != FileAccessMode::Read) {
            return report_error(E_INVALIDARG);
        }
        using Outcome = AsyncOutcome<IRandomAccessStream>;
        return start_operation<IRandomAccessStream>(
            [path = path_]() -> Outcome {
                int fd = -1;
                // Without O_NONBLOCK, opening a pipe that has no writer would block this worker
                // for ever; only regular files are read past the check below.
                do {
                    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
                } while (fd < 0 && errno == EINTR);
                if (fd < 0) {
                    return Outcome::failure(file_error_from_errno(errno, true));
                }
                struct stat st {};
                if (::fstat(fd, &st) != 0) {
                    const int error = errno;
                    ::close(fd);
                    return Outcome::failure(file_error_from_errno(error, true));
                }
                if (S_ISDIR(st.st_mode)) {
                    ::close(fd);
                    return Outcome::failure(E_INVALIDARG, std::u16string(is_folder));
                }
                // A pipe or a device has no end to read to (think of /dev/zero).
                if (!S_ISREG(st.st_mode)) {
                    ::close(fd);
                    return Outcome::failure(E_INVALIDARG, std::u16string(not_regular));
                }
                try {
                    return Outcome::success(
                        make_object<FileStream>(fd, static_cast<std::uint64_t>(st.st_size)));
                } catch (...) {
                    ::close(fd);
                    throw;
                }
            },
            operation);
    }

private:
    const std::string path_;
};

bool parent_folder_exists(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class StorageFileFactory final
    : public Implements<IActivationFactory, IStorageFileStatics, IAgileObject> {
public:
    HRESULT ActivateInstance(IUnknown** instance) noexcept override {
        if (instance) {
            *instance = nullptr;
        }
        return report_error(E_NOTIMPL);
    }

    HRESULT GetFileFromPathAsync(HSTRING path,
                                 IAsyncOperation<IStorageFile>** operation) noexcept override {
        if (!operation) {
            return report_error(E_POINTER);
        }
        *operation = nullptr;
        std::string utf8;
        try {
            std::uint32_t length = 0;
            const char16_t* units = WindowsGetStringRawBuffer(path, &length);
            // A name with an unpaired surrogate or a zero unit cannot name a POSIX file.
            if (!utf16_to_utf8_strict({units, length}, utf8) ||
                utf8.find('\0') != std::string::npos) {
                return report_error(E_INVALIDARG);
            }
        } catch (const std::bad_alloc&) {
            return report_error(E_OUTOFMEMORY);
        }
        using Outcome = AsyncOutcome<IStorageFile>;
        return start_operation<IStorageFile>(
            [path = std::move(utf8)]() -> Outcome {
                if (path.empty() || path.front() != '/') {
                    return Outcome::failure(E_INVALIDARG, std::u16string(not_absolute));
                }
                struct stat st {};
                if (::stat(path.c_str(), &st) != 0) {
                    const int error = errno;
                    return Outcome::failure(file_error_from_errno(
                        error, error == ENOENT && parent_folder_exists(path)));
                }
                if (S_ISDIR(st.st_mode)) {
                    return Outcome::failure(E_INVALIDARG, std::u16string(is_folder));
                }
                return Outcome::success(make_object<StorageFile>(path));
            },
            operation);
    }
};

} // namespace

HRESULT file_error_from_errno(int error, bool parent_exists) {
    switch (error) {
    case ENOENT:
        return HRESULT_FROM_WIN32(parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    case ENOTDIR:
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    case ENAMETOOLONG:
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    case ELOOP:
        return HRESULT_FROM_WIN32(ERROR_CANT_RESOLVE_FILENAME);
    case EMFILE:
    case ENFILE:
        return HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES);
    case ENOMEM:
        return E_OUTOFMEMORY;
    case EIO:
        return HRESULT_FROM_WIN32(ERROR_IO_DEVICE);
    default:
        return E_FAIL;
    }
}

com_ptr<IUnknown> make_storage_file_factory() {
    auto f = make_object<StorageFileFactory>();
    return com_ptr<IUnknown>::attach(static_cast<IActivationFactory*>(f.detach()));
}

} // namespace winrt
