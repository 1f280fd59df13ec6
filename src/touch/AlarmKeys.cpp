#include "touch/AlarmKeys.h"

namespace vela {
namespace {

constexpr uint32_t listObject = 90;               // the list's object in its screen, redrawn after a key
constexpr uint32_t enableEditing = 1u << 31;      // dialog option of the enable editor
constexpr uint32_t workAreaWords = 7;

// Work area words (AlarmViews.h).
namespace Word {
constexpr uint32_t group = 0, selected = 2, firstShown = 3, selectedId = 4, level = 5, enableBits = 6;
} // namespace Word

} // namespace

void AlarmKeys::alarmKey(const LayerRecord &screen, uint16_t key)
{
    const uint32_t area = screen.dialogAddress();
    if (uint64_t(area) + 4 * workAreaWords > SystemBlock::size)
        return;   // the work area must lie inside the block
    SystemBlock &block = context.systemBlock;
    const auto word = [&](uint32_t k) { return block.u32(area + 4 * k); };
    const auto setWord = [&](uint32_t k, uint32_t value) { block.setU32(area + 4 * k, value); };
    const uint32_t group = word(Word::group);
    const uint32_t selected = word(Word::selected);
    const bool editing = screen.dialogOptions() & enableEditing;

    switch (key) {
    case AlarmKey::previousGroup:
    case AlarmKey::nextGroup: {
        // The group stays one of the table's.
        const int64_t target = int64_t(group) + (key == AlarmKey::nextGroup ? 1 : -1);
        if (target < 0 || target >= int64_t(alarming.groupCount()))
            return;
        setWord(Word::group, uint32_t(target));
        setWord(Word::selected, 0);
        setWord(Word::firstShown, 0);
        break;
    }
    case AlarmKey::previousLine:
        if (selected > 0)
            setWord(Word::selected, selected - 1);
        break;
    case AlarmKey::nextLine:
        if (uint64_t(selected) + 1 < alarming.entryCount(group))
            setWord(Word::selected, selected + 1);
        break;
    case AlarmKey::acknowledge:
        if (gatedByPin(area))
            return;
        alarming.acknowledgeEntry(word(Word::selectedId));
        break;
    case AlarmKey::acknowledgeAll:
        if (gatedByPin(area))
            return;
        alarming.acknowledgeGroup(group);
        break;
    case AlarmKey::enableEditor:
        if (editing) {
            alarming.setEnableBits(group, word(Word::enableBits));
            navigator.gotoLayer(navigator.currentLayer() - 1, DrawMode::full);
        } else if (!gatedByPin(area)) {
            editEnableBits(screen, area);
        }
        return;
    default:
        return;
    }
    renderer.drawLayer(navigator.currentLayer(), listObject);
}

// The access level of the list's group is above the granted one and a code
// guards it: the PIN pop-up opens instead.
bool AlarmKeys::gatedByPin(uint32_t workArea)
{
    const uint32_t level = context.systemBlock.u32(workArea + 4 * Word::level);
    return level <= 0xFF && navigator.requestPin(uint8_t(level));
}

// The next screen becomes the enable editor of this group: the list's work
// area, origin and dialog fields, with the editing option and no access level.
void AlarmKeys::editEnableBits(const LayerRecord &screen, uint32_t workArea)
{
    const uint32_t next = navigator.currentLayer() + 1;
    const std::optional<LayerRecord> editor = project.runtimeRecords().layer(next);
    if (!editor)
        return;
    editor->setOriginX(screen.originX());
    editor->setOriginY(screen.originY());
    editor->setDialogAddress(workArea);
    editor->setDialogFlags(screen.dialogFlags());
    editor->setDialogIndex(screen.dialogIndex());
    editor->setDialogParam(screen.dialogParam());
    editor->setDialogOptions(screen.dialogOptions() | enableEditing);
    editor->setAccessLevel(0);
    // The editor starts from the group's enable bits.
    const uint32_t group = context.systemBlock.u32(workArea + 4 * Word::group);
    context.systemBlock.setU32(workArea + 4 * Word::enableBits, alarming.enableBits(group));
    navigator.gotoLayer(next, DrawMode::full);
}

} // namespace vela
