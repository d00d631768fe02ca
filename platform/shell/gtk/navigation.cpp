// Keeps the window on the application's own page.
//
// The page is the only content the window may show: a navigation to any other address (remote,
// data:, file:, blob:, about:) would show foreign content under the application's title, or
// leave an empty window, and no page may open windows of its own. The web view cannot tell a
// frame's navigation from the window's when it asks, so every navigation is held to the
// application's own address; the page has no frames of its own.
//
// Files dragged in from other programs are the shell's to take, not the page's: left to the
// web view, a dropped file navigates the view to its file address, or its path is typed into
// the text field under the pointer. The shell takes no drop yet, so such a drag is turned
// away before the web view sees it. Drags within the page (text moved in the result box) go on
// as before.
#include "app_impl.h"

#include <cstring>

namespace shell {
namespace {

// The application's own address: its scheme and host, no user, no port.
bool is_app_address(const char* uri) {
    if (uri == nullptr) {
        return false;
    }
    const auto parsed = gtk::UriPtr::adopt(g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr));
    if (!parsed) {
        return false;
    }
    const char* scheme = g_uri_get_scheme(parsed.get());
    const char* host = g_uri_get_host(parsed.get());
    return scheme != nullptr && std::strcmp(scheme, kAppScheme) == 0 && host != nullptr &&
           std::strcmp(host, "localhost") == 0 && g_uri_get_userinfo(parsed.get()) == nullptr &&
           g_uri_get_port(parsed.get()) == -1;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        auto* request = action ? webkit_navigation_action_get_request(action) : nullptr;
        if (request != nullptr && is_app_address(webkit_uri_request_get_uri(request))) {
            return FALSE; // the web view's own handling lets it through
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
    default:
        return FALSE;
    }
}

// A drag from another program has no source widget in this process.
bool from_outside(GdkDragContext* context) {
    return gtk_drag_get_source_widget(context) == nullptr;
}

// These run before the web view's own handlers, which are connected after; returning TRUE
// ends the signal there.
gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
    if (!from_outside(context)) {
        return FALSE;
    }
    gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
    return TRUE;
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
    if (!from_outside(context)) {
        return FALSE;
    }
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
}

} // namespace

void keep_on_app_page(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), nullptr);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), nullptr);
}

} // namespace shell
