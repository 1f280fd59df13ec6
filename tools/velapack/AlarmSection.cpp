/*
 * Compiles alarm groups from JSON into fixed-size records, stopping at the first error. Each group
 * starts as one record; its conditions are built as separate object records and copied into their
 * slots, while their texts and per-condition values go straight into the group. At both levels
 * named fields come first, because later steps ask which fields were named, and raw bytes come
 * last.
 */
#include "AlarmSection.h"

#include "data/Conditions.h"
#include "package/AlarmRecords.h"
#include "package/ScreenRecords.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vela {
namespace {

const RecordField &alarmField(const char *name)
{
    // The result of find() is used unchecked, so `name` has to be in the table.
    return *alarmFields.find(name);
}

// The per-condition fields of the group record that a condition names.
const char *const perConditionFields[] = {"priority", "alarmOptions", "outputAddress"};

// One condition: its record by object field names (type 14 unless named;
// compareValue without valueAddress2 or flags makes the constant the right
// operand), its `text`, and its value of the per-condition group fields.
bool compileCondition(const QJsonObject &object, const QString &path, uint32_t i, SectionCompiler &compiler,
                      Record *group)
{
    // The default type goes in before the named fields, so that a type given in the object
    // replaces it.
    Record condition(objectRecordSize);
    condition.set(*objectFields.find("type"), ObjectType::condition);
    QStringList otherKeys;
    if (!compiler.setNamedFields(object, path, objectFields, &condition, &otherKeys))
        return false;
    const RecordField &flags = *objectFields.find("flags");
    // A condition with only "compareValue": 5 gets the constant flag. Naming "flags" leaves the
    // choice to the project, and naming "valueAddress2" leaves the flag unset.
    if (condition.isNamed(*objectFields.find("compareValue")) && !condition.isNamed(flags)
        && !condition.isNamed(*objectFields.find("valueAddress2")))
        condition.set(flags, ConditionFlag::compareConstant);
    // What the object table doesn't know is a text, a per-condition group field or an error, so a
    // misspelt key stops the build.
    for (const QString &key : otherKeys) {
        const QString keyPath = memberPath(path, key);
        if (key == QLatin1String("text")) {
            QByteArray text;
            if (!compiler.panelText(object.value(key), keyPath, &text))
                return false;
            if (uint32_t(text.size()) > alarmTextLength)
                return compiler.fail(keyPath, QStringLiteral("has %1 bytes; an alarm text has at most %2")
                                                  .arg(text.size()).arg(alarmTextLength));
            // As many bytes are replaced as are put in, so the record keeps its size and later
            // offsets hold. A text of full length fills its slot to the last byte; a shorter one
            // leaves the rest as it was.
            group->bytes.replace(int(AlarmOffset::alarmTexts + alarmTextLength * i), text.size(), text);
            continue;
        }
        const auto known = std::find_if(std::begin(perConditionFields), std::end(perConditionFields),
                                        [&](const char *name) { return key == QLatin1String(name); });
        if (known == std::end(perConditionFields))
            return compiler.fail(keyPath, QStringLiteral("unknown field"));
        const RecordField &field = alarmField(*known);
        // A field named on the group already covers the values of its conditions, so a condition
        // may not set it again.
        if (group->isNamed(field))
            return compiler.fail(keyPath, QStringLiteral("the group sets \"%1\" already").arg(key));
        uint32_t value = 0;
        if (!compiler.scalar(object.value(key), keyPath, field, &value))
            return false;
        // The width is that of one element: with width 2, condition 3 writes 6 bytes past the
        // field's start.
        group->put(field.offset + field.width * i, field.width, value);
    }
    if (!compiler.setRawBytes(object, path, &condition))
        return false;
    // The copy comes after the raw bytes, so that they reach the group too.
    group->bytes.replace(int(alarmConditionOffset + objectRecordSize * i), int(objectRecordSize), condition.bytes);
    return true;
}

// A group: its fields by name, `name` (the list's title) and `conditions`;
// conditionCount is the number of conditions unless named.
bool compileGroup(const QJsonObject &object, const QString &path, SectionCompiler &compiler, QByteArray *records)
{
    Record group(alarmRecordSize);
    QStringList otherKeys;
    if (!compiler.setNamedFields(object, path, alarmFields, &group, &otherKeys))
        return false;
    for (const QString &key : otherKeys)
        if (key != QLatin1String("name") && key != QLatin1String("conditions"))
            return compiler.fail(memberPath(path, key), QStringLiteral("unknown field"));
    if (object.contains(QLatin1String("name"))) {
        const QString namePath = memberPath(path, QStringLiteral("name"));
        QByteArray name;
        if (!compiler.panelText(object.value(QLatin1String("name")), namePath, &name))
            return false;
        const RecordField &field = alarmField("groupName");
        if (group.isNamed(field))
            return compiler.fail(namePath, QStringLiteral("sets the same bytes as \"groupName\""));
        // A name must be shorter than its field, so at least one byte after it stays as the record
        // had it.
        if (uint32_t(name.size()) >= field.size())
            return compiler.fail(namePath, QStringLiteral("has %1 bytes; a group name has at most %2")
                                               .arg(name.size()).arg(field.size() - 1));
        group.bytes.replace(int(field.offset), name.size(), name);
    }
    const QJsonValue list = object.value(QLatin1String("conditions"));
    const QString listPath = memberPath(path, QStringLiteral("conditions"));
    // A missing list is allowed and gives a group without conditions, but an explicit null is
    // refused. The upper limit also keeps the slot offsets computed in compileCondition within the
    // room for conditions.
    if (!list.isUndefined() && (!list.isArray() || uint32_t(list.toArray().size()) > maxAlarmConditions))
        return compiler.fail(listPath, QStringLiteral("expects an array of up to %1 conditions").arg(maxAlarmConditions));
    const QJsonArray conditions = list.toArray();
    for (int i = 0; i < conditions.size(); ++i) {
        if (!conditions[i].isObject())
            return compiler.fail(indexPath(listPath, i), QStringLiteral("a condition is a JSON object"));
        if (!compileCondition(conditions[i].toObject(), indexPath(listPath, i), uint32_t(i), compiler, &group))
            return false;
    }
    const RecordField &count = alarmField("conditionCount");
    // A count given in the project is kept even if it differs from the length of the list.
    if (!group.isNamed(count))
        group.set(count, uint32_t(conditions.size()));
    if (!compiler.setRawBytes(object, path, &group))
        return false;
    // Only a finished group is appended, but groups before a failing one are already in `records`,
    // so its content is complete only when compileAlarms returns true.
    records->append(group.bytes);
    return true;
}

} // namespace

bool compileAlarms(const QJsonValue &alarms, SectionCompiler &compiler, QByteArray *records)
{
    const QJsonArray array = alarms.toArray();
    for (int g = 0; g < array.size(); ++g) {
        const QString path = indexPath(QStringLiteral("alarms"), g);
        if (!array[g].isObject())
            return compiler.fail(path, QStringLiteral("an alarm group is a JSON object"));
        if (!compileGroup(array[g].toObject(), path, compiler, records))
            return false;
    }
    return true;
}

} // namespace vela
