// The manifests of the shell's built-in core services. Each holds one command pair per command
// of its service and nothing else; what differs between them is the command list and the
// default set, so each service is two lists here.
#include "catalogue.h"
#include "rules.h"

#include <array>

namespace scribolt::catalogue {

namespace {

using namespace std::string_view_literals;

// "core" grants nothing itself: its default set gathers the default sets of the other core
// services, in this order.
constexpr std::array core_default{
    "core:path:default"sv,      "core:event:default"sv, "core:window:default"sv,
    "core:webview:default"sv,   "core:app:default"sv,   "core:image:default"sv,
    "core:resources:default"sv, "core:menu:default"sv,  "core:tray:default"sv,
};

// The command lists are in alphabetical order; the default sets keep an order of their own. The sv
// suffix makes std::array deduce string_view elements, and a plain literal mixed in with them
// would not compile.
constexpr std::array app_commands{
    "app_hide"sv,
    "app_show"sv,
    "bundle_type"sv,
    "default_window_icon"sv,
    "fetch_data_store_identifiers"sv,
    "identifier"sv,
    "mirel_version"sv,
    "name"sv,
    "register_listener"sv,
    "remove_data_store"sv,
    "remove_listener"sv,
    "set_app_theme"sv,
    "set_dock_visibility"sv,
    "supports_multiple_windows"sv,
    "version"sv,
};
// A member is "allow-" plus the command's name with hyphens for underscores, so "mirel_version"
// becomes "allow-mirel-version". Eight of the fifteen commands are here. Hiding and showing the
// app, its default icon, its theme, the dock visibility and the two data-store commands are left
// out, so the default set does not cover them.
constexpr std::array app_default{
    "allow-version"sv,         "allow-name"sv,
    "allow-mirel-version"sv,   "allow-identifier"sv,
    "allow-bundle-type"sv,     "allow-register-listener"sv,
    "allow-remove-listener"sv, "allow-supports-multiple-windows"sv,
};

constexpr std::array event_commands{"emit"sv, "emit_to"sv, "listen"sv, "unlisten"sv};
// Covers all four commands, so a page granted this set may send events as well as listen for them.
constexpr std::array event_default{"allow-listen"sv, "allow-unlisten"sv, "allow-emit"sv,
                                   "allow-emit-to"sv};

constexpr std::array image_commands{"from_bytes"sv, "from_path"sv, "new"sv, "rgba"sv, "size"sv};
// Covers all five commands, so building an image from a path is granted along with building one
// from bytes.
constexpr std::array image_default{"allow-new"sv, "allow-from-bytes"sv, "allow-from-path"sv,
                                   "allow-rgba"sv, "allow-size"sv};

// The two names ending in "for_nsapp" differ from their neighbours by more than the suffix:
// "set_as_window_menu" is singular, "set_as_windows_menu_for_nsapp" plural. The members of the
// default set must follow the same spelling.
constexpr std::array menu_commands{
    "append"sv,
    "create_default"sv,
    "get"sv,
    "insert"sv,
    "is_checked"sv,
    "is_enabled"sv,
    "items"sv,
    "new"sv,
    "popup"sv,
    "prepend"sv,
    "remove"sv,
    "remove_at"sv,
    "set_accelerator"sv,
    "set_as_app_menu"sv,
    "set_as_help_menu_for_nsapp"sv,
    "set_as_window_menu"sv,
    "set_as_windows_menu_for_nsapp"sv,
    "set_checked"sv,
    "set_enabled"sv,
    "set_icon"sv,
    "set_text"sv,
    "text"sv,
};
// Covers all 22 commands, the setters included. The set is written out by hand and not derived
// from menu_commands, so a command added there stays outside the default until its "allow-" name
// is added here too.
constexpr std::array menu_default{
    "allow-new"sv,
    "allow-append"sv,
    "allow-prepend"sv,
    "allow-insert"sv,
    "allow-remove"sv,
    "allow-remove-at"sv,
    "allow-items"sv,
    "allow-get"sv,
    "allow-popup"sv,
    "allow-create-default"sv,
    "allow-set-as-app-menu"sv,
    "allow-set-as-window-menu"sv,
    "allow-text"sv,
    "allow-set-text"sv,
    "allow-is-enabled"sv,
    "allow-set-enabled"sv,
    "allow-set-accelerator"sv,
    "allow-set-as-windows-menu-for-nsapp"sv,
    "allow-set-as-help-menu-for-nsapp"sv,
    "allow-is-checked"sv,
    "allow-set-checked"sv,
    "allow-set-icon"sv,
};

constexpr std::array path_commands{
    "basename"sv, "dirname"sv,   "extname"sv, "is_absolute"sv,
    "join"sv,     "normalize"sv, "resolve"sv, "resolve_directory"sv,
};
// Covers all eight commands. "resolve" and "resolve_directory" are separate commands, and each
// needs its own member.
constexpr std::array path_default{
    "allow-resolve-directory"sv, "allow-resolve"sv, "allow-normalize"sv, "allow-join"sv,
    "allow-dirname"sv,           "allow-extname"sv, "allow-basename"sv,  "allow-is-absolute"sv,
};

constexpr std::array resources_commands{"close"sv};
// The service's single command is granted by default, so the set leaves nothing out.
constexpr std::array resources_default{"allow-close"sv};

constexpr std::array tray_commands{
    "get_by_id"sv,
    "new"sv,
    "remove_by_id"sv,
    "set_icon"sv,
    "set_icon_as_template"sv,
    "set_icon_with_as_template"sv,
    "set_menu"sv,
    "set_show_menu_on_left_click"sv,
    "set_temp_dir_path"sv,
    "set_title"sv,
    "set_tooltip"sv,
    "set_visible"sv,
};
// Covers all twelve commands. Setting an icon, setting it as a template and doing both at once are
// three commands with three members, so taking one away leaves the other two granted.
constexpr std::array tray_default{
    "allow-new"sv,
    "allow-get-by-id"sv,
    "allow-remove-by-id"sv,
    "allow-set-icon"sv,
    "allow-set-menu"sv,
    "allow-set-tooltip"sv,
    "allow-set-title"sv,
    "allow-set-visible"sv,
    "allow-set-temp-dir-path"sv,
    "allow-set-icon-as-template"sv,
    "allow-set-icon-with-as-template"sv,
    "allow-set-show-menu-on-left-click"sv,
};

// The place of "webview" in a name tells reading from changing: "webview_size" reads the size and
// is in the default set, while "set_webview_size" changes it and is not. Four of these eighteen
// commands are in that set; creating, closing, reparenting and printing are among those left out.
constexpr std::array webview_commands{
    "clear_all_browsing_data"sv,
    "create_webview"sv,
    "create_webview_window"sv,
    "get_all_webviews"sv,
    "internal_toggle_devtools"sv,
    "print"sv,
    "reparent"sv,
    "set_webview_auto_resize"sv,
    "set_webview_background_color"sv,
    "set_webview_focus"sv,
    "set_webview_position"sv,
    "set_webview_size"sv,
    "set_webview_zoom"sv,
    "webview_close"sv,
    "webview_hide"sv,
    "webview_position"sv,
    "webview_show"sv,
    "webview_size"sv,
};
// Only reading a web view's own geometry and toggling the developer tools are granted.
constexpr std::array webview_default{
    "allow-get-all-webviews"sv,
    "allow-webview-position"sv,
    "allow-webview-size"sv,
    "allow-internal-toggle-devtools"sv,
};

// Of these 78 commands, 28 are in the default set. "internal_toggle_maximize" and
// "toggle_maximize" are different commands with different permissions, and the default set names
// only the first. "close", "destroy" and the "set_" commands stay outside it.
constexpr std::array window_commands{
    "activity_name"sv,
    "available_monitors"sv,
    "center"sv,
    "close"sv,
    "create"sv,
    "current_monitor"sv,
    "cursor_position"sv,
    "destroy"sv,
    "get_all_windows"sv,
    "hide"sv,
    "inner_position"sv,
    "inner_size"sv,
    "internal_toggle_maximize"sv,
    "is_always_on_top"sv,
    "is_closable"sv,
    "is_decorated"sv,
    "is_enabled"sv,
    "is_focused"sv,
    "is_fullscreen"sv,
    "is_maximizable"sv,
    "is_maximized"sv,
    "is_minimizable"sv,
    "is_minimized"sv,
    "is_resizable"sv,
    "is_visible"sv,
    "maximize"sv,
    "minimize"sv,
    "monitor_from_point"sv,
    "outer_position"sv,
    "outer_size"sv,
    "primary_monitor"sv,
    "request_user_attention"sv,
    "scale_factor"sv,
    "scene_identifier"sv,
    "set_always_on_bottom"sv,
    "set_always_on_top"sv,
    "set_background_color"sv,
    "set_badge_count"sv,
    "set_badge_label"sv,
    "set_closable"sv,
    "set_content_protected"sv,
    "set_cursor_grab"sv,
    "set_cursor_icon"sv,
    "set_cursor_position"sv,
    "set_cursor_visible"sv,
    "set_decorations"sv,
    "set_effects"sv,
    "set_enabled"sv,
    "set_focus"sv,
    "set_focusable"sv,
    "set_fullscreen"sv,
    "set_icon"sv,
    "set_ignore_cursor_events"sv,
    "set_max_size"sv,
    "set_maximizable"sv,
    "set_min_size"sv,
    "set_minimizable"sv,
    "set_overlay_icon"sv,
    "set_position"sv,
    "set_progress_bar"sv,
    "set_resizable"sv,
    "set_shadow"sv,
    "set_simple_fullscreen"sv,
    "set_size"sv,
    "set_size_constraints"sv,
    "set_skip_taskbar"sv,
    "set_theme"sv,
    "set_title"sv,
    "set_title_bar_style"sv,
    "set_visible_on_all_workspaces"sv,
    "show"sv,
    "start_dragging"sv,
    "start_resize_dragging"sv,
    "theme"sv,
    "title"sv,
    "toggle_maximize"sv,
    "unmaximize"sv,
    "unminimize"sv,
};
// Queries of the window's state only: nothing that moves, resizes, shows, hides or closes it.
constexpr std::array window_default{
    "allow-get-all-windows"sv,    "allow-scale-factor"sv,
    "allow-inner-position"sv,     "allow-outer-position"sv,
    "allow-inner-size"sv,         "allow-outer-size"sv,
    "allow-is-fullscreen"sv,      "allow-is-minimized"sv,
    "allow-is-maximized"sv,       "allow-is-focused"sv,
    "allow-is-decorated"sv,       "allow-is-resizable"sv,
    "allow-is-maximizable"sv,     "allow-is-minimizable"sv,
    "allow-is-closable"sv,        "allow-is-visible"sv,
    "allow-is-enabled"sv,         "allow-title"sv,
    "allow-current-monitor"sv,    "allow-primary-monitor"sv,
    "allow-monitor-from-point"sv, "allow-available-monitors"sv,
    "allow-cursor-position"sv,    "allow-theme"sv,
    "allow-is-always-on-top"sv,   "allow-activity-name"sv,
    "allow-scene-identifier"sv,   "allow-internal-toggle-maximize"sv,
};

} // namespace

// Adds ten manifests: "core" and the nine services its default set names. Granting the default of
// "core" thus leads through "core:webview:default" to the manifest stored under "core:webview",
// and from there to members such as "allow-webview-size". An entry already stored under one of
// these keys is replaced, so a second call adds no duplicates.
void add_core_services(shell::acl::Catalogue& catalogue) {
    // Filled in by hand and not through command_pair_manifest, because "core" has no commands of
    // its own, only a default set.
    shell::acl::ServiceManifest core;
    core.default_set = default_set(core_default);
    catalogue.insert_or_assign("core", std::move(core));

    // The first list gives the commands that get a permission pair, the second the members of the
    // default set. The key must equal the part before ":default" in core_default, here "core:app",
    // or the reference from "core" would name a service that this function does not add.
    catalogue.insert_or_assign("core:app", command_pair_manifest(app_commands, app_default));
    catalogue.insert_or_assign("core:event", command_pair_manifest(event_commands, event_default));
    catalogue.insert_or_assign("core:image", command_pair_manifest(image_commands, image_default));
    catalogue.insert_or_assign("core:menu", command_pair_manifest(menu_commands, menu_default));
    catalogue.insert_or_assign("core:path", command_pair_manifest(path_commands, path_default));
    catalogue.insert_or_assign("core:resources",
                               command_pair_manifest(resources_commands, resources_default));
    catalogue.insert_or_assign("core:tray", command_pair_manifest(tray_commands, tray_default));
    // main_capability also names this key directly, so renaming it means changing that grant as
    // well as the member of core_default.
    catalogue.insert_or_assign("core:webview",
                               command_pair_manifest(webview_commands, webview_default));
    catalogue.insert_or_assign("core:window",
                               command_pair_manifest(window_commands, window_default));
}

} // namespace scribolt::catalogue
