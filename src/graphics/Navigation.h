// What the renderer and the script effects ask of screen navigation. The
// screen navigator (touch/ScreenNavigator.h) owns the current screen and the
// rules of entering one; it sits above the renderer and implements this.
#pragma once

#include <cstdint>

namespace vela {

class Navigation {
public:
    virtual ~Navigation() = default;

    // Enters a screen with a full mode (DrawMode::full, enterNoDialog or
    // enterQuiet): the access gate may show the PIN pop-up instead; then the
    // screen becomes the current one and the renderer draws it. A layer that
    // does not exist changes nothing.
    virtual void gotoLayer(uint32_t layerIndex, uint32_t mode) = 0;
    // The screen last entered (0 before the first).
    virtual uint32_t currentLayer() const = 0;
    // True while the current screen is a pop-up.
    virtual bool popupShown() const = 0;
};

} // namespace vela
