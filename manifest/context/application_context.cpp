#include "application_context.h"

#include "failure_location.h"
#include "icons/window_icon.h"
#include "permissions/permissions.h"
#include "shell/panic.h"

namespace scribolt {
namespace {

template <typename T, typename E> T unwrap(std::expected<T, E> result) {
    if (!result) {
        shell::panic("called `Result::unwrap()` on an `Err` value: Error { message: \"" +
                         result.error().message + "\" }",
                     kContextCreationLocation);
    }
    return std::move(*result);
}

shell::WindowConfig main_window(const std::string& product_name) {
    shell::WindowConfig w;
    w.label = "main";
    w.create = true;
    w.url = shell::AppUrl{"index.html"};
    w.title = product_name;
    w.width = 800;
    w.height = 600;
    // Every other key keeps the value the shell takes when a configuration leaves it out: an
    // ordinary decorated, resizable, closable window, not centred, shown and focused at start-up.
    return w;
}

} // namespace

shell::Context build_application_context(std::unique_ptr<shell::Assets> assets) {
    shell::Context context;
    auto& config = context.config;

    const std::string product_name = "Scribolt";
    config.product_name = product_name;
    config.version = "0.1.0";
    config.identifier = "com.brackwell.scribolt";

    config.app.windows.push_back(main_window(product_name));
    // No content security policy and no prototype freezing; the page talks to the native side
    // only through the shell's internal bridge.
    config.app.security = {};
    config.app.with_global_api = false;

    config.build.dev_url = unwrap(shell::parse_url("http://localhost:1420/"));
    config.build.frontend_dist = std::filesystem::path("../build");

    config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                           "icons/icon.icns", "icons/icon.ico"};
    config.bundle.fixed_runtime = false;
    config.plugins = {};

    context.assets = std::move(assets);

    context.package_info.name = product_name;
    context.package_info.version = unwrap(shell::parse_version("0.1.0"));
    context.package_info.authors = "you";
    context.package_info.description = "A Mirel App";
    context.package_info.crate_name = "scribolt";

    context.acl = build_access_control_store();

    const auto icon = default_window_icon();
    context.default_window_icon = shell::Icon{icon.width, icon.height, icon.rgba};
    return context;
}

shell::Context build_context(std::unique_ptr<shell::Assets> assets) {
    return build_application_context(std::move(assets));
}

} // namespace scribolt
