// Start-up: from the program's entry to the event loop.
#pragma once

#include "shell/app.h"
#include "shell/context.h"

#include "base/result.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace scribolt {

// A thread of the platform's own, made with an explicit stack size.
class NativeThread {
public:
    struct Error {
        int code = 0; // errno value
    };
    using Body = std::function<void()>;

    static base::Result<NativeThread, Error> spawn(std::string name, std::size_t stack_size,
                                                   Body body);
    NativeThread(NativeThread&&) noexcept;
    NativeThread& operator=(NativeThread&&) = delete;
    ~NativeThread();
    void join();

private:
    struct State;
    explicit NativeThread(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The debug form of a thread error, e.g. Os { code: 11, message: "Resource temporarily unavailable"
// }.
std::string debug_form(const NativeThread::Error& error);

// The steps of start-up that tests replace to reach the fatal stops.
struct StartupSteps {
    std::function<shell::Context(std::unique_ptr<shell::Assets>)> build_context;
    std::function<base::Result<NativeThread, NativeThread::Error>(std::string, std::size_t,
                                                                  NativeThread::Body)>
        spawn_thread;
    std::function<base::Result<shell::AppPtr, shell::Error>(shell::Builder, shell::Context)> build;
    std::function<void(shell::AppPtr)> run_app;
    std::function<std::unique_ptr<shell::Assets>()> assets;
};

// The steps the program itself takes.
StartupSteps default_startup_steps();

inline constexpr const char* kContextThreadName = "generated mirel context creation";
inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Assembles the shell, has the context built on its own thread and runs the application. Never
// returns: the event loop ends the process, and a failure before it is a fatal stop (exit 101).
[[noreturn]] void run();
[[noreturn]] void run_with(const StartupSteps& steps);

int program_main();

} // namespace scribolt
