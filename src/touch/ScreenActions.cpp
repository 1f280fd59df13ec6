/*
 * Carries out what touched objects ask for: it prepares input screens, dispatches key codes and
 * commits entries. The open methods copy the object's edit context into the target layer's runtime
 * record and then show that layer, so the fields have to be set before gotoLayer. Later keys and
 * OK find the record again through the current layer. The edit mode in the top byte of dialogFlags
 * and the PIN flags choose how commit finishes, and its result decides whether the screen closes.
 */
#include "touch/ScreenActions.h"

#include "data/ValueOperation.h"
#include "graphics/PanelPicture.h"
#include "package/EventRecords.h"

#include <optional>

namespace vela {
namespace {

// Styles of touch actions.
namespace ActionStyle {
constexpr uint8_t goToScreen = 0;
constexpr uint8_t compute = 1;
constexpr uint8_t key = 2;
} // namespace ActionStyle

// Styles of touch lists that open an editor.
namespace EditorStyle {
constexpr uint8_t schedule = 0;
constexpr uint8_t calendar = 16;
constexpr uint8_t eventTrigger = 32;
} // namespace EditorStyle

constexpr uint32_t noEvent = 0xFFFFFFFF;            // textOffset and pictureRef of an event trigger
constexpr uint32_t showsCountdown = 0x01;          // event trigger flag: its own value shows the countdown

constexpr uint32_t objectFlagReplace = 0x20;      // the opening object asks to replace on the first digit
constexpr uint32_t pinMaximum = 99999999;         // eight decimal digits
constexpr uint8_t pinDigits = 8;

// The top byte holds the edit mode and the lower 24 bits the edit flags, so mode 3 with flag
// 0x1000 is 0x03001000.
uint32_t editModeOf(uint32_t dialogFlags) { return dialogFlags >> 24; }

uint32_t dialogFlagsFor(uint32_t mode, uint32_t editFlags) { return (mode << 24) | editFlags; }

// The value of a BCD byte (two decimal digits), or -1 when a digit is above 9.
int bcdValue(uint32_t byte)
{
    // Just the low byte counts, so callers can shift a word without masking it. 0x59 gives 59 and
    // 0x5A gives -1.
    const uint32_t high = (byte >> 4) & 0xF;
    const uint32_t low = byte & 0xF;
    return high > 9 || low > 9 ? -1 : int(high * 10 + low);
}

int daysInMonth(int month, int year)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && year % 4 == 0 ? 29 : days[month - 1];
}

// The plain word or byte at a 64-bit address: 0 when it lies outside the
// block, so that an address near 2^32 plus an offset cannot wrap.
uint32_t wordAt(const SystemBlock &block, uint64_t address)
{
    return address <= SystemBlock::size - 4 ? block.u32(uint32_t(address)) : 0;
}

uint8_t byteAt(const SystemBlock &block, uint64_t address)
{
    return address < SystemBlock::size ? block.u8(uint32_t(address)) : 0;
}

bool withinLimits(uint32_t value, int type, uint32_t minimum, uint32_t maximum)
{
    if (type == ValueType::float32) {
        const float v = floatFromBits(value);
        return v >= floatFromBits(minimum) && v <= floatFromBits(maximum);   // NaN is outside
    }
    // The limits come as bit patterns in the value's own type: 0xFFFFFFFF is -1 for a signed type
    // and the largest number for an unsigned one.
    if (valueTypeInfo(type).isSigned)
        return int32_t(value) >= int32_t(minimum) && int32_t(value) <= int32_t(maximum);
    return value >= minimum && value <= maximum;
}

// The type a plain value is stored with: the wider integer types and float
// as themselves, every other type from 2 to 11 as one unsigned byte.
int storeTypeOf(int type)
{
    using namespace ValueType;
    switch (type) {
    case signed8: case unsigned16: case hex16: case signed16: case unsigned32: case hex32: case signed32: case float32:
        return type;
    default:
        return unsigned8;
    }
}

} // namespace

void ScreenActions::actionObject(uint32_t objectIndex, SendBatch &batch)
{
    const std::optional<ConstObjectRecord> object = project.screens().object(objectIndex);
    if (!object)
        return;
    switch (object->style()) {
    case ActionStyle::goToScreen:
        navigator.gotoLayer(object->linkLayer(), DrawMode::full);
        break;
    case ActionStyle::compute:
        applyValueOperation(context.systemBlock, *object);
        markLink(object->datapointLink(), batch);
        break;
    case ActionStyle::key:
        pressKey(object->keyCode(), batch);
        break;
    default:
        break;
    }
}

void ScreenActions::openValueEntry(uint32_t objectIndex)
{
    // The click comes before the lookups, so a touch sounds even when there is no screen to open.
    click();
    const ScreenTables tables = project.runtimeRecords();
    const std::optional<ObjectRecord> object = tables.object(objectIndex);
    const std::optional<LayerRecord> screen = object ? tables.layer(object->linkLayer()) : std::nullopt;
    if (!screen)
        return;
    screen->setDialogSource(objectIndex);
    // Two addresses are kept apart: keys edit the work area at dialogAddress, and on OK storeValue
    // writes the result to sourceAddress.
    screen->setSourceAddress(object->valueAddress());
    screen->setDialogAddress(object->valueAddress2());
    screen->setDialogBit(object->bitNumber());
    screen->setDialogValueType(object->valueType());
    screen->setDialogLength(object->count());
    screen->setDialogMin(object->minValue());
    screen->setDialogMax(object->maxValue());
    screen->setAccessLevel(0);
    const uint32_t flags = object->flags();
    // The object's flags are taken over whole, top byte included, so that byte becomes the edit
    // mode commit reads. Restart makes the first key set the digit counts afresh; replace lets the
    // first digit start a new value.
    screen->setDialogFlags(flags | EditFlag::restart | ((flags & objectFlagReplace) ? EditFlag::replace : 0));
    navigator.gotoLayer(object->linkLayer(), DrawMode::full);
}

void ScreenActions::openSpecialEntry(uint32_t objectIndex)
{
    click();
    const ScreenTables tables = project.runtimeRecords();
    const std::optional<ObjectRecord> object = tables.object(objectIndex);
    const std::optional<LayerRecord> screen = object ? tables.layer(object->linkLayer()) : std::nullopt;
    if (!screen)
        return;
    screen->setDialogAddress(object->valueAddress());
    screen->setAccessLevel(object->accessByte());
    switch (object->type()) {
    case ObjectType::infoScreenArea:
        screen->setDialogFlags(dialogFlagsFor(EditMode::information, 0));
        screen->setDialogIndex(object->pictureRef());
        screen->setDialogParam(0);
        screen->setDialogOptions(object->flags());
        break;
    case ObjectType::pinChangeArea:
        preparePinChange(*screen, *object, objectIndex);
        break;
    case ObjectType::clockSettingArea:
        if (object->style() == 0) {
            screen->setDialogFlags(dialogFlagsFor(EditMode::time, EditFlag::replace | EditFlag::restart));
            screen->setDialogValueType(ValueType::bcdTime);
        } else if (object->style() <= 3) {
            screen->setDialogFlags(dialogFlagsFor(EditMode::date, EditFlag::replace | EditFlag::restart));
            // Styles 1..3 map to three consecutive value types: style 1 is bcdDateDmy itself,
            // style 3 the second after it. Reordering those types would break the mapping.
            screen->setDialogValueType(uint8_t(ValueType::bcdDateDmy - 1 + object->style()));
        }
        break;
    default:
        break;   // the screen uses its own context
    }
    navigator.gotoLayer(object->linkLayer(), DrawMode::full);
}

// Sets up both records, because the area displays the PIN while the input screen holds the edit
// context. openSpecialEntry has already put the area's access byte in accessLevel, which changePin
// uses as the level whose code changes.
void ScreenActions::preparePinChange(LayerRecord screen, ObjectRecord area, uint32_t areaIndex)
{
    // commit looks at the edit mode before the pinChange flag, so the area's own flags must not
    // carry a mode that is handled there first.
    screen.setDialogFlags(area.flags() | EditFlag::pinChange | EditFlag::replace | EditFlag::restart);
    screen.setSourceAddress(area.valueAddress());
    screen.setDialogValueType(ValueType::unsigned32);
    screen.setDialogSource(areaIndex);
    screen.setDialogMin(0);
    screen.setDialogMax(pinMaximum);
    screen.setDialogLength(pinDigits);
    // The area shows the new PIN as a plain eight-digit number.
    area.setScale(1);
    area.setDecimals(0);
    area.setOffset(0);
    area.setColour2(1);
    area.setCount(pinDigits);
    area.setCurveCount(0);
}

void ScreenActions::openEditor(uint32_t objectIndex, SendBatch &batch)
{
    click();
    const ScreenTables tables = project.runtimeRecords();
    const std::optional<ObjectRecord> object = tables.object(objectIndex);
    if (object && object->style() == EditorStyle::eventTrigger)
        return triggerEvent(*object, objectIndex, batch);
    if (!object || (object->style() != EditorStyle::schedule && object->style() != EditorStyle::calendar))
        return;
    const std::optional<LayerRecord> screen = tables.layer(object->linkLayer());
    if (!screen)
        return;
    const uint32_t mode = object->style() == EditorStyle::schedule ? EditMode::schedule : EditMode::calendar;
    screen->setDialogFlags(dialogFlagsFor(mode, 0));
    screen->setDialogAddress(object->valueAddress());
    screen->setAccessLevel(object->accessByte());
    screen->setDialogIndex(object->textOffset());
    screen->setDialogParam(0);
    screen->setDialogOptions(object->flags());
    navigator.gotoLayer(object->linkLayer(), DrawMode::full);
}

// An event trigger leaves event `textOffset` to the delayed-action task,
// counting down from colour2, and performs event `pictureRef` at once. An
// event index past the event table registers or performs nothing.
void ScreenActions::triggerEvent(ObjectRecord trigger, uint32_t triggerIndex, SendBatch &batch)
{
    const std::optional<ConstEventRecord> delayed =
        trigger.textOffset() == noEvent ? std::nullopt : project.event(trigger.textOffset());
    // Without an entry nothing is delayed, but the immediate event below still runs.
    DelayedAction *entry = delayed ? context.delayedActions.registerEvent(int32_t(trigger.textOffset())) : nullptr;
    if (entry) {
        entry->actionCount = int32_t(delayed->actions());
        entry->countdown = int32_t(trigger.colour2());
        for (uint32_t j = 0; j < delayed->actions(); ++j)
            entry->actions[j] = j;
        if (trigger.flags() & showsCountdown) {
            entry->owner = triggerIndex;
            // The starting count becomes the operand and the trigger's own value operation runs
            // with it, so the block holds the first count at once.
            trigger.setOperand(trigger.colour2());
            applyValueOperation(context.systemBlock, ConstObjectRecord(trigger.data()));
        }
    }
    events.performValueOperations(trigger.pictureRef(), batch);
}

void ScreenActions::pressKey(uint16_t key, SendBatch &batch)
{
    // The record is looked up for each key from the layer now shown. Without one, keys that need
    // no screen, such as logOut, still work.
    const std::optional<LayerRecord> screen = project.runtimeRecords().layer(navigator.currentLayer());
    switch (key) {
    case KeyCode::back:
        if (screen)
            navigator.closeInputScreen(*screen);
        break;
    case KeyCode::ok:
        if (screen && commit(*screen, batch) == AfterCommit::close)
            navigator.closeInputScreen(*screen);
        break;
    case KeyCode::background:
        applyBackground();
        break;
    case KeyCode::storeSamplings:
        samplings.applySamplingPeriods();
        break;
    case KeyCode::logOut:
        navigator.logout();
        break;
    default:
        // The ranges are tried in order and the rest is left to the entry engines: code 74 lies in
        // the calendar range and 160 in the schedule range, while digit code 12 lies in neither.
        if (screen && key >= AlarmKey::previousGroup && key <= AlarmKey::enableEditor)
            alarmKeys.alarmKey(*screen, key);
        else if (screen && key >= EditorKey::previousYear && key <= EditorKey::calendarLast)
            editorKeys.calendarKey(*screen, key);
        else if (screen && key >= EditorKey::firstDayCode && key <= EditorKey::previousCalendar)
            editorKeys.scheduleKey(*screen, key);
        else if (screen)
            entryKey(*screen, key);
        break;
    }
}

void ScreenActions::entryKey(LayerRecord screen, uint16_t key)
{
    // The engine depends on both the flags and the key. A day code belongs to a schedule entry,
    // not to a typed value, so it bypasses valueEntry.
    const EntryEngine engine = entryEngineFor(screen.dialogFlags(), key);
    if (engine == EntryEngine::dayCode)
        editorKeys.setDayCode(screen, key);
    else
        valueEntry.enterKey(screen, engine, key);
}

ScreenActions::AfterCommit ScreenActions::commit(LayerRecord screen, SendBatch &batch)
{
    // The edit mode is tested before the PIN flags, and a screen with neither stores a plain
    // value. Time, date, editor and PIN change entries close even after an error beep; a failed
    // PIN check or a value outside its limits keeps the screen open for another try.
    const uint32_t flags = screen.dialogFlags();
    switch (editModeOf(flags)) {
    case EditMode::time:
        commitTime(screen);
        return AfterCommit::close;
    case EditMode::date:
        commitDate(screen);
        return AfterCommit::close;
    case EditMode::schedule:
    case EditMode::switchingTime:
    case EditMode::calendar:
        if (!editorKeys.commitEditor(screen))
            errorBeep();
        return AfterCommit::close;
    default:
        break;
    }
    if (flags & EditFlag::pinCheck)
        return checkPin(screen);
    if (flags & EditFlag::pinChange) {
        changePin(screen);
        return AfterCommit::close;
    }
    return commitValue(screen, batch);
}

void ScreenActions::commitTime(const LayerRecord &screen)
{
    // The hour is in the second byte and the minute in the lowest: 0x2359 is 23:59.
    const uint32_t entry = wordAt(context.systemBlock, screen.dialogAddress());
    const int hour = bcdValue(entry >> 8);
    const int minute = bcdValue(entry);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        errorBeep();
        return;
    }
    // Both parts are checked before the first write, so a bad entry leaves the clock as it was.
    // Seconds go to 0, the start of the minute entered.
    context.systemBlock.setU32(SystemAddress::clockHour, uint32_t(hour));
    context.systemBlock.setU32(SystemAddress::clockMinute, uint32_t(minute));
    context.systemBlock.setU32(SystemAddress::clockSecond, 0);
}

void ScreenActions::commitDate(const LayerRecord &screen)
{
    const uint32_t entry = wordAt(context.systemBlock, screen.dialogAddress());
    // The word reads day, month, century, year from the top byte down: 0x31122024 is 31 December
    // 2024.
    const int century = bcdValue(entry >> 8);
    const int yearInCentury = bcdValue(entry);
    const int month = bcdValue(entry >> 16);
    const int day = bcdValue(entry >> 24);
    const int year = century * 100 + yearInCentury;
    // The parts are tested on their own because a bad digit can hide in the sum: century 21 with
    // year -1 gives 2099, which is in range. The month test has to stand before daysInMonth, which
    // uses the month as a table index.
    const bool valid = century >= 0 && yearInCentury >= 0 && year >= 2000 && year <= 2999 && month >= 1
        && month <= 12 && day >= 1 && day <= daysInMonth(month, year);
    if (!valid) {
        errorBeep();
        return;
    }
    context.systemBlock.setU32(SystemAddress::clockDay, uint32_t(day));
    context.systemBlock.setU32(SystemAddress::clockMonth, uint32_t(month));
    context.systemBlock.setU32(SystemAddress::clockYear, uint32_t(year));
}

// The work area holds the PIN entered, the level asked for and a word that,
// when 0, makes the granted screen the return screen.
ScreenActions::AfterCommit ScreenActions::checkPin(LayerRecord screen)
{
    const uint64_t area = screen.dialogAddress();
    const uint32_t entry = wordAt(context.systemBlock, area);
    const int asked = byteAt(context.systemBlock, area + 4);
    // Searching from the highest level down to the one asked lets a higher level's code open a
    // lower one: asking 3 accepts the codes of 3 and above. An asked level above accessLevels
    // skips the loop and is refused.
    for (int level = PanelSettings::accessLevels; level >= asked; --level) {
        // Levels outside 1..8 have no code (offset 104 is the timeout).
        const uint32_t code = context.settings.accessCode(level);
        // A level with code 0 is passed over, so an entry of 0, which wordAt also gives outside
        // the block, matches nothing.
        if (code == 0 || code != entry)
            continue;
        // The login is for the level asked, even when a higher level's code matched.
        navigator.login(asked);
        // The return screen is set here because pressKey closes the input screen as soon as commit
        // returns.
        if (byteAt(context.systemBlock, area + 8) == 0)
            navigator.returnToGrantedScreen(screen);
        return AfterCommit::close;
    }
    errorBeep();
    return AfterCommit::stayOpen;
}

void ScreenActions::changePin(const LayerRecord &screen)
{
    const uint32_t code = wordAt(context.systemBlock, screen.dialogAddress());
    // preparePinChange set these limits to 0..99999999. A code of 0 passes, and checkPin then
    // skips that level.
    if (code < screen.dialogMin() || code > screen.dialogMax()) {
        errorBeep();
        return;
    }
    context.systemBlock.writeValue(screen.sourceAddress(), ValueType::unsigned32, code);
    context.settings.setAccessCode(screen.accessLevel(), code);
}

ScreenActions::AfterCommit ScreenActions::commitValue(const LayerRecord &screen, SendBatch &batch)
{
    const bool stored = storeValue(screen);
    const std::optional<ConstObjectRecord> source = project.screens().object(screen.dialogSource());
    if (source)
        markLink(source->datapointLink(), batch);
    if (stored)
        return AfterCommit::close;
    errorBeep();
    return AfterCommit::stayOpen;
}

// False when the value lies outside the screen's limits (nothing written).
bool ScreenActions::storeValue(const LayerRecord &screen)
{
    const int type = screen.dialogValueType();
    switch (type) {
    case ValueType::hexArray:
        // dialogLength counts hexadecimal digits here, two to a byte: 8 digits copy 4 bytes.
        context.systemBlock.copyBytes(screen.dialogAddress(), screen.sourceAddress(), screen.dialogLength() / 2);
        return true;
    case ValueType::text:
        context.systemBlock.copyBytes(screen.dialogAddress(), screen.sourceAddress(), screen.dialogLength());
        return true;
    default:
        break;
    }
    // Text has already returned above. A type outside these bounds counts as stored, which closes
    // the screen with nothing written.
    if (type < ValueType::unsigned8 || type > ValueType::text)
        return true;   // no number to store
    const uint32_t value = wordAt(context.systemBlock, screen.dialogAddress());
    if (!withinLimits(value, type, screen.dialogMin(), screen.dialogMax()))
        return false;
    // The limits are checked on the whole word before it is narrowed, so 300 entered for a byte is
    // compared as 300 and not as 44.
    context.systemBlock.writeValue(screen.sourceAddress(), storeTypeOf(type), value);
    return true;
}

void ScreenActions::applyBackground()
{
    const uint32_t number = context.systemBlock.u32(SystemAddress::selectedBackground);
    context.settings.setBackgroundNumber(number);
    loadBackground(context.archive, number, context.settings.backgroundCount(), &context.backgroundPicture);
    // The current layer is drawn again in full after the picture is loaded, so the new background
    // appears.
    navigator.gotoLayer(navigator.currentLayer(), DrawMode::full);
}

void ScreenActions::markLink(uint32_t link, SendBatch &batch)
{
    datapoints.markForSend(batch, link);
}

void ScreenActions::errorBeep()
{
    mixer.playTone(ErrorBeep::frequency, ErrorBeep::duration);
}

void ScreenActions::click()
{
    mixer.playSound(-1);
}

} // namespace vela
