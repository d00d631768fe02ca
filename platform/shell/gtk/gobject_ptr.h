// Ownership of GLib, GObject and WebKitGTK objects: one base::handle per type, with that type's
// own release and reference functions, so that no code of the shell frees or unrefs by hand.
#pragma once

#include "base/handle.h"

#include <glib-object.h>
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

} // namespace shell::gtk
