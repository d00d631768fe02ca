// Another program's window from which a test drags one file onto the application's window, as
// a user drags a file out of a file manager. Usage: scribolt-drag-source URI. It offers the
// address as a URI list and as text, and reports on its output that a drag began and ended.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

enum Target : guint { uri_list, text };

const char* g_uri = nullptr;

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint,
                      gpointer) {
    if (info == uri_list) {
        const char* uris[] = {g_uri, nullptr};
        gtk_selection_data_set_uris(data, const_cast<char**>(uris));
    } else {
        gtk_selection_data_set_text(data, g_uri, -1);
    }
}

void report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: scribolt-drag-source URI\n");
        return 2;
    }
    g_uri = argv[1];

    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "scribolt-drag-source");
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
    gtk_window_move(GTK_WINDOW(window), 1600, 40);
    auto* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
    gtk_container_add(GTK_CONTAINER(window), box);

    GtkTargetEntry targets[] = {{const_cast<char*>("text/uri-list"), 0, uri_list},
                                {const_cast<char*>("text/plain"), 0, text}};
    gtk_drag_source_set(
        box, GDK_BUTTON1_MASK, targets, 2,
        static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), nullptr);
    g_signal_connect(box, "drag-begin",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) { report("begin"); }),
                     nullptr);
    g_signal_connect(box, "drag-end",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) { report("end"); }),
                     nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    report("ready");
    gtk_main();
    return 0;
}
