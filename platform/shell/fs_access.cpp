#include "fs_access.h"

#include "fs_scope.h"

#include "base/unique_fd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {
namespace {

// The path the system gives for an open descriptor: the file it is open on, with every link
// already followed. Empty when it cannot say (no /proc, or the file was removed meanwhile).
std::string own_path(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::array<char, 4096> buffer{};
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size() || buffer[0] != '/') {
        return {};
    }
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    if (path.ends_with(" (deleted)")) {
        return {};
    }
    return path;
}

// Reads to the end in large blocks into one buffer, refusing as soon as the content grows
// past the bound (a file that is still being written may outgrow its size from fstat).
base::Result<Bytes, bool> read_all(int fd, std::size_t expected_size) {
    constexpr std::size_t block = std::size_t{1} << 20;
    Bytes bytes;
    bytes.resize(std::min(expected_size, kMaxReadFileSize) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (bytes.size() > kMaxReadFileSize) {
                return std::unexpected(true);
            }
            bytes.resize(std::min(bytes.size() + block, kMaxReadFileSize + 1));
        }
        const std::size_t want = std::min(block, bytes.size() - used);
        const ssize_t n = ::read(fd, bytes.data() + used, want);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(false);
        }
        if (n == 0) {
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    if (used > kMaxReadFileSize) {
        return std::unexpected(true);
    }
    bytes.resize(used);
    return bytes;
}

// The scopes that decide a call's paths besides the runtime scope: the command scopes of the
// entries that let it through, and the service's global scope.
struct CallScopes {
    CallScopes(AppHandle& app, const Invoke& call)
        : command(acl::command_scopes(app.context().acl,
                                      call.acl ? std::span<const acl::ResolvedCommand>(*call.acl)
                                               : std::span<const acl::ResolvedCommand>())),
          global(acl::global_scope(app.context().acl, "fs")) {}

    std::vector<const acl::ScopeRecord*> command;
    const acl::ScopeRecord* global;
};

} // namespace

base::Result<std::filesystem::path, std::string> check_fs_path(AppHandle& app, const Invoke& call,
                                                               std::string_view path) {
    const CallScopes scopes(app, call);
    return admits(app.fs_scope(), scopes.command, scopes.global, path);
}

base::Result<Bytes, std::string> read_scoped_file(AppHandle& app, const Invoke& call,
                                                  std::string_view path) {
    const std::string given(path);
    const CallScopes scopes(app, call);
    const auto resolved = TRY(admits(app.fs_scope(), scopes.command, scopes.global, path));
    // O_NONBLOCK: opening a pipe that has no writer returns at once instead of waiting for one;
    // a regular file reads the same with it.
    const base::unique_fd fd(
        ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) {
        // A socket cannot be opened at all; the system says so with ENXIO.
        return std::unexpected(
            (errno == ENXIO ? "not a regular file: " : "failed to open file at path: ") + given);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return std::unexpected("failed to read file at path: " + given);
    }
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected("not a regular file: " + given);
    }
    // From here on only the opened file counts: the name may lead elsewhere by now.
    const OpenedFile opened{
        {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
        own_path(fd.get())};
    if (!admits_opened(app.fs_scope(), scopes.command, scopes.global, opened)) {
        return std::unexpected("forbidden path: " + given);
    }
    const std::string too_large = "file too large to read (over 256 MiB): " + given;
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > kMaxReadFileSize) {
        return std::unexpected(too_large);
    }
    auto bytes = read_all(fd.get(), static_cast<std::size_t>(info.st_size));
    if (!bytes) {
        return std::unexpected(bytes.error() ? too_large : "failed to read file at path: " + given);
    }
    return std::move(*bytes);
}

} // namespace shell
