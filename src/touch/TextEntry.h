// The text entry of an on-screen keyboard: the work area holds up to 32
// bytes of Latin-1 text, NUL-terminated unless all 32 are used; each
// character key appends at the first NUL. The shift state is the project's
// (bit 1 of keyboardState) and chooses upper-case letters and the shifted
// digit and symbol rows. The text keeps no state of its own between keys.
#pragma once

#include "touch/EntryKey.h"

namespace vela {

// Character keys, clear and backspace; any other key code that reaches the
// keyboard enters a space.
KeyResult enterTextKey(const EntryKey &key, bool shifted, EntryBytes &text);

} // namespace vela
