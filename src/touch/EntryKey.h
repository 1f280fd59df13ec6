// What a key of an input screen hands its entry engine, and what the engine
// answers. Each engine (ScaledEntry, FloatEntry, HexEntry, TextEntry,
// TimeDateEntry) edits a copy of the screen's work area and keeps its own
// digit counts between keys; ValueEntry reads and writes the work area in
// the system block, clears the edit flags and sounds the error beep.
#pragma once

#include <array>
#include <cstdint>

namespace vela {

// Key codes of the entry keys (the linkLayer of a key object).
namespace EntryKeyCode {
constexpr uint16_t digit0 = 10;        // 10..19: the digits 0..9
constexpr uint16_t digit9 = 19;
constexpr uint16_t clear = 20;
constexpr uint16_t point = 21;         // decimal point; the none value of a switching time
constexpr uint16_t sign = 22;
constexpr uint16_t backspace = 23;
constexpr uint16_t letterA = 32;       // 32..57: the letters a..z; 32..37 also the hex digits A..F
constexpr uint16_t letterF = 37;
constexpr uint16_t letterZ = 57;
constexpr uint16_t firstSymbol = 58;   // 58..68: the symbol keys of a keyboard
constexpr uint16_t lastSymbol = 68;
constexpr uint16_t lastKey = 69;       // a keyboard's last key (a space)
} // namespace EntryKeyCode

inline bool isDigitKey(uint16_t code) { return code >= EntryKeyCode::digit0 && code <= EntryKeyCode::digit9; }
inline int digitOf(uint16_t code) { return code - EntryKeyCode::digit0; }

// One key with the parts of the edit context every engine reads.
struct EntryKey {
    uint16_t code = 0;
    bool restart = false;      // edit flag 0x1000: the digit counts follow the value before the key
    bool replace = false;      // edit flag 0x2000: a digit (or the point) starts a new value
    uint32_t maxLength = 0;    // dialogLength: digits or characters
};

enum class KeyResult {
    ignored,    // not a key of this engine: the value stays (the edit flags are used up)
    accepted,   // the value (or only the digit counts) changed
    rejected,   // the error beep; the value stays as it was
};

// The work area of the text and the hexadecimal byte-string entry.
using EntryBytes = std::array<uint8_t, 32>;

} // namespace vela
