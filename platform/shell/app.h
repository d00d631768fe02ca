// The application shell: builder, service registrations, build and event loop. The shell's
// window-system code lives in gtk/; nothing here needs its headers.
#pragma once

#include "acl.h"
#include "context.h"
#include "invoke.h"

#include "base/result.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class FsScope;

// What a failing build or run reports.
struct Error {
    std::string kind;
    std::string message;
};
// The error's debug form, e.g. Error { kind: "Runtime", message: "cannot open display" }.
std::string debug_form(const Error& error);

// What a service sees of the running application.
class AppHandle {
public:
    virtual ~AppHandle() = default;
    virtual const Context& context() const = 0;
    // The file-system service's runtime scope; the dialog service adds picked files to it.
    virtual FsScope& fs_scope() = 0;
    // Runs a function on the main thread (the thread that owns the window system).
    virtual void run_on_main(std::function<void()> work) = 0;
    // The window that a service's dialogs belong to, as the window system's own object (a
    // GtkWindow in the GTK shell), or null while no window is shown. It is opaque here so that a
    // service reaches the window without knowing the shell's own application type; call it on
    // the main thread only.
    virtual void* parent_window() const = 0;
};

// A service's handler: answers the named command of this service and returns true, or returns
// false when the service has no such command (the shell then rejects the call as not found).
using ServiceHandler = std::function<bool(AppHandle& app, std::string_view command, Invoke& call)>;

struct ServiceRegistration {
    std::string name;
    ServiceHandler handler;
    std::function<void(AppHandle&)> setup;
    // A script that runs in every page before the page's own scripts; may be empty.
    std::string init_script;
};

// One command of a service: answers the call through its reply channel.
using ServiceCommand = void (*)(AppHandle& app, Invoke& call);

// A registration whose handler answers the named commands and no others.
ServiceRegistration make_service(std::string name, std::string init_script,
                                 std::vector<std::pair<std::string, ServiceCommand>> commands);

struct Builder {
    std::vector<ServiceRegistration> services;
    CommandHandler command_handler;
};

Builder default_builder();
void add_service(Builder& builder, ServiceRegistration service);
void set_command_handler(Builder& builder, CommandHandler handler);

// The stock services the program registers.
ServiceRegistration fs_service();
ServiceRegistration dialog_service();
ServiceRegistration opener_service();

class App;
struct AppDeleter {
    void operator()(App* app) const;
};
using AppPtr = std::unique_ptr<App, AppDeleter>;

// Initialises the window system and prepares the configured windows.
base::Result<AppPtr, Error> build(Builder builder, Context context);
// Creates the windows and runs the event loop; ends the process with the loop's exit code.
[[noreturn]] void run(AppPtr app);

} // namespace shell
