// Building and running the application on GTK 3 and WebKitGTK: the window of the configuration,
// its web view showing the application's own address, and the event loop.
#include "app_impl.h"

#include "../asset_resolver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace shell {

void AppDeleter::operator()(App* app) const {
    std::default_delete<App>{}(app);
}

void App::run_on_main(std::function<void()> work) {
    using Work = std::function<void()>;
    auto queued = std::make_unique<Work>(std::move(work));
    // Always queued on the main loop, whichever thread asks: invoking at once would run the
    // work on the calling thread when no loop owns the main context. The loop owns the work
    // from here on and destroys it once it has run.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<Work*>(data))();
            return G_SOURCE_REMOVE;
        },
        queued.release(),
        [](gpointer data) { std::default_delete<Work>{}(static_cast<Work*>(data)); });
}

// Trims and completes the web view's context menu (context_menu.cpp).
void install_context_menu(WebKitWebView* view);

namespace {

// WebKitWebDriver starts the program with this variable set; the web view then runs in its
// automation mode so that tests can drive the real window.
bool automation_requested() {
    return std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
}

void serve_asset(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto& app = *static_cast<const App*>(user_data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto asset = resolve_asset(*app.context().assets, path ? path : "/");
    if (!asset) {
        const auto error = gtk::ErrorPtr::adopt(g_error_new(
            G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %s", asset.error().path.c_str()));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    const auto size = static_cast<gssize>(asset->bytes.size());
    const auto bytes = gtk::BytesPtr::adopt(g_bytes_new(asset->bytes.data(), asset->bytes.size()));
    auto stream = gtk::GPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = gtk::GPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_content_type(response.get(), asset->mime_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

std::string window_address(const WindowConfig& window) {
    if (const auto* external = std::get_if<Url>(&window.url)) {
        return to_string(*external);
    }
    const auto path = std::get<AppUrl>(window.url).path.generic_string();
    // The entry document is the root address itself.
    if (path == "index.html") {
        return std::string(kAppOrigin) + "/";
    }
    return std::string(kAppOrigin) + "/" + path;
}

void set_icon(GtkWindow* window, const Icon& icon) {
    if (icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) {
        return;
    }
    auto pixbuf = gtk::GPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
        icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr));
    gtk_window_set_icon(window, pixbuf.get());
}

void add_user_script(WebKitUserContentManager* manager, const std::string& source) {
    if (source.empty()) {
        return;
    }
    // Only pages of the application's own address get the bridge and the service scripts.
    static const char* const allow[] = {"scribolt://*/*", nullptr};
    const auto script = gtk::UserScriptPtr::adopt(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* app = static_cast<App*>(data);
    const auto info = gtk::ApplicationInfoPtr::adopt(webkit_application_info_new());
    const auto& package = app->context().package_info;
    webkit_application_info_set_name(info.get(), package.name.c_str());
    webkit_application_info_set_version(info.get(), static_cast<guint64>(package.version.major),
                                        static_cast<guint64>(package.version.minor),
                                        static_cast<guint64>(package.version.patch));
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer user) -> WebKitWebView* {
                         return static_cast<App*>(user)->web_view;
                     }),
                     app);
}

void create_window(App& app, const WindowConfig& config) {
    const bool automation = automation_requested();
    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context.get(), "user-content-manager",
        app.content_manager.get(), "is-controlled-by-automation", automation, nullptr));
    auto* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_javascript(settings, !config.javascript_disabled);
    webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
    install_context_menu(view);

    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(config.width),
                                static_cast<int>(config.height));
    gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), config.decorations);
    gtk_window_set_deletable(GTK_WINDOW(window), config.closable);
    gtk_window_set_keep_above(GTK_WINDOW(window), config.always_on_top);
    gtk_window_set_keep_below(GTK_WINDOW(window), config.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), config.skip_taskbar);
    gtk_window_set_accept_focus(GTK_WINDOW(window), config.focusable);
    if (config.center) {
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    }
    if (config.x && config.y) {
        gtk_window_move(GTK_WINDOW(window), static_cast<int>(*config.x),
                        static_cast<int>(*config.y));
    }
    if (const auto& icon = app.context().default_window_icon) {
        set_icon(GTK_WINDOW(window), *icon);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    keep_on_app_page(view);
    // The view owns its copy of the label and frees it with itself.
    g_object_set_data_full(G_OBJECT(view), "shell-label", g_strdup(config.label.c_str()), g_free);

    app.window = window;
    app.web_view = view;

    // Closing the last window ends the event loop, and with it the process.
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer user) {
                         auto* self = static_cast<App*>(user);
                         self->window = nullptr;
                         self->web_view = nullptr;
                         gtk_main_quit();
                     }),
                     &app);
    // A page (or the automation session) asking to close the view closes its window.
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer user) {
                         if (auto* w = static_cast<App*>(user)->window) {
                             gtk_widget_destroy(w);
                         }
                     }),
                     &app);

    webkit_web_view_load_uri(view, window_address(config).c_str());
    if (config.visible) {
        gtk_widget_show_all(window);
        if (config.maximized) {
            gtk_window_maximize(GTK_WINDOW(window));
        }
        if (config.fullscreen) {
            gtk_window_fullscreen(GTK_WINDOW(window));
        }
        if (config.focus) {
            gtk_window_present(GTK_WINDOW(window));
        }
    }
    gtk_widget_grab_focus(GTK_WIDGET(view));
}

} // namespace

std::string debug_form(const Error& error) {
    return "Error { kind: \"" + error.kind + "\", message: \"" + error.message + "\" }";
}

Builder default_builder() {
    return {};
}

void add_service(Builder& builder, ServiceRegistration service) {
    builder.services.push_back(std::move(service));
}

void set_command_handler(Builder& builder, CommandHandler handler) {
    builder.command_handler = std::move(handler);
}

base::Result<AppPtr, Error> build(Builder builder, Context context) {
    if (!context.assets) {
        return std::unexpected(Error{"Setup", "the application context holds no assets"});
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        return std::unexpected(Error{"Runtime", "cannot open the display"});
    }
    AppPtr app(std::make_unique<App>(std::move(builder), std::move(context)).release());
    app->context().assets->setup();
    for (const auto& service : app->services()) {
        if (service.setup) {
            service.setup(*app);
        }
    }

    // A web context of the application's own, so the schemes below are registered before
    // anything loads.
    app->web_context = gtk::GPtr<WebKitWebContext>::adopt(webkit_web_context_new());
    auto* security = webkit_web_context_get_security_manager(app->web_context.get());
    for (const char* scheme : {kAppScheme, kIpcScheme}) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    webkit_web_context_register_uri_scheme(app->web_context.get(), kAppScheme, serve_asset,
                                           app.get(), nullptr);
    register_ipc_scheme(*app, app->web_context.get());
    if (automation_requested()) {
        webkit_web_context_set_automation_allowed(app->web_context.get(), TRUE);
        g_signal_connect(app->web_context.get(), "automation-started",
                         G_CALLBACK(on_automation_started), app.get());
    }

    app->content_manager =
        gtk::GPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    add_user_script(app->content_manager.get(), bridge_script());
    for (const auto& service : app->services()) {
        add_user_script(app->content_manager.get(), service.init_script);
    }
    return app;
}

void run(AppPtr app) {
    for (const auto& window : app->context().config.app.windows) {
        if (window.create) {
            create_window(*app, window);
            break; // the shell keeps one window and its view
        }
    }
    gtk_main();
    // The event loop ended normally, and with it the process. Tasks may still be running on the
    // workers (a recognition the user did not wait for), so nothing is torn down under them:
    // no destructors of statics, no release of the application.
    std::fflush(nullptr);
    (void)app.release();
    std::_Exit(0);
}

} // namespace shell
