// The yardstick of the start-up benchmark: the least a GTK 3 + WebKitGTK 4.1 program does to show
// the same page files as Scribolt. It opens one 800 x 600 window with a web view and serves the
// files of a page folder (the build's page-dist) under the same custom scheme, read from disk on
// each request, with a content type chosen by the file's extension.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string page_folder;

const char* content_type(const std::string& path) {
    static const struct {
        const char* extension;
        const char* type;
    } types[] = {
        {".html", "text/html"},        {".js", "text/javascript"}, {".css", "text/css"},
        {".json", "application/json"}, {".svg", "image/svg+xml"},  {".png", "image/png"},
    };
    for (const auto& t : types) {
        const std::size_t n = std::strlen(t.extension);
        if (path.size() >= n && path.compare(path.size() - n, n, t.extension) == 0) {
            return t.type;
        }
    }
    return "application/octet-stream";
}

void serve_file(WebKitURISchemeRequest* request, gpointer) {
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/") {
        path = "/index.html";
    }
    gchar* contents = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (path.find("..") != std::string::npos ||
        !g_file_get_contents((page_folder + path).c_str(), &contents, &size, &error)) {
        if (!error) {
            error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path.c_str());
        }
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(contents, size, g_free);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_content_type(response, content_type(path));
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PAGE_FOLDER\n", argv[0]);
        return 2;
    }
    page_folder = argv[1];
    gtk_init(&argc, &argv);

    WebKitWebContext* context = webkit_web_context_new();
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), "scribolt");
    webkit_web_context_register_uri_scheme(context, "scribolt", serve_file, nullptr, nullptr);
    GtkWidget* view = webkit_web_view_new_with_context(context);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Scribolt");
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "scribolt://localhost/");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
