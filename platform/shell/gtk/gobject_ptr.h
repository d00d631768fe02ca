// Ownership of GLib, GObject and WebKitGTK objects: one base::handle per type, with that type's
// own release and reference functions, so that no code of the shell frees or unrefs by hand.
#pragma once

#include "base/handle.h"

#include <glib-object.h>
#include <memory>
#include <webkit2/webkit2.h>

namespace shell::gtk {

// A GObject (widgets, streams, WebKit objects derived from GObject).
template <typename T> using GPtr = base::handle<T, g_object_unref, g_object_ref>;

// The boxed and reference-counted types of GLib and WebKitGTK, each with its own functions.
using BytesPtr = base::handle<GBytes, g_bytes_unref, g_bytes_ref>;
using HashTablePtr = base::handle<GHashTable, g_hash_table_unref, g_hash_table_ref>;
using UriPtr = base::handle<GUri, g_uri_unref, g_uri_ref>;
using ErrorPtr = base::handle<GError, g_error_free>;
using UserScriptPtr =
    base::handle<WebKitUserScript, webkit_user_script_unref, webkit_user_script_ref>;
using ApplicationInfoPtr =
    base::handle<WebKitApplicationInfo, webkit_application_info_unref, webkit_application_info_ref>;

// Lists: one whose elements belong to someone else (a copy of a widget's list), and one of file
// names that the list owns.
using ListPtr = base::handle<GList, g_list_free>;
inline void free_filename_list(GSList* list) {
    g_slist_free_full(list, g_free);
}
using FilenameListPtr = base::handle<GSList, free_filename_list>;

// Connects a signal handler whose data the connection owns: the data is deleted when the handler
// is disconnected, which is at the latest when the instance goes.
template <typename T>
gulong connect_owned(gpointer instance, const char* signal, GCallback callback,
                     std::unique_ptr<T> data) {
    return g_signal_connect_data(
        instance, signal, callback, data.release(),
        +[](gpointer owned, GClosure*) { std::default_delete<T>{}(static_cast<T*>(owned)); },
        G_CONNECT_DEFAULT);
}

} // namespace shell::gtk
