// The shell's configuration records: what an application tells the shell about itself.
// Every field starts at the value the shell takes when a configuration leaves it out.
#pragma once

#include "url.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shell {

// A window's page: a path relative to the application's own address, or an external URL.
struct AppUrl {
    std::filesystem::path path;
};
using WindowUrl = std::variant<AppUrl, Url>;

struct Margin {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
using PreventOverflow = std::variant<bool, Margin>;

struct Position {
    double x = 0;
    double y = 0;
};

struct Color {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

struct WindowEffects {
    std::vector<std::string> effects;
    std::optional<std::string> state;
    std::optional<double> radius;
    std::optional<Color> color;
};

enum class Theme { light, dark };
enum class TitleBarStyle { visible, transparent, overlay };
enum class ScrollBarStyle { default_style, fluent_overlay };
enum class BackgroundThrottling { disabled, suspend, throttle };

// The shell's window configuration, its keys in the shell's order.
struct WindowConfig {
    std::string label = "main";
    bool create = true;
    WindowUrl url = AppUrl{"index.html"};
    std::optional<std::string> user_agent;
    bool drag_drop_enabled = true;
    bool center = false;
    std::optional<double> x;
    std::optional<double> y;
    double width = 800;
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    std::optional<PreventOverflow> prevent_overflow;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title = "Mirel App";
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    std::optional<std::string> window_classname;
    std::optional<Theme> theme;
    TitleBarStyle title_bar_style = TitleBarStyle::visible;
    std::optional<Position> traffic_light_position;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    bool shadow = true;
    std::optional<WindowEffects> window_effects;
    bool incognito = false;
    std::optional<std::string> parent;
    std::optional<Url> proxy_url;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    std::optional<bool> devtools;
    std::optional<Color> background_color;
    std::optional<BackgroundThrottling> background_throttling;
    bool javascript_disabled = false;
    bool allow_link_preview = true;
    bool disable_input_accessory_view = false;
    std::optional<std::filesystem::path> data_directory;
    std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::default_style;
    std::optional<std::string> activity_name;
    std::optional<std::string> created_by_activity_name;
    std::optional<std::string> requested_by_scene_identifier;
    bool general_autofill_enabled = true;
};

struct SecurityConfig {
    std::optional<std::string> csp;
    std::optional<std::string> dev_csp;
    bool freeze_prototype = false;
    std::optional<std::string> headers;
};

struct AppSettings {
    std::vector<WindowConfig> windows;
    SecurityConfig security;
    bool with_global_api = false;
};

struct BuildConfig {
    std::optional<Url> dev_url;
    std::optional<std::filesystem::path> frontend_dist;
};

struct BundleConfig {
    std::vector<std::string> icons;
    bool fixed_runtime = false; // the web view's runtime is not a fixed copy of our own
};

struct Config {
    std::optional<std::string> product_name;
    std::optional<std::string> version;
    std::string identifier;
    AppSettings app;
    BuildConfig build;
    BundleConfig bundle;
    std::map<std::string, nlohmann::json> plugins;
    std::optional<std::string> main_binary_name;
    std::optional<std::string> schema;
};

} // namespace shell
