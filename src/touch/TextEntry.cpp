/*
 * Applies one keyboard key to a fixed text buffer. Each call searches for the end of the text
 * again, handles backspace and clear directly, and turns other codes into one Latin-1 byte, stored
 * if the length limit allows. A rejected key leaves the buffer unchanged.
 */
#include "touch/TextEntry.h"

#include <algorithm>

namespace vela {
namespace {

constexpr size_t textSize = std::tuple_size_v<EntryBytes>;

// The digit row shifted: = ! " @ $ % & / ( ).
constexpr uint8_t shiftedDigits[10] = {0x3D, 0x21, 0x22, 0x40, 0x24, 0x25, 0x26, 0x2F, 0x28, 0x29};
// The symbol keys 58..68, Latin-1: ä ö ü < , . - + # \ | and shifted Ä Ö Ü > ; : _ * ' ? ^.
constexpr uint8_t symbols[11] = {0xE4, 0xF6, 0xFC, '<', ',', '.', '-', '+', '#', '\\', '|'};
constexpr uint8_t shiftedSymbols[11] = {0xC4, 0xD6, 0xDC, '>', ';', ':', '_', '*', '\'', '?', '^'};

struct KeyCharacter {
    uint8_t character;
    bool needsTwoPlaces;   // symbols and spaces leave the last place free
};

KeyCharacter characterOf(uint16_t code, bool shifted)
{
    using namespace EntryKeyCode;
    if (isDigitKey(code))
        return {shifted ? shiftedDigits[digitOf(code)] : uint8_t('0' + digitOf(code)), false};
    if (code >= letterA && code <= letterZ)
        return {uint8_t((shifted ? 'A' : 'a') + (code - letterA)), false};
    if (code >= firstSymbol && code <= lastSymbol)
        return {(shifted ? shiftedSymbols : symbols)[code - firstSymbol], true};
    return {' ', true};
}

} // namespace

KeyResult enterTextKey(const EntryKey &key, bool shifted, EntryBytes &text)
{
    const auto end = std::find(text.begin(), text.end(), 0);   // the insertion point
    switch (key.code) {
    case EntryKeyCode::backspace:
        if (end == text.begin())
            return KeyResult::rejected;
        std::fill(end - 1, text.end(), 0);
        return KeyResult::accepted;
    case EntryKeyCode::clear:
        text.fill(0);
        return KeyResult::accepted;
    default:
        break;
    }
    const size_t at = key.replace ? 0 : size_t(end - text.begin());
    const size_t length = std::min<size_t>(key.maxLength, textSize);
    const KeyCharacter typed = characterOf(key.code, shifted);
    // With a limit of 8 and 7 characters entered, a letter passes (7 < 8) but a symbol is refused
    // (7 + 1 >= 8).
    if (at + (typed.needsTwoPlaces ? 1 : 0) >= length)
        return KeyResult::rejected;
    // Wiped only after the length check, so a refused key keeps the old text.
    if (key.replace)
        text.fill(0);
    text[at] = typed.character;
    // Stale bytes behind the old NUL would otherwise join the text; the last place has no room for
    // a NUL.
    if (at + 1 < textSize)
        text[at + 1] = 0;
    return KeyResult::accepted;
}

} // namespace vela
