/*
 * Turns each JSON sampling into one fixed-size binary record and appends it to the output. Within
 * a record the order matters: named fields first, then the channels copied into their slots, then
 * the counts derived from both, and raw bytes last. Errors go to the shared compiler with the JSON
 * path of the offending value, and the first one ends the whole run. Records finished before it
 * stay in the output.
 */
#include "SamplingSection.h"

#include "package/SamplingRecords.h"
#include "package/ScreenRecords.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vela {
namespace {

const RecordField &samplingField(const char *name)
{
    // The name must be one that samplingFields holds, since the result of find is dereferenced
    // directly.
    return *samplingFields.find(name);
}

// One channel: a condition record by object field names (type 14 unless
// named); the sampling reads its valueAddress, bitNumber and valueType, and
// the trend cursor formats its values as a value display would (count,
// scale, decimals, offset, colour2, and `format`: the text in strings.dat
// that textOffset names).
bool compileChannel(const QJsonObject &object, const QString &path, uint32_t j, SectionCompiler &compiler,
                    Record *sampling)
{
    Record channel(objectRecordSize);
    // The default type goes in before the named fields are read, so a "type" in the JSON replaces
    // it.
    channel.set(*objectFields.find("type"), ObjectType::condition);
    QStringList otherKeys;
    if (!compiler.setNamedFields(object, path, objectFields, &channel, &otherKeys))
        return false;
    for (const QString &key : otherKeys) {
        const QString keyPath = memberPath(path, key);
        if (key != QLatin1String("format"))
            return compiler.fail(keyPath, QStringLiteral("unknown field"));
        const RecordField &textOffset = *objectFields.find("textOffset");
        // "format" and "textOffset" fill the same field, so naming both is refused rather than
        // letting one silently win.
        if (channel.isNamed(textOffset))
            return compiler.fail(keyPath, QStringLiteral("textOffset is named already"));
        QByteArray text;
        if (!compiler.panelText(object.value(key), keyPath, &text))
            return false;
        channel.set(textOffset, compiler.stringOffset(text));
    }
    if (!compiler.setRawBytes(object, path, &channel))
        return false;
    // Channel j has a fixed slot: channel 2 starts two object records after samplingChannelOffset.
    // The caller has already limited j to maxSamplingChannels.
    sampling->bytes.replace(int(samplingChannelOffset + objectRecordSize * j), int(objectRecordSize), channel.bytes);
    return true;
}

// Unless named: channelCount the number of channels, valueCount rows x
// channels, historyHours the whole hours that the rows span, rounded up.
void fillCounts(Record *sampling, uint32_t channels)
{
    const RecordField &count = samplingField("channelCount");
    if (!sampling->isNamed(count))
        sampling->set(count, channels);
    // Held in 64 bits so that the products below are computed without 32-bit overflow before they
    // are narrowed.
    const uint64_t rows = sampling->get(samplingField("rowCount"));
    const RecordField &values = samplingField("valueCount");
    // Reads channelCount back from the record, so a named count takes precedence over the array's
    // length; this is why the count is settled first. 100 rows of 4 channels give 400.
    if (!sampling->isNamed(values))
        sampling->set(values, uint32_t(rows * sampling->get(count)));
    const RecordField &hours = samplingField("historyHours");
    // Adding 3599 rounds up: 100 rows at 60 seconds are 6000 seconds, and 9599 / 3600 gives 2
    // hours. No rows give 0.
    if (!sampling->isNamed(hours))
        sampling->set(hours, uint32_t((rows * sampling->get(samplingField("samplePeriod")) + 3599) / 3600));
}

bool compileSampling(const QJsonObject &object, const QString &path, SectionCompiler &compiler, QByteArray *records)
{
    Record sampling(samplingRecordSize);
    QStringList otherKeys;
    if (!compiler.setNamedFields(object, path, samplingFields, &sampling, &otherKeys))
        return false;
    for (const QString &key : otherKeys)
        if (key != QLatin1String("channels"))
            return compiler.fail(memberPath(path, key), QStringLiteral("unknown field"));
    const QJsonValue list = object.value(QLatin1String("channels"));
    const QString listPath = memberPath(path, QStringLiteral("channels"));
    // The key may be left out, which gives a sampling without channels; any other value that is
    // not an array is an error.
    if (!list.isUndefined() && (!list.isArray() || uint32_t(list.toArray().size()) > maxSamplingChannels))
        return compiler.fail(listPath, QStringLiteral("expects an array of up to %1 channels").arg(maxSamplingChannels));
    const QJsonArray channels = list.toArray();
    for (int j = 0; j < channels.size(); ++j) {
        if (!channels[j].isObject())
            return compiler.fail(indexPath(listPath, j), QStringLiteral("a channel is a JSON object"));
        if (!compileChannel(channels[j].toObject(), indexPath(listPath, j), uint32_t(j), compiler, &sampling))
            return false;
    }
    fillCounts(&sampling, uint32_t(channels.size()));
    if (!compiler.setRawBytes(object, path, &sampling))
        return false;
    records->append(sampling.bytes);
    return true;
}

} // namespace

bool compileSamplings(const QJsonValue &samplings, SectionCompiler &compiler, QByteArray *records)
{
    const QJsonArray array = samplings.toArray();
    for (int s = 0; s < array.size(); ++s) {
        const QString path = indexPath(QStringLiteral("samplings"), s);
        if (!array[s].isObject())
            return compiler.fail(path, QStringLiteral("a sampling is a JSON object"));
        if (!compileSampling(array[s].toObject(), path, compiler, records))
            return false;
    }
    return true;
}

} // namespace vela
