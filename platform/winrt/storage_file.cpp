#include "activation.h"
#include "error_info.h"
#include "hresult.h"
#include "storage.h"

#include "base/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace winrt {
namespace {

constexpr std::u16string_view not_absolute = u"The path is not an absolute path.";
constexpr std::u16string_view is_folder = u"The path names a folder, not a file.";
constexpr std::u16string_view not_regular = u"The path names a device or a pipe, not a file.";
constexpr std::u16string_view not_representable =
    u"The file's name is not valid UTF-8, so it cannot be represented in the path given.";
constexpr std::uint32_t ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr std::string_view replacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

class FileStream final : public Implements<IRandomAccessStream, IAgileObject> {
public:
    FileStream(base::unique_fd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}

    HRESULT get_Size(std::uint64_t* size) noexcept override {
        RETURN_IF_NULL_POINTER(size);
        *size = size_;
        return S_OK;
    }
    HRESULT get_Position(std::uint64_t* position) noexcept override {
        RETURN_IF_NULL_POINTER(position);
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
        RETURN_IF_NULL_POINTER(value);
        *value = true;
        return S_OK;
    }
    HRESULT get_CanWrite(bool* value) noexcept override {
        RETURN_IF_NULL_POINTER(value);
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
            const ssize_t n = ::pread(fd_.get(), buffer + *read, count - *read,
                                      static_cast<off_t>(position_ + *read));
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
    const base::unique_fd fd_;
    const std::uint64_t size_;
    std::mutex mutex_;
    std::uint64_t position_ = 0;
};

class StorageFile final : public Implements<IStorageFile, IAgileObject> {
public:
    explicit StorageFile(std::string path) : path_(std::move(path)) {}

    HRESULT OpenAsync(FileAccessMode mode,
                      IAsyncOperation<IRandomAccessStream>** operation) noexcept override {
        RETURN_IF_NULL_POINTER(operation);
        *operation = nullptr;
        if (mode != FileAccessMode::Read) {
            return report_error(E_INVALIDARG);
        }
        // The work gets its own copy of the path, made here: a copy that fails for want of
        // memory must end as E_OUTOFMEMORY, not escape this method.
        return catch_hresult([&] {
            using Outcome = AsyncOutcome<IRandomAccessStream>;
            return start_operation<IRandomAccessStream>(
                [path = path_]() -> Outcome {
                    base::unique_fd fd;
                    // Without O_NONBLOCK, opening a pipe that has no writer would block this worker
                    // for ever; only regular files are read past the check below.
                    do {
                        fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
                    } while (!fd && errno == EINTR);
                    if (!fd) {
                        return Outcome::failure(file_error_from_errno(errno, true));
                    }
                    struct stat st {};
                    if (::fstat(fd.get(), &st) != 0) {
                        return Outcome::failure(file_error_from_errno(errno, true));
                    }
                    if (S_ISDIR(st.st_mode)) {
                        return Outcome::failure(E_INVALIDARG, std::u16string(is_folder));
                    }
                    // A pipe or a device has no end to read to (think of /dev/zero).
                    if (!S_ISREG(st.st_mode)) {
                        return Outcome::failure(E_INVALIDARG, std::u16string(not_regular));
                    }
                    return Outcome::success(make_object<FileStream>(
                        std::move(fd), static_cast<std::uint64_t>(st.st_size)));
                },
                operation);
        });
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

// The length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
std::size_t utf8_sequence(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = b(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (s.size() < length || b(1) < low || b(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (b(i) < 0x80 || b(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// The name as a text with each run of invalid bytes, and each run of U+FFFD, made one U+FFFD:
// the form in which a name that is not valid UTF-8 can be compared with the path that was
// made of it, whichever way the invalid bytes were replaced on the way. `valid` tells whether
// the name was valid UTF-8.
std::string folded(std::string_view name, bool& valid) {
    std::string out;
    valid = true;
    bool in_run = false;
    while (!name.empty()) {
        const std::size_t n = utf8_sequence(name);
        const bool replaced = n == 0 || name.substr(0, n) == replacement;
        valid = valid && n != 0;
        if (replaced) {
            if (!in_run) {
                out += replacement;
            }
            in_run = true;
            name.remove_prefix(n == 0 ? 1 : n);
            continue;
        }
        in_run = false;
        out += name.substr(0, n);
        name.remove_prefix(n);
    }
    return out;
}

// Whether a path that was not found stands for a file whose name is not valid UTF-8: its
// first missing component holds U+FFFD, and its folder holds an entry, not valid UTF-8, that
// reads as that component once the invalid bytes are replaced.
bool names_unrepresentable_file(const std::string& path) {
    if (path.find(replacement) == std::string::npos) {
        return false;
    }
    std::size_t start = 1;
    for (;;) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string prefix = path.substr(0, end);
        struct stat st {};
        if (::stat(prefix.c_str(), &st) != 0) {
            const std::string_view component(path.data() + start, end - start);
            if (component.find(replacement) == std::string_view::npos) {
                return false;
            }
            bool ignored = true;
            const std::string wanted = folded(component, ignored);
            const std::string folder = start == 1 ? "/" : path.substr(0, start - 1);
            std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
            if (!dir) {
                return false;
            }
            while (const dirent* entry = ::readdir(dir.get())) {
                bool valid = true;
                if (folded(entry->d_name, valid) == wanted && !valid) {
                    return true;
                }
            }
            return false;
        }
        if (end >= path.size()) {
            return false;
        }
        start = end + 1;
    }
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
        RETURN_IF_NULL_POINTER(operation);
        *operation = nullptr;
        return catch_hresult([&]() -> HRESULT {
            std::string utf8;
            std::uint32_t length = 0;
            const char16_t* units = WindowsGetStringRawBuffer(path, &length);
            // A name with an unpaired surrogate or a zero unit cannot name a POSIX file.
            if (!utf16_to_utf8_strict({units, length}, utf8) ||
                utf8.find('\0') != std::string::npos) {
                return report_error(E_INVALIDARG);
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
                        // The path was made from a name that is not valid UTF-8, with its invalid
                        // bytes replaced: the file exists, but no text can name it.
                        if (error == ENOENT && names_unrepresentable_file(path)) {
                            return Outcome::failure(
                                HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION),
                                std::u16string(not_representable));
                        }
                        return Outcome::failure(file_error_from_errno(
                            error, error == ENOENT && parent_folder_exists(path)));
                    }
                    if (S_ISDIR(st.st_mode)) {
                        return Outcome::failure(E_INVALIDARG, std::u16string(is_folder));
                    }
                    return Outcome::success(make_object<StorageFile>(path));
                },
                operation);
        });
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
