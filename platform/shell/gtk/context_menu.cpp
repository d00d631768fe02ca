// The web view's context menu as a desktop user expects it: only entries that can do something
// in this shell, labelled in the user's language wherever the system has the translation, and
// Undo and Redo in an editable field.
#include "app_impl.h"

namespace shell {
namespace {

// The shell has one window and no downloads, and the page never navigates: entries that open
// a new window, save to disk or move through the history would do nothing.
bool does_nothing_here(WebKitContextMenuAction action) {
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
    // Reloading starts the page afresh and throws away the user's text.
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
    // The address of an image of the page is an object address that only the page can open.
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
        return true;
    default:
        return false;
    }
}

// The labels the web view gives its editing entries. Its own catalogue lacks some of them for
// some languages (Japanese among them), while GTK's catalogue has the same labels for its
// text fields' menus.
const char* editing_label(WebKitContextMenuAction action) {
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
        return "Cu_t";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
        return "_Copy";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
        return "_Paste";
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
        return "_Delete";
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        return "Select _All";
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
        return "Insert _Emoji";
    default:
        return nullptr;
    }
}

constexpr const char* kWebViewDomain = "WebKitGTK-4.1";
constexpr const char* kGtkDomain = "gtk30";

// The web view's translation of `label` where it has one, else GTK's, else none.
const char* translated_label(const char* label) {
    if (g_dgettext(kWebViewDomain, label) != label) {
        return nullptr; // the web view's own label is already translated
    }
    const char* gtk = g_dgettext(kGtkDomain, label);
    return gtk != label ? gtk : nullptr;
}

// Separators that no longer separate anything once entries are gone: at either end, or next to
// another separator.
void drop_stray_separators(WebKitContextMenu* menu) {
    WebKitContextMenuItem* previous = nullptr;
    const auto items = gtk::ListPtr::adopt(g_list_copy(webkit_context_menu_get_items(menu)));
    for (GList* l = items.get(); l; l = l->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
        const bool separator = webkit_context_menu_item_is_separator(item);
        if (separator && (!previous || webkit_context_menu_item_is_separator(previous))) {
            webkit_context_menu_remove(menu, item);
            continue;
        }
        previous = item;
    }
    if (previous && webkit_context_menu_item_is_separator(previous)) {
        webkit_context_menu_remove(menu, previous);
    }
}

void tidy(WebKitContextMenu* menu) {
    const auto items = gtk::ListPtr::adopt(g_list_copy(webkit_context_menu_get_items(menu)));
    for (GList* l = items.get(); l; l = l->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
        const auto action = webkit_context_menu_item_get_stock_action(item);
        if (does_nothing_here(action)) {
            webkit_context_menu_remove(menu, item);
            continue;
        }
        if (auto* submenu = webkit_context_menu_item_get_submenu(item)) {
            tidy(submenu);
            continue;
        }
        const char* label = editing_label(action);
        const char* translated = label ? translated_label(label) : nullptr;
        if (translated) {
            const auto position = g_list_index(webkit_context_menu_get_items(menu), item);
            webkit_context_menu_insert(
                menu, webkit_context_menu_item_new_from_stock_action_with_label(action, translated),
                position);
            webkit_context_menu_remove(menu, item);
        }
    }
    drop_stray_separators(menu);
}

// An entry that runs one of the web view's editing commands. It starts disabled and is enabled
// once the web view answers that the command can run now.
WebKitContextMenuItem* editing_command_item(WebKitWebView* view, const char* name,
                                            const char* command, const char* label) {
    const auto action = gtk::GPtr<GSimpleAction>::adopt(g_simple_action_new(name, nullptr));
    g_simple_action_set_enabled(action.get(), FALSE);
    g_signal_connect_object(
        action.get(), "activate", G_CALLBACK(+[](GSimpleAction* self, GVariant*, gpointer data) {
            webkit_web_view_execute_editing_command(
                WEBKIT_WEB_VIEW(data),
                static_cast<const char*>(g_object_get_data(G_OBJECT(self), "command")));
        }),
        view, G_CONNECT_DEFAULT);
    g_object_set_data(G_OBJECT(action.get()), "command", const_cast<char*>(command));
    // The question holds the action until the answer comes, so the menu may go first.
    webkit_web_view_can_execute_editing_command(
        view, command, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            const auto self = gtk::GPtr<GSimpleAction>::adopt(static_cast<GSimpleAction*>(data));
            const bool can = webkit_web_view_can_execute_editing_command_finish(
                WEBKIT_WEB_VIEW(source), result, nullptr);
            g_simple_action_set_enabled(self.get(), can);
        },
        gtk::GPtr<GSimpleAction>::share(action.get()).release());
    // The item holds the action from here on.
    auto* item = webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), label, nullptr);
    return item;
}

gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, gpointer) {
    tidy(menu);
    if (webkit_hit_test_result_context_is_editable(hit)) {
        // Undo and Redo come first, as in the desktop's own text fields.
        webkit_context_menu_prepend(menu, webkit_context_menu_item_new_separator());
        webkit_context_menu_prepend(
            menu, editing_command_item(view, "redo", WEBKIT_EDITING_COMMAND_REDO,
                                       g_dpgettext2(kGtkDomain, "Stock label", "_Redo")));
        webkit_context_menu_prepend(
            menu, editing_command_item(view, "undo", WEBKIT_EDITING_COMMAND_UNDO,
                                       g_dpgettext2(kGtkDomain, "Stock label", "_Undo")));
        drop_stray_separators(menu);
    }
    // A menu with nothing left in it is not shown at all.
    return webkit_context_menu_get_n_items(menu) == 0;
}

} // namespace

void install_context_menu(WebKitWebView* view) {
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

} // namespace shell
