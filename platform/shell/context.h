// The application context: everything an application hands the shell when it is built.
#pragma once

#include "acl.h"
#include "assets.h"
#include "config.h"
#include "semver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

struct PackageInfo {
    std::string name;
    Version version;
    std::string_view authors;
    std::string_view description;
    std::string_view crate_name;
};

struct Icon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba; // width * height * 4 bytes, rows from the top
};

struct Context {
    Config config;
    PackageInfo package_info;
    std::unique_ptr<Assets> assets;
    std::optional<Icon> default_window_icon;
    acl::Store acl;
    // Two optional members of the shell's record that applications may leave out.
    std::optional<std::string> tray_icon;
    std::optional<std::string> pattern;
};

} // namespace shell
