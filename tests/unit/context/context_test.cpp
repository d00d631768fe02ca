/*
 * Pins the values that build_application_context puts into the shell's context, so that a changed
 * setting shows up as a failing test. The tests read one shared context, built on first use with a
 * stub asset source. They go from names and version through the single window and the build and
 * security settings to the assets and the icon. Absent settings are checked as absent, which is
 * not the same as empty or zero.
 */
#include "context/application_context.h"

#include <gtest/gtest.h>

namespace {

// A stub with no content, whose own type lets the last test recognise it inside the built context.
class CountingAssets final : public shell::Assets {
public:
    void setup() override {}
    // The empty braces make an empty optional, which means no such asset; a present but empty file
    // would be an optional holding an empty vector.
    std::optional<std::vector<std::uint8_t>> get(std::string_view) const override { return {}; }
    // With no assets to visit, the callback is not called.
    void iterate(const std::function<void(std::string_view, std::span<const std::uint8_t>)>&)
        const override {}
    std::vector<shell::ScriptDigest> digests(std::string_view) const override { return {}; }
};

// The static is built once, on the first call, and lives until the program ends, so references
// into it stay valid across tests. It is const, so no test can change what another one reads.
const shell::Context& context() {
    static const shell::Context built =
        scribolt::build_application_context(std::make_unique<CountingAssets>());
    return built;
}

TEST(ApplicationContext, NamesVersionAndIdentifier) {
    const auto& c = context();
    EXPECT_EQ(c.config.product_name, "Scribolt");
    // The version appears here as text and below as separate numbers, so a new version has to
    // change both expectations.
    EXPECT_EQ(c.config.version, "0.1.0");
    EXPECT_EQ(c.config.identifier, "com.brackwell.scribolt");
    EXPECT_EQ(c.package_info.name, "Scribolt");
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(c.package_info.version, (shell::Version{0, 1, 0, "", ""}));
    EXPECT_EQ(c.package_info.authors, "you");
    EXPECT_EQ(c.package_info.description, "A Mirel App");
    EXPECT_EQ(c.package_info.crate_name, "scribolt");
    EXPECT_FALSE(c.tray_icon.has_value());
    EXPECT_FALSE(c.pattern.has_value());
    EXPECT_FALSE(c.config.main_binary_name.has_value());
    EXPECT_FALSE(c.config.schema.has_value());
}

TEST(ApplicationContext, TheOneWindow) {
    const auto& windows = context().config.app.windows;
    // Stops the test here if the count is wrong, because windows[0] below needs an element.
    ASSERT_EQ(windows.size(), 1u);
    const auto& w = windows[0];
    EXPECT_EQ(w.label, "main");
    // std::get throws when the variant holds another type, so this check has to come first and end
    // the test.
    ASSERT_TRUE(std::holds_alternative<shell::AppUrl>(w.url));
    EXPECT_EQ(std::get<shell::AppUrl>(w.url).path, "index.html");
    EXPECT_EQ(w.title, "Scribolt");
    EXPECT_EQ(w.width, 800);
    EXPECT_EQ(w.height, 600);

    // Settings expected to be off are negated and carry a leading "!" in their name, so one loop
    // can demand true for all rows. With center false, the row "!center" holds.
    const std::pair<const char*, bool> flags[] = {
        {"create", w.create},
        {"dragDropEnabled", w.drag_drop_enabled},
        {"resizable", w.resizable},
        {"maximizable", w.maximizable},
        {"minimizable", w.minimizable},
        {"closable", w.closable},
        {"focus", w.focus},
        {"focusable", w.focusable},
        {"visible", w.visible},
        {"decorations", w.decorations},
        {"shadow", w.shadow},
        {"allowLinkPreview", w.allow_link_preview},
        {"generalAutofillEnabled", w.general_autofill_enabled},
        {"!center", !w.center},
        {"!fullscreen", !w.fullscreen},
        {"!transparent", !w.transparent},
        {"!maximized", !w.maximized},
        {"!alwaysOnBottom", !w.always_on_bottom},
        {"!alwaysOnTop", !w.always_on_top},
        {"!visibleOnAllWorkspaces", !w.visible_on_all_workspaces},
        {"!contentProtected", !w.content_protected},
        {"!skipTaskbar", !w.skip_taskbar},
        {"!hiddenTitle", !w.hidden_title},
        {"!acceptFirstMouse", !w.accept_first_mouse},
        {"!incognito", !w.incognito},
        {"!zoomHotkeysEnabled", !w.zoom_hotkeys_enabled},
        {"!browserExtensionsEnabled", !w.browser_extensions_enabled},
        {"!useHttpsScheme", !w.use_https_scheme},
        {"!javascriptDisabled", !w.javascript_disabled},
        {"!disableInputAccessoryView", !w.disable_input_accessory_view},
    };
    // EXPECT lets the loop go on, so one run names every setting that differs.
    for (const auto& [name, holds] : flags) {
        EXPECT_TRUE(holds) << name;
    }

    // The optionals have different types, so each is reduced to a bool before it goes into the
    // array. A setting that is present with the value 0 or false still counts as present and
    // fails: x must be unset, not 0.
    const std::pair<const char*, bool> absent[] = {
        {"userAgent", w.user_agent.has_value()},
        {"windowClassname", w.window_classname.has_value()},
        {"tabbingIdentifier", w.tabbing_identifier.has_value()},
        {"additionalBrowserArgs", w.additional_browser_args.has_value()},
        {"parent", w.parent.has_value()},
        {"activityName", w.activity_name.has_value()},
        {"createdByActivityName", w.created_by_activity_name.has_value()},
        {"requestedBySceneIdentifier", w.requested_by_scene_identifier.has_value()},
        {"x", w.x.has_value()},
        {"y", w.y.has_value()},
        {"minWidth", w.min_width.has_value()},
        {"minHeight", w.min_height.has_value()},
        {"maxWidth", w.max_width.has_value()},
        {"maxHeight", w.max_height.has_value()},
        {"preventOverflow", w.prevent_overflow.has_value()},
        {"trafficLightPosition", w.traffic_light_position.has_value()},
        {"windowEffects", w.window_effects.has_value()},
        {"proxyUrl", w.proxy_url.has_value()},
        {"dataDirectory", w.data_directory.has_value()},
        {"dataStoreIdentifier", w.data_store_identifier.has_value()},
        {"theme", w.theme.has_value()},
        {"devtools", w.devtools.has_value()},
        {"backgroundColor", w.background_color.has_value()},
        {"backgroundThrottling", w.background_throttling.has_value()},
    };
    for (const auto& [name, present] : absent) {
        EXPECT_FALSE(present) << name;
    }
    EXPECT_EQ(w.title_bar_style, shell::TitleBarStyle::visible);
    EXPECT_EQ(w.scroll_bar_style, shell::ScrollBarStyle::default_style);
}

TEST(ApplicationContext, BuildPackagingSecurityAndServiceSettings) {
    const auto& config = context().config;
    // The next line dereferences the optional, so an absent address must end the test here.
    ASSERT_TRUE(config.build.dev_url.has_value());
    EXPECT_EQ(shell::to_string(*config.build.dev_url), "http://localhost:1420/");
    // Paths are compared by their parts and not looked up on disk, so the folder need not exist.
    EXPECT_EQ(config.build.frontend_dist, std::filesystem::path("../build"));
    // Vector equality also fixes the order of the icons.
    EXPECT_EQ(config.bundle.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                             "icons/128x128@2x.png",
                                                             "icons/icon.icns", "icons/icon.ico"}));
    EXPECT_FALSE(config.bundle.fixed_runtime);
    EXPECT_FALSE(config.app.security.csp.has_value());
    EXPECT_FALSE(config.app.security.dev_csp.has_value());
    EXPECT_FALSE(config.app.security.freeze_prototype);
    EXPECT_FALSE(config.app.security.headers.has_value());
    EXPECT_FALSE(config.app.with_global_api);
    EXPECT_TRUE(config.plugins.empty());
}

TEST(ApplicationContext, AssetsAndIcon) {
    const auto& c = context();
    // The cast gives null both for a missing asset source and for one of another type, so this
    // single check shows that the source handed to the builder is the kind the context holds.
    EXPECT_NE(dynamic_cast<const CountingAssets*>(c.assets.get()), nullptr);
    ASSERT_TRUE(c.default_window_icon.has_value());
    EXPECT_EQ(c.default_window_icon->width, 32u);
    EXPECT_EQ(c.default_window_icon->height, 32u);
    // 32 x 32 pixels of 4 bytes make 4096, so the icon is held as raw pixels and not as a
    // compressed file.
    EXPECT_EQ(c.default_window_icon->rgba.size(), 4096u);
}

} // namespace
