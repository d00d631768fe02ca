// The file-dialog service: "open" shows the system's dialog for opening files, "message" a
// message box. A file the user picks is added to the file-system service's scope before the
// reply, so the page may read exactly the file it was given.
#include "../dialog_pick.h"
#include "app_impl.h"

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace shell {
namespace {

// Replaces the page's alert and confirm with the dialog service's message boxes.
constexpr const char* kInitScript = R"js((() => {
  const invoke = (cmd, args) => window.__MIREL_INTERNALS__.invoke(cmd, args);
  window.alert = (message) => { invoke('plugin:dialog|message', { message: String(message) }); };
  window.confirm = (message) => invoke('plugin:dialog|confirm', { message: String(message) });
})();)js";

// GTK's glob patterns are case-sensitive: "png" becomes "*.[pP][nN][gG]".
std::string case_blind_pattern(const std::string& extension) {
    std::string pattern = "*.";
    for (const unsigned char c : extension) {
        if (std::isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(c));
            pattern += static_cast<char>(std::toupper(c));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            pattern += '[';
            pattern += static_cast<char>(c);
            pattern += ']';
        } else {
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

const Json& member(const Json& object, const char* key) {
    static const Json null;
    if (object.is_object()) {
        if (auto it = object.find(key); it != object.end()) {
            return *it;
        }
    }
    return null;
}

// The application's window, which the dialogs stay above; none before the window exists.
GtkWindow* parent_of(const AppHandle& app) {
    auto* window = static_cast<GtkWidget*>(app.parent_window());
    return window ? GTK_WINDOW(window) : nullptr;
}

void open_dialog(AppHandle& app, Invoke& call) {
    const auto* body = std::get_if<Json>(&call.body);
    const Json& options = body ? member(*body, "options") : Json();
    const bool multiple =
        member(options, "multiple").is_boolean() && member(options, "multiple").get<bool>();
    const bool directory =
        member(options, "directory").is_boolean() && member(options, "directory").get<bool>();
    const auto& title = member(options, "title");

    // Without a title of the page's, the dialog takes GTK's own title for choosing a file, and
    // its buttons GTK's own labels, so they come in the user's language as the rest of it does.
    auto chooser = gtk::GPtr<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
        title.is_string() ? title.get<std::string>().c_str() : g_dgettext("gtk30", "Select a File"),
        parent_of(app),
        directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
        nullptr));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser.get()), multiple);
    for (const auto& filter :
         member(options, "filters").is_array() ? member(options, "filters") : Json::array()) {
        auto* gtk_filter = gtk_file_filter_new();
        const auto& name = member(filter, "name");
        gtk_file_filter_set_name(gtk_filter,
                                 name.is_string() ? name.get<std::string>().c_str() : "");
        for (const auto& ext : member(filter, "extensions").is_array()
                                   ? member(filter, "extensions")
                                   : Json::array()) {
            if (ext.is_string()) {
                gtk_file_filter_add_pattern(gtk_filter,
                                            case_blind_pattern(ext.get<std::string>()).c_str());
            }
        }
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser.get()),
                                    gtk_filter); // takes the filter
    }
    const auto& default_path = member(options, "defaultPath");
    if (default_path.is_string()) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser.get()),
                                            default_path.get<std::string>().c_str());
    }

    // The dialog stays alive while it is shown: the pending pick holds it, and gives it up with
    // the answer.
    struct Pending {
        AppHandle* app;
        ReplyChannel reply;
        bool multiple;
        gtk::GPtr<GtkFileChooserNative> chooser;
    };
    auto* shown = chooser.get();
    gtk::connect_owned(
        shown, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
            auto* p = static_cast<Pending*>(data);
            // Released last, once the answer is given; the pick goes with the dialog.
            const auto closing = std::move(p->chooser);
            if (response != GTK_RESPONSE_ACCEPT) {
                p->reply.resolve(InvokeResponse::success(nullptr));
                return;
            }
            // File names come as the file system holds them, in no particular encoding.
            std::vector<std::string> paths;
            const auto files = gtk::FilenameListPtr::adopt(
                gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)));
            for (GSList* f = files.get(); f; f = f->next) {
                paths.emplace_back(static_cast<char*>(f->data));
            }
            p->reply.resolve(picked_files_reply(paths, p->multiple, p->app->fs_scope()));
        }),
        std::make_unique<Pending>(Pending{&app, call.reply, multiple, std::move(chooser)}));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(shown));
}

void message_dialog(AppHandle& app, Invoke& call) {
    const auto* body = std::get_if<Json>(&call.body);
    const Json& message = body ? member(*body, "message") : Json();
    const Json& title = body ? member(*body, "title") : Json();
    const Json& kind = body ? member(*body, "kind") : Json();
    GtkMessageType type = GTK_MESSAGE_INFO;
    if (kind == "warning") {
        type = GTK_MESSAGE_WARNING;
    } else if (kind == "error") {
        type = GTK_MESSAGE_ERROR;
    }
    auto* dialog =
        gtk_message_dialog_new(parent_of(app), GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s",
                               message.is_string() ? message.get<std::string>().c_str() : "");
    if (title.is_string()) {
        gtk_window_set_title(GTK_WINDOW(dialog), title.get<std::string>().c_str());
    }
    gtk::connect_owned(dialog, "response",
                       G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                           static_cast<ReplyChannel*>(data)->resolve(
                               InvokeResponse::success(Json(response == GTK_RESPONSE_OK)));
                           gtk_widget_destroy(GTK_WIDGET(d));
                       }),
                       std::make_unique<ReplyChannel>(call.reply));
    gtk_widget_show_all(dialog);
}

} // namespace

ServiceRegistration dialog_service() {
    return make_service("dialog", kInitScript,
                        {{"open", open_dialog}, {"message", message_dialog}});
}

} // namespace shell
