/*
 * Raises panics as exceptions, keeps a name per thread and writes the report.
 */
#include "panic.h"

#include <cstdio>

namespace shell {
namespace {

thread_local std::string thread_name;

} // namespace

void panic(std::string message, std::string location) {
    throw Panic(std::move(message), std::move(location));
}

// The view points into the thread's own string, so it must not be used after the name is set again
// or the thread ends.
std::string_view current_thread_name() {
    return thread_name.empty() ? std::string_view("<unnamed>") : std::string_view(thread_name);
}

void set_current_thread_name(std::string name) {
    thread_name = std::move(name);
}

void report_panic(std::string_view name, std::string_view location, std::string_view message) {
    // A string_view need not end in a null byte, so its length is passed as the precision.
    std::fprintf(stderr, "\nthread '%.*s' panicked at %.*s:\n%.*s\n", static_cast<int>(name.size()),
                 name.data(), static_cast<int>(location.size()), location.data(),
                 static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

std::string describe_exception(const std::exception_ptr& error) {
    try {
        // The pointer must not be null. The bad_alloc handler comes first because std::exception
        // would catch it too.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "memory allocation failed";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "a panic without a message";
    }
}

} // namespace shell
