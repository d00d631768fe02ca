/*
 * Describes the square built-in icon, viewing its static pixels without copying.
 */
#include "window_icon.h"

#include "window_icon_pixels.h"

namespace scribolt {

WindowIcon default_window_icon() {
    return {icons::kWindowIconSize, icons::kWindowIconSize, icons::kWindowIconPixels};
}

} // namespace scribolt
