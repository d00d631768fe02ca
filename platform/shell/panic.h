// Fatal stops. A panic is raised as an exception that carries its message and the location to
// report; the thread that catches it writes the report and decides how the process ends.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace shell {

class Panic : public std::exception {
public:
    Panic(std::string message, std::string location)
        : message_(std::move(message)), location_(std::move(location)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& location() const { return location_; }

private:
    std::string message_;
    std::string location_;
};

[[noreturn]] void panic(std::string message, std::string location);

// The name of the calling thread as panic reports give it ("main" on the main thread).
std::string_view current_thread_name();
void set_current_thread_name(std::string name);

// Writes "thread '<name>' panicked at <location>:\n<message>\n" to the standard error stream.
void report_panic(std::string_view thread_name, std::string_view location,
                  std::string_view message);

// The text of an exception that is not a Panic, for the report.
std::string describe_exception(const std::exception_ptr& error);

} // namespace shell
