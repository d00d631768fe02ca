/*
 * Brings the program up to its event loop. The main thread assembles a builder, has the context
 * built on a separate thread with a fixed stack size, joins that thread, then passes both to the
 * build step and the resulting application to the run step. The two threads share locals of
 * `run_with` by reference, handed over only at spawn and join. A failed spawn, context or build
 * ends the process with status 101.
 */
#include "run.h"

#include "assets/embedded_assets.h"
#include "context/application_context.h"
#include "context/failure_location.h"
#include "router.h"
#include "shell/panic.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace scribolt {

// Kept on the heap so that its address holds while the NativeThread is moved: the running thread
// reaches `body` through a raw pointer to it.
struct NativeThread::State {
    pthread_t thread{};
    Body body;
    bool joined = false;
};

NativeThread::NativeThread(std::unique_ptr<State> state) : state_(std::move(state)) {}
NativeThread::NativeThread(NativeThread&&) noexcept = default;

// Joins first, because releasing `state_` would destroy the body the thread may still be running.
// A moved-from object has a null `state_` and does nothing.
NativeThread::~NativeThread() {
    if (state_ && !state_->joined) {
        join();
    }
}

void NativeThread::join() {
    if (state_ && !state_->joined) {
        pthread_join(state_->thread, nullptr);
        state_->joined = true;
    }
}

base::Result<NativeThread, NativeThread::Error>
NativeThread::spawn(std::string name, std::size_t stack_size, Body body) {
    auto state = std::make_unique<State>();
    state->body = [name = std::move(name), body = std::move(body)] {
        // The platform keeps only 15 bytes of a thread's name; panic reports use the whole name.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        shell::set_current_thread_name(name);
        body();
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // The pthread calls return the error number instead of setting errno. A stack size the
    // platform rejects skips the creation and is reported through the same path.
    int error = pthread_attr_setstacksize(&attributes, stack_size);
    if (error == 0) {
        error = pthread_create(
            &state->thread, &attributes,
            [](void* data) -> void* {
                static_cast<State*>(data)->body();
                return nullptr;
            },
            state.get());
    }
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        return std::unexpected(Error{error});
    }
    return NativeThread(std::move(state));
}

std::string debug_form(const NativeThread::Error& error) {
    return "Os { code: " + std::to_string(error.code) + ", message: \"" +
           std::strerror(error.code) + "\" }";
}

StartupSteps default_startup_steps() {
    return {
        .build_context = build_context,
        .spawn_thread = NativeThread::spawn,
        .build = shell::build,
        .run_app = shell::run,
        .assets = embedded_asset_set,
    };
}

namespace {

[[noreturn]] void fatal_on_main(const std::string& message, const char* location) {
    shell::report_panic("main", location, message);
    std::exit(101);
}

} // namespace

void run_with(const StartupSteps& steps) {
    auto builder = shell::default_builder();
    shell::add_service(builder, shell::fs_service());
    shell::add_service(builder, shell::dialog_service());
    shell::add_service(builder, shell::opener_service());
    shell::set_command_handler(builder, command_router);

    // The context is built on a thread of its own with an explicit stack, so no setting of the
    // default stack size applies to it.
    std::optional<shell::Context> context;
    bool panicked = false;
    // The thread moves the asset set out of this frame, which outlives it: the thread is joined
    // below.
    auto assets = steps.assets();
    // The captures are references because NativeThread::Body is a std::function, which needs a
    // copyable callable, and the unique_ptr in `assets` cannot be copied.
    auto thread = steps.spawn_thread(
        kContextThreadName, kContextThreadStack, [&context, &panicked, &steps, &assets] {
            // An exception leaving the thread's start routine would end in std::terminate, so it
            // is reported here and passed on as a flag.
            try {
                context = steps.build_context(std::move(assets));
            } catch (const shell::Panic& p) {
                shell::report_panic(shell::current_thread_name(), p.location(), p.what());
                panicked = true;
            } catch (...) {
                shell::report_panic(shell::current_thread_name(), kContextCreationLocation,
                                    shell::describe_exception(std::current_exception()));
                panicked = true;
            }
        });
    if (!thread) {
        fatal_on_main("unable to create thread with 8MiB stack: " + debug_form(thread.error()),
                      kContextCreationLocation);
    }
    // The join also makes the thread's writes to `context` and `panicked` visible here, so neither
    // needs a lock or an atomic.
    thread->join();
    if (panicked || !context) {
        std::fputs("the generated Mirel `Context` panicked during creation\n", stderr);
        // std::_Exit runs no exit handlers and need not flush streams, hence the explicit flush.
        std::fflush(stderr);
        std::_Exit(101);
    }

    auto app = steps.build(std::move(builder), std::move(*context));
    if (!app) {
        fatal_on_main("error while running mirel application: " + shell::debug_form(app.error()),
                      kApplicationRunLocation);
    }
    steps.run_app(std::move(*app));
    // The event loop ends the process; a run step that returns is treated as a clean quit.
    std::exit(0);
}

void run() {
    run_with(default_startup_steps());
}

// Needs no return statement because `run` is [[noreturn]].
int program_main() {
    shell::set_current_thread_name("main");
    run();
}

} // namespace scribolt
