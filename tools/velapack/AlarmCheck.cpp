/*
 * Walks the alarm group records in order and appends a message for each reference the player would
 * not follow. Group-wide values are tested first, then each condition's addresses and text. A
 * problem never ends the walk, so one run reports them all, each with its group and condition
 * number.
 */
#include "AlarmCheck.h"

#include "data/Alarming.h"
#include "data/SystemBlock.h"
#include "package/AlarmRecords.h"

namespace vela {
namespace {

void checkCondition(const ConstAlarmRecord &group, uint32_t i, const QString &where, QStringList *problems)
{
    const QString condition = where + QStringLiteral("condition %1: ").arg(i);
    const uint32_t options = group.alarmOptions(i);
    // The 64-bit parameter keeps the sum from wrapping for addresses near the 32-bit limit. A
    // record that ends exactly at the block's size still fits.
    const auto pastBlock = [](uint64_t address) { return address + networkAlarmSize > SystemBlock::size; };
    if ((options & AlarmOption::networkInput) && pastBlock(group.condition(i).valueAddress()))
        problems->append(condition + QStringLiteral("its network alarm input record at %1 passes the end of the "
                                                    "system block; the player never sees it notify")
                                         .arg(group.condition(i).valueAddress()));
    if ((options & AlarmOption::networkOutput) && pastBlock(group.outputAddress(i)))
        problems->append(condition + QStringLiteral("its network alarm output record at %1 passes the end of the "
                                                    "system block; the player does not write it")
                                         .arg(group.outputAddress(i)));
    const QByteArray text(reinterpret_cast<const char *>(group.text(i)), int(alarmTextLength));
    // The length test guards text[7]. In "%[00120]" the five characters from index 2 give address
    // 120; if they are not a number, nothing is reported.
    if (text.startsWith("%[") && text.size() >= 8 && text[7] == ']') {
        bool isNumber = false;
        const uint address = text.mid(2, 5).toUInt(&isNumber);
        if (isNumber && address >= Alarming::indirectTextLimit)
            problems->append(condition + QStringLiteral("its text names address %1, at or past %2; the player "
                                                        "shows an empty text")
                                             .arg(address).arg(Alarming::indirectTextLimit));
    }
}

} // namespace

void checkAlarms(const QByteArray &alarms, uint32_t layerCount, QStringList *problems)
{
    for (uint32_t g = 0; const std::optional<ConstAlarmRecord> group = alarmAt(alarms, g); ++g) {
        const QString where = QStringLiteral("alarming.dat group %1: ").arg(g);
        // Layers count from 0, so with 5 layers 4 is the last valid screen. Only the first group's
        // value is tested.
        if (g == 0 && group->infoLayer() >= layerCount)
            problems->append(where + QStringLiteral("the alarm information screen %1 is past the layers (%2)")
                                         .arg(group->infoLayer()).arg(layerCount));
        const uint32_t count = group->conditionCount();
        if (count > maxAlarmConditions)
            problems->append(where + QStringLiteral("%1 conditions; the player reads %2").arg(count).arg(maxAlarmConditions));
        // A count above the maximum is reported once, and the loop stays within the conditions a
        // record has room for.
        for (uint32_t i = 0; i < count && i < maxAlarmConditions; ++i)
            checkCondition(*group, i, where, problems);
    }
}

} // namespace vela
