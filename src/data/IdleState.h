// How long the panel has gone without a touch, and whether a screen saver
// runs. The system tick counts the idle seconds and switches screens on them;
// a touch that begins, the alarm bar and a script's screen change start the
// counting again.
#pragma once

#include <cstdint>

namespace vela {

struct IdleState {
    uint32_t standbyIdle = 0;       // seconds without touch, for the standby screen
    uint32_t saverIdle = 0;         // seconds without touch, for the screen saver
    uint32_t homeIdle = 0;          // seconds without touch, for the home screen
    uint32_t screenSaverMode = 0;   // 0 off, else the screen-saver kind + 1

    void clearCounters() { standbyIdle = saverIdle = homeIdle = 0; }
    // A touch begins: the counting starts again and a running saver ends.
    void touchBegan()
    {
        clearCounters();
        screenSaverMode = 0;
    }
};

} // namespace vela
