#include "touch/ValueEntry.h"

#include "touch/EditContext.h"
#include "touch/TextEntry.h"

#include <cstring>
#include <optional>

namespace vela {
namespace {

constexpr uint8_t shiftBit = 0x02;   // keyboardState: upper case and the shifted rows

bool isEntryKey(uint16_t key) { return key >= EntryKeyCode::digit0 && key <= EntryKeyCode::backspace; }
bool isLetterKey(uint16_t key) { return key >= EntryKeyCode::letterA && key <= EntryKeyCode::lastKey; }

} // namespace

EntryEngine entryEngineFor(uint32_t dialogFlags, uint16_t key)
{
    const uint32_t mode = dialogFlags >> 24;
    const uint32_t kind = dialogFlags & 0xFF;
    if (isLetterKey(key)) {
        if (kind & EntryKind::text)
            return EntryEngine::text;
        if ((kind & EntryKind::hexadecimal) || mode == EditMode::hexadecimal)
            return EntryEngine::hexadecimal;
        return EntryEngine::none;
    }
    if (!isEntryKey(key))
        return EntryEngine::none;
    switch (mode) {
    case EditMode::time: case EditMode::date: case EditMode::switchingTime:
        return EntryEngine::timeDate;
    case EditMode::scheduleDay:
        return EntryEngine::dayCode;
    case EditMode::hexadecimal:
        return EntryEngine::hexadecimal;
    default:
        break;
    }
    if (kind & EntryKind::floatingPoint)
        return EntryEngine::floatingPoint;
    if (kind & EntryKind::hexadecimal)
        return EntryEngine::hexadecimal;
    if (kind & EntryKind::signedNumber)
        return EntryEngine::signedScaled;
    if (kind & EntryKind::text)
        return EntryEngine::text;
    return EntryEngine::unsignedScaled;
}

void ValueEntry::enterKey(LayerRecord screen, EntryEngine engine, uint16_t key)
{
    const uint32_t flags = screen.dialogFlags();
    const EntryKey entryKey{key, (flags & EditFlag::restart) != 0, (flags & EditFlag::replace) != 0,
                            screen.dialogLength()};
    const std::optional<KeyResult> result = runEngine(screen, engine, entryKey);
    if (!result)
        return;
    // Every key an engine is given uses its edit flags up, one it ignores
    // too. The keyboard and the time and date entry find their place in the
    // value itself and keep the restart flag.
    const bool keepsRestart = engine == EntryEngine::text || engine == EntryEngine::timeDate;
    screen.setDialogFlags(flags & ~(EditFlag::replace | (keepsRestart ? 0 : EditFlag::restart)));
    if (*result == KeyResult::rejected)
        mixer.playTone(ErrorBeep::frequency, ErrorBeep::duration);
}

// None when no engine takes the key: the engine none or dayCode, or a work
// area past the end of the block.
std::optional<KeyResult> ValueEntry::runEngine(const LayerRecord &screen, EntryEngine engine, const EntryKey &key)
{
    const uint32_t area = screen.dialogAddress();
    switch (engine) {
    case EntryEngine::unsignedScaled:
        return editWord(area, [&](uint32_t &raw) { return unsignedEntry.key(key, scalingOf(screen), raw); });
    case EntryEngine::signedScaled:
        return editWord(area, [&](uint32_t &raw) { return signedEntry.key(key, scalingOf(screen), raw); });
    case EntryEngine::floatingPoint:
        return editWord(area, [&](uint32_t &bits) { return floatEntry.key(key, decimalsAllowedOf(screen), bits); });
    case EntryEngine::hexadecimal:
        if (screen.dialogValueType() == ValueType::hexArray)
            return editBytes(area, [&](EntryBytes &bytes) { return hexEntry.key(key, bytes); });
        return editWord(area, [&](uint32_t &value) { return hexEntry.key(key, value); });
    case EntryEngine::text: {
        const bool shifted = block.u8(SystemAddress::keyboardState) & shiftBit;
        return editBytes(area, [&](EntryBytes &text) { return enterTextKey(key, shifted, text); });
    }
    case EntryEngine::timeDate:
        return editWord(area, [&](uint32_t &value) {
            return timeDateEntry.key(key, screen.dialogFlags() >> 24, screen.dialogValueType(), value);
        });
    case EntryEngine::none:
    case EntryEngine::dayCode:
        break;
    }
    return std::nullopt;
}

// The 32-bit word of the work area, edited and written back unless the key
// was ignored; none when the word would pass the end of the block.
template <typename Edit>
std::optional<KeyResult> ValueEntry::editWord(uint32_t address, Edit edit)
{
    if (uint64_t(address) + sizeof(uint32_t) > SystemBlock::size)
        return std::nullopt;
    uint32_t value = block.u32(address);
    const KeyResult result = edit(value);
    if (result != KeyResult::ignored)
        block.setU32(address, value);
    return result;
}

template <typename Edit>
std::optional<KeyResult> ValueEntry::editBytes(uint32_t address, Edit edit)
{
    EntryBytes bytes;
    if (uint64_t(address) + bytes.size() > SystemBlock::size)
        return std::nullopt;
    std::memcpy(bytes.data(), block.data() + address, bytes.size());
    const KeyResult result = edit(bytes);
    if (result != KeyResult::ignored)
        std::memcpy(block.data() + address, bytes.data(), bytes.size());
    return result;
}

// A PIN is entered as it is; so is a value whose opening object is gone.
EntryScaling ValueEntry::scalingOf(const LayerRecord &screen) const
{
    const std::optional<ConstObjectRecord> source = project.screens().object(screen.dialogSource());
    if (!source || (screen.dialogFlags() & EditFlag::pinCheck))
        return EntryScaling{};
    return EntryScaling{int32_t(source->scale()), int32_t(source->colour2()), int32_t(source->offset()),
                        int32_t(source->decimals()), source->curveCount()};
}

uint32_t ValueEntry::decimalsAllowedOf(const LayerRecord &screen) const
{
    const std::optional<ConstObjectRecord> source = project.screens().object(screen.dialogSource());
    return source ? source->curveCount() : 0;
}

} // namespace vela
