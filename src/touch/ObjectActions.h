// What the touch task hands on: the objects of an action pass that it does
// not handle itself (buttons, sliders and trend controllers it does). The
// screen actions (touch/ScreenActions.h) implement this; the touch task's
// tests give it a recorder, so the dispatch table is tested on its own.
//
// Objects are named by their index in objectTable; the touch task has
// checked that the record exists. `batch` is the send batch of the current
// action pass: a written value with a datapoint link is marked in it, and
// the touch task flushes it at the end of the pass.
#pragma once

#include "data/Datapoints.h"

#include <cstdint>

namespace vela {

class ObjectActions {
public:
    virtual ~ObjectActions() = default;

    // Touch action (type 13), by style: go to a screen, compute, key.
    virtual void actionObject(uint32_t objectIndex, SendBatch &batch) = 0;
    // Value display with a style other than 0 (type 9): opens its input screen.
    virtual void openValueEntry(uint32_t objectIndex) = 0;
    // Touch areas of types 17, 21, 25, 26, 29: open their special input screens.
    virtual void openSpecialEntry(uint32_t objectIndex) = 0;
    // Touch list (type 18): schedule and calendar editors, event triggers.
    virtual void openEditor(uint32_t objectIndex, SendBatch &batch) = 0;
};

} // namespace vela
