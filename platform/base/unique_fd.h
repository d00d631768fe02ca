// Ownership of a POSIX file descriptor: closed exactly once, when its owner goes, on every path
// out of the code that opened it.
#pragma once

#include <unistd.h>

#include <utility>

namespace base {

class unique_fd {
public:
    unique_fd() = default;
    // Takes over `fd`, which may be negative (no descriptor), as a failed open returns it.
    explicit unique_fd(int fd) noexcept : fd_(fd) {}
    unique_fd(unique_fd&& other) noexcept : fd_(other.release()) {}
    unique_fd& operator=(unique_fd&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;
    ~unique_fd() { reset(); }

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(fd_, -1); }
    // Closes the descriptor held, if any, and takes over `fd`. A close that fails is not
    // retried: on Linux the descriptor is released even then, and retrying could close one
    // that another thread has just opened.
    void reset(int fd = -1) noexcept {
        if (const int old = std::exchange(fd_, fd); old >= 0) {
            ::close(old);
        }
    }

private:
    int fd_ = -1;
};

} // namespace base
