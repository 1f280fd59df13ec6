// The value entry of input screens: the digit, letter, clear, backspace,
// sign and decimal-point keys (codes 10..23 and 32..69) edit the screen's
// work area (dialogAddress: a 32-bit value, or 32 bytes of text or of a
// hexadecimal byte string) in place, key by key, through one of six
// engines chosen by the edit context; key 3 of the screen actions commits
// the result. ValueEntry owns the engines and their digit counts, which
// last from key to key and from one input screen to the next (each opening
// sets the restart or replace flag that resets them). A refused key sounds
// the error beep and leaves the work area as it was.
//
// The work area and the opening object come from the project: a work area
// that would pass the end of the system block takes no keys, and an opening
// object past the object table shows the value unscaled.
#pragma once

#include "audio/SoundClass.h"
#include "data/SystemBlock.h"
#include "package/ProjectTables.h"
#include "touch/FloatEntry.h"
#include "touch/HexEntry.h"
#include "touch/ScaledEntry.h"
#include "touch/TimeDateEntry.h"

#include <cstdint>
#include <optional>

namespace vela {

enum class EntryEngine {
    none,             // not an entry key of this screen
    timeDate,         // edit modes 1, 2 and 4
    dayCode,          // edit mode 5: the day code of the schedule being edited (the editor keys)
    hexadecimal,
    floatingPoint,
    signedScaled,
    text,
    unsignedScaled,
};

// Which engine key `key` of a screen with these dialogFlags drives: keys
// 10..23 by edit mode and then by entry kind, keys 32..69 only on a
// keyboard or a hexadecimal entry.
EntryEngine entryEngineFor(uint32_t dialogFlags, uint16_t key);

class ValueEntry {
public:
    // `block` holds the work areas and the keyboard state; `project` the
    // opening objects with their scaling; `mixer` beeps.
    ValueEntry(SystemBlock &block, const ProjectTables &project, SoundClass &mixer)
        : block(block), project(project), mixer(mixer)
    {
    }

    // Key `key` of input screen `screen` through `engine` (entryEngineFor);
    // none and dayCode do nothing here. Every key an engine is given clears
    // the screen's edit flags as that engine asks, a key it ignores too.
    void enterKey(LayerRecord screen, EntryEngine engine, uint16_t key);

private:
    std::optional<KeyResult> runEngine(const LayerRecord &screen, EntryEngine engine, const EntryKey &key);
    template <typename Edit> std::optional<KeyResult> editWord(uint32_t address, Edit edit);
    template <typename Edit> std::optional<KeyResult> editBytes(uint32_t address, Edit edit);
    EntryScaling scalingOf(const LayerRecord &screen) const;
    uint32_t decimalsAllowedOf(const LayerRecord &screen) const;

    SystemBlock &block;
    const ProjectTables &project;
    SoundClass &mixer;
    ScaledEntry unsignedEntry{Signedness::unsignedValue};
    ScaledEntry signedEntry{Signedness::signedValue};
    FloatEntry floatEntry;
    HexEntry hexEntry;
    TimeDateEntry timeDateEntry;
};

} // namespace vela
