/*
 * Walks the sampling records in table order and then the objects of each layer, appending a line
 * of text per finding to the caller's list. Both passes share one count, the stored records capped
 * at maxSamplings: the first judges only those records, the second measures the trend objects'
 * references against the same number. A record's own fault() is asked first, and only a record
 * without a fault is weighed against the common value budget.
 */
#include "SamplingCheck.h"

#include "package/SamplingRecords.h"

#include <algorithm>

namespace vela {
namespace {

QString faultText(const ConstSamplingRecord &sampling, SamplingFault fault)
{
    switch (fault) {
    case SamplingFault::tooManyChannels:
        return QStringLiteral("channelCount %1 is above %2").arg(sampling.channelCount()).arg(maxSamplingChannels);
    case SamplingFault::noRows:
        return QStringLiteral("rowCount is 0");
    case SamplingFault::badPeriod:
        return QStringLiteral("samplePeriod %1 is outside 1..%2").arg(sampling.samplePeriod()).arg(maxSamplePeriod);
    case SamplingFault::tooFewValues:
        // The product is formed in 64 bits, so large row and channel counts cannot wrap round to a
        // small number in the message.
        return QStringLiteral("valueCount %1 is below rowCount x channelCount (%2)")
            .arg(sampling.valueCount())
            .arg(uint64_t(sampling.rowCount()) * sampling.channelCount());
    case SamplingFault::tooManyValues:
        return QStringLiteral("valueCount %1 is above %2").arg(sampling.valueCount()).arg(maxSampleValues);
    case SamplingFault::none:
        break;
    }
    return QString();
}

bool isTrendObject(uint8_t type)
{
    return type == ObjectType::trendFrame || type == ObjectType::trendCurve || type == ObjectType::trendController;
}

} // namespace

void checkSamplings(const QByteArray &samplings, const ConstScreenTables &screens, QStringList *problems)
{
    // The division drops an incomplete record at the end of the table.
    const uint32_t records = uint32_t(size_t(samplings.size()) / samplingRecordSize);
    const uint32_t loaded = std::min(records, maxSamplings);
    if (records > maxSamplings)
        problems->append(QStringLiteral("sampling.dat has %1 samplings; the player runs the first %2")
                             .arg(records).arg(maxSamplings));
    // The sum covers accepted records only. Were the budget 1000, records of 600, 500 and 300
    // values would give: accepted, refused, accepted at 900, because a refused record adds
    // nothing.
    uint64_t heldValues = 0;
    for (uint32_t i = 0; i < loaded; ++i) {
        const ConstSamplingRecord sampling(reinterpret_cast<const uint8_t *>(samplings.constData())
                                           + size_t(i) * samplingRecordSize);
        const QString where = QStringLiteral("sampling.dat record %1: ").arg(i);
        const SamplingFault fault = sampling.fault();
        if (fault != SamplingFault::none) {
            problems->append(where + faultText(sampling, fault) + QStringLiteral("; the player does not run it"));
        } else if (heldValues + sampling.valueCount() > maxSampleValues) {
            problems->append(where + QStringLiteral("its %1 values pass the panel's %2 sample values; "
                                                    "the player does not run it")
                                         .arg(sampling.valueCount()).arg(maxSampleValues));
        } else {
            heldValues += sampling.valueCount();
        }
    }
    for (uint32_t layer = 0; layer < screens.layerCount(); ++layer) {
        const ObjectRun run = screens.objectRun(layer);
        for (uint32_t j = 0; j < run.count; ++j) {
            const ConstObjectRecord object = *screens.layerObject(layer, j);
            // The capped count is the limit, so a reference to a stored record beyond the cap is
            // reported as well. With an empty table even index 0 is.
            if (isTrendObject(object.type()) && object.pictureRef() >= loaded)
                problems->append(QStringLiteral("layer %1 object %2 (record %3): sampling %4 is past sampling.dat "
                                                "(%5 samplings)")
                                     .arg(layer).arg(j).arg(run.first + j).arg(object.pictureRef()).arg(loaded));
        }
    }
}

} // namespace vela
