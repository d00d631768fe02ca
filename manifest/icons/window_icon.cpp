#include "window_icon.h"

#include <array>

namespace scribolt {

WindowIcon default_window_icon() {
    static constexpr std::array<std::uint8_t, 32 * 32 * 4> pixels{};
    return {32, 32, pixels};
}

} // namespace scribolt
