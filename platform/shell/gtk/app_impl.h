// The running application behind shell::AppPtr: the context, the services and the GTK and
// WebKitGTK objects of the window. Members are declared in the order they are made, so they are
// released in the reverse order.
#pragma once

#include "../app.h"
#include "../fs_scope.h"
#include "gobject_ptr.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace shell {

// The application's own address: pages served from the embedded files, and the bridge.
inline constexpr const char* kAppScheme = "scribolt";
inline constexpr const char* kAppOrigin = "scribolt://localhost";
inline constexpr const char* kIpcScheme = "scribolt-ipc";

class App final : public AppHandle {
public:
    App(Builder builder, Context context)
        : context_(std::move(context)), services_(std::move(builder.services)),
          command_handler_(std::move(builder.command_handler)) {}

    const Context& context() const override { return context_; }
    void run_on_main(std::function<void()> work) override;
    FsScope& fs_scope() override { return fs_scope_; }
    void* parent_window() const override { return window; }

    const std::vector<ServiceRegistration>& services() const { return services_; }
    const CommandHandler& command_handler() const { return command_handler_; }

    // Window-system objects, made by create_windows() on the main thread.
    gtk::GPtr<WebKitWebContext> web_context;
    gtk::GPtr<WebKitUserContentManager> content_manager;
    GtkWidget* window = nullptr; // owned by GTK once shown; destroyed when closed
    WebKitWebView* web_view = nullptr;

private:
    Context context_;
    std::vector<ServiceRegistration> services_;
    CommandHandler command_handler_;
    FsScope fs_scope_;
};

// The bridge: the page script that defines __MIREL_INTERNALS__, and the handler of its requests.
std::string bridge_script();
void register_ipc_scheme(App& app, WebKitWebContext* context);

// Holds the view to the application's own page: navigation, new windows, dropped files.
void keep_on_app_page(WebKitWebView* view);

} // namespace shell
