#include "graphics/DialogPreparation.h"

#include "data/ValueTypes.h"
#include "package/EventRecords.h"

#include <QDate>
#include <algorithm>
#include <cstring>

namespace vela {
namespace {

constexpr uint32_t editsPin = 0x8000;               // dialogFlags: the value is a PIN
constexpr uint32_t keepCellBits = 0x10;            // calendar dialogOptions: words 3..5 stay zero
constexpr uint32_t editsEnableBits = 1u << 31;     // alarm dialogOptions
constexpr uint32_t calendarStartMode = 20;         // calendar work area word 2 on entry
constexpr uint32_t displayObject = 2;              // the dialog's display object in its layer
constexpr uint8_t bcdNone = 0xFF;
constexpr int32_t lastSearchYear = 2107;           // the last year a calendar holds

// Two BCD digits; 0xFF for a number of 100 or more.
uint32_t bcd(uint32_t n) { return n >= 100 ? bcdNone : ((n / 10) << 4) | (n % 10); }

// Four BCD digits; 0xFFFF above 9999.
uint32_t bcd4(uint32_t n) { return n > 9999 ? 0xFFFF : (bcd(n / 100) << 8) | bcd(n % 100); }

// A time of day as the time dialogs hold it: hours in the second byte,
// minutes in the first; a part outside a day's range (a schedule's 255 among
// them) is the none value 0xFF.
uint32_t bcdTime(uint32_t hour, uint32_t minute)
{
    return ((hour < 24 ? bcd(hour) : bcdNone) << 8) | (minute < 60 ? bcd(minute) : bcdNone);
}

template <typename T>
T clampTo(T value, T minimum, T maximum)
{
    return value < minimum ? minimum : (value > maximum ? maximum : value);
}

// The value at the dialog's source, clamped to its limits, with the value
// type its display object shows; nullopt for types that store no number.
struct EntryValue {
    uint32_t word;
    uint8_t displayType;
};

std::optional<EntryValue> readClamped(const SystemBlock &block, const LayerRecord &layer)
{
    using namespace ValueType;
    const int type = layer.dialogValueType();
    const uint32_t source = layer.sourceAddress();
    const uint32_t raw = uint32_t(block.readValue(source, type, layer.dialogBit()));
    const uint32_t low = layer.dialogMin(), high = layer.dialogMax();
    switch (type) {
    case singleBit: case unsigned8: case unsigned16: case unsigned32:
        return EntryValue{clampTo(raw, low, high), unsigned32};
    case hex8: case hex16: case hex32:
        return EntryValue{clampTo(raw, low, high), uint8_t(type)};
    case signed8: case signed16: case signed32:
        return EntryValue{uint32_t(clampTo(int32_t(raw), int32_t(low), int32_t(high))), signed32};
    case float32:
        return EntryValue{bitsFromFloat(clampTo(floatFromBits(raw), floatFromBits(low), floatFromBits(high))),
                          float32};
    default:
        return std::nullopt;
    }
}

std::string twoDigits(uint32_t n)
{
    return {char('0' + (n / 10) % 10), char('0' + n % 10)};
}

// A zero-padded text field, up to its zero byte.
std::string fieldText(const uint8_t *bytes, size_t length)
{
    return std::string(reinterpret_cast<const char *>(bytes), std::find(bytes, bytes + length, 0) - bytes);
}

// The calendar a schedule names, when it lies inside the table.
std::optional<ConstCalendarRecord> calendarOf(const TimePrograms &programs, const ConstScheduleRecord &schedule)
{
    const int32_t index = schedule.calendarIndex();
    return index == noCalendar ? std::nullopt : programs.calendar(uint32_t(index));
}

// True when a day of weekday `weekday` (0 = Monday) is one of day code `code`.
bool dayCodeTakes(uint8_t code, int weekday)
{
    if (code <= DayCode::sunday)
        return weekday == code;
    if (code == DayCode::workdays)
        return weekday <= 4;
    if (code == DayCode::weekend)
        return weekday >= 5;
    return true;
}

// The next date from `today` on that `calendar` marks on a day of `code`;
// the months whose word is 0 are passed over whole.
std::optional<QDate> nextMarkedDate(const ConstCalendarRecord &calendar, QDate today, uint8_t code)
{
    int32_t year = std::max(today.year(), 1980);
    int32_t month = today.year() < 1980 ? 1 : today.month();
    int32_t firstDay = today.year() < 1980 ? 1 : today.day();
    for (; year <= lastSearchYear; ++year, month = 1) {
        for (; month <= 12; ++month, firstDay = 1) {
            const int64_t first = dayIndex(year, month, 1);
            if (calendar.dayBits(uint32_t(first / 32)) == 0)
                continue;
            for (int32_t day = firstDay; day <= 31; ++day) {
                const QDate date(year, month, day);
                if (date.isValid() && calendar.marked(dayIndex(year, month, day))
                    && dayCodeTakes(code, date.dayOfWeek() - 1))
                    return date;
            }
        }
    }
    return std::nullopt;
}

std::string nextDateText(const TimePrograms &programs, const SystemBlock &block,
                         const ConstScheduleRecord &schedule, uint8_t kind, uint32_t position)
{
    const std::optional<ConstCalendarRecord> calendar = calendarOf(programs, schedule);
    const QDate today(int(block.u32(SystemAddress::clockYear)), int(block.u32(SystemAddress::clockMonth)),
                      int(block.u32(SystemAddress::clockDay)));
    if (!calendar || !today.isValid() || today.year() > lastSearchYear)
        return {};
    const std::optional<QDate> date = nextMarkedDate(*calendar, today, schedule.dayCode(position));
    if (!date)
        return {};
    if (kind == 5)
        return std::to_string(date->year());
    return twoDigits(uint32_t(kind == 6 ? date->month() : date->day()));
}

} // namespace

void DialogPreparation::prepareDialog(uint32_t layerIndex)
{
    const std::optional<LayerRecord> found = project.runtimeRecords().layer(layerIndex);
    if (!found)
        return;
    const LayerRecord &layer = *found;
    const uint32_t area = layer.dialogAddress();
    if (uint64_t(area) + dialogWorkAreaSize > SystemBlock::size)
        return;   // the work area must lie inside the block
    SystemBlock &block = context.systemBlock;
    std::memset(block.data() + area, 0, dialogWorkAreaSize);
    const uint32_t param = layer.dialogParam();
    const ConstScheduleRecord schedule = programs.scheduleCopy();
    switch (dialogKind(layer.dialogFlags())) {
    case DialogKind::time:
        setWord(area, 0, bcdTime(block.u32(SystemAddress::clockHour), block.u32(SystemAddress::clockMinute)));
        break;
    case DialogKind::date:
        setWord(area, 0, bcd4(block.u32(SystemAddress::clockYear)) | (bcd(block.u32(SystemAddress::clockMonth)) << 16)
                             | (bcd(block.u32(SystemAddress::clockDay)) << 24));
        setDisplayValueType(layerIndex, layer.dialogValueType());
        break;
    case DialogKind::schedule:
        setWord(area, 0, 0xFFFFFFFF);
        setWord(area, 1, 0xFFFFFFFF);
        if (!(param & noDialogParam))
            programs.copyScheduleForEditing(layer.dialogIndex());
        break;
    case DialogKind::switchingTime:
        if (isScheduleEntry(param))
            setWord(area, 0, bcdTime(schedule.hour(param), schedule.minute(param)));
        break;
    case DialogKind::daySelector:
        if (isScheduleEntry(param))
            setWord(area, 0, schedule.dayCode(param));
        break;
    case DialogKind::calendar:
        setWord(area, 0, block.u32(SystemAddress::clockYear));
        setWord(area, 1, block.u32(SystemAddress::clockMonth) - 1);
        setWord(area, 2, calendarStartMode);
        if (!(layer.dialogOptions() & keepCellBits))
            for (uint32_t k = 3; k <= 5; ++k)
                setWord(area, k, 0xFFFFFFFF);
        programs.copyCalendarForEditing(layer.dialogIndex());
        break;
    case DialogKind::alarm:
        setWord(area, 0, layer.dialogIndex());
        if (layer.dialogOptions() & editsEnableBits) {
            setWord(area, 6, alarming.enableBits(layer.dialogIndex()));
            setWord(area, 1, 0xFFFFFFFF);
        }
        break;
    default:
        prepareValueEntry(layer, layerIndex, area);
        break;
    }
}

void DialogPreparation::prepareValueEntry(const LayerRecord &layer, uint32_t layerIndex, uint32_t area)
{
    SystemBlock &block = context.systemBlock;
    setDisplayLayout(layer, layerIndex);
    if (layer.dialogFlags() & editsPin) {
        // A code change starts empty: the current code is a secret, so it is
        // neither copied into the system block nor shown.
        setWord(area, 0, 0);
        setDisplayValueType(layerIndex, ValueType::unsigned32);
        return;
    }
    switch (layer.dialogValueType()) {
    case ValueType::hexArray:
        block.copyBytes(layer.sourceAddress(), area, std::min(layer.dialogLength() / 2, dialogWorkAreaSize));
        setDisplayValueType(layerIndex, ValueType::hexArray);
        return;
    case ValueType::text:
        block.copyBytes(layer.sourceAddress(), area, dialogWorkAreaSize);
        return;
    default:
        break;
    }
    if (const std::optional<EntryValue> value = readClamped(block, layer)) {
        setWord(area, 0, value->word);
        setDisplayValueType(layerIndex, value->displayType);
    }
}

// The display object formats its value like the object that opened the
// dialog (dialogSource, an object index), or plainly when there is none.
void DialogPreparation::setDisplayLayout(const LayerRecord &layer, uint32_t layerIndex)
{
    const ObjectRun run = project.screens().objectRun(layerIndex);
    if (run.count <= displayObject)
        return;
    const ScreenTables tables = project.runtimeRecords();
    const ObjectRecord display = *tables.object(run.first + displayObject);
    const std::optional<ObjectRecord> source = tables.object(layer.dialogSource());
    display.setScale(source ? source->scale() : 0);
    display.setDecimals(source ? source->decimals() : 0);
    display.setOffset(source ? source->offset() : 0);
    display.setColour2(source ? source->colour2() : 0);
    display.setTextOffset(source ? source->textOffset() : 0);
}

void DialogPreparation::setDisplayValueType(uint32_t layerIndex, uint8_t valueType)
{
    const ObjectRun run = project.screens().objectRun(layerIndex);
    if (run.count > displayObject)
        project.runtimeRecords().object(run.first + displayObject)->setValueType(valueType);
}

std::string scheduleListText(const TimePrograms &programs, const ProjectTables &project, const SystemBlock &block,
                             uint32_t schedule, uint8_t kind, uint32_t position)
{
    // The editors' working copy, the record past the table, has texts too.
    const std::optional<ConstScheduleRecord> record =
        schedule == programs.scheduleCount() ? programs.scheduleCopy() : programs.schedule(schedule);
    if (!record)
        return {};
    const uint8_t *bytes = record->data();
    const bool atEntry = kind >= 4 && kind <= 11;   // the kinds that read switching time `position`
    if (atEntry && position >= maxScheduleEntries)
        return {};
    switch (kind) {
    case 0:
        return fieldText(bytes + ScheduleOffset::scheduleName, 32);
    case 1:
        return twoDigits(schedule + 1);
    case 2: {
        const std::optional<ConstCalendarRecord> calendar = calendarOf(programs, *record);
        return calendar ? fieldText(calendar->data() + CalendarOffset::calendarName, 32) : std::string("None");
    }
    case 3:
        return twoDigits(uint32_t(int64_t(record->calendarIndex()) + 1));
    case 4: {
        const uint32_t text = record->dayCode(position);   // one of the ten texts of 16 bytes
        return text < 10 ? fieldText(bytes + ScheduleOffset::dayTexts + 16 * text, 16) : std::string();
    }
    case 5: case 6: case 7:
        return nextDateText(programs, block, *record, kind, position);
    case 8: case 9: {
        const uint8_t part = kind == 8 ? record->hour(position) : record->minute(position);
        return part == anyHour ? std::string("**") : twoDigits(part);
    }
    case 10:
        return twoDigits(record->second(position));
    case 11: {
        const int32_t event = record->eventIndex(position);
        const std::optional<ConstEventRecord> named = event == noEventIndex ? std::nullopt : project.event(uint32_t(event));
        return named ? fieldText(named->data() + EventOffset::eventName, 32) : std::string("-");
    }
    case 12:
        return twoDigits(bytes[ScheduleOffset::eventIndex + 1]);
    default:
        return {};
    }
}

} // namespace vela
