#include "data/Samplings.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <string>

namespace vela {

namespace {

constexpr int64_t firstRowDelay = 8;   // [s] from the load to the first row

// [s] to add to UTC for the local time at `now` (daylight saving included).
int32_t utcOffsetAt(const HostClock &clock, int64_t now)
{
    const LocalTime local = clock.localTime(now);
    const QDateTime asUtc(QDate(local.year, local.month, local.day), QTime(local.hour, local.minute, local.second),
                          Qt::UTC);
    return int32_t(asUtc.toSecsSinceEpoch() - now);
}

bool isSampledType(int type)
{
    return (type >= ValueType::singleBit && type <= ValueType::float32) || type == ValueType::signed8Alt;
}

} // namespace

SamplingRecord Samplings::record(uint32_t index)
{
    return SamplingRecord(reinterpret_cast<uint8_t *>(records.data()) + size_t(index) * samplingRecordSize);
}

void Samplings::loadSamplings(const QByteArray &member)
{
    records = member;
    states_.clear();
    heldValues = 0;
    const uint32_t count = uint32_t(std::min<size_t>(size_t(member.size()) / samplingRecordSize, maxSamplings));
    states_.resize(count);
    const int64_t now = clock.now();
    for (uint32_t i = 0; i < count; ++i) {
        startSampling(i, now);
        block.setU32(SystemAddress::samplingPeriod + 4 * i, record(i).samplePeriod());
    }
}

// The state of sampling `index` from its record, empty, its first row 8 s
// after `now`; a record that is not run leaves an empty state.
void Samplings::startSampling(uint32_t index, int64_t now)
{
    SamplingState &state = states_[index];
    heldValues -= state.samples.size();
    state = SamplingState();
    const SamplingRecord sampling = record(index);
    if (sampling.fault() != SamplingFault::none || heldValues + sampling.valueCount() > maxSampleValues)
        return;
    state.channelCount = sampling.channelCount();
    state.rowCount = sampling.rowCount();
    state.samplePeriod = sampling.samplePeriod();
    state.historySeconds = sampling.historyHours() * 3600u;   // a 32-bit word, as the record's
    for (uint32_t j = 0; j < state.channelCount; ++j) {
        const ObjectRecord channel = sampling.channel(j);
        state.channels.push_back({channel.valueAddress(), channel.bitNumber(), channel.valueType(), channel.count(),
                                  int32_t(channel.scale()), int32_t(channel.decimals()), int32_t(channel.offset()),
                                  int32_t(channel.colour2()), channel.textOffset()});
    }
    state.samples.assign(sampling.valueCount(), noSample);
    heldValues += state.samples.size();
    // The times are 32-bit words, as the trend views keep theirs.
    const uint32_t firstRow = uint32_t(now + firstRowDelay);
    state.firstRowTime = firstRow;
    state.nextSampleTime = firstRow - state.samplePeriod;
    state.endTime = firstRow + state.rowCount * state.samplePeriod;
    state.utcOffset = utcOffsetAt(clock, now);
}

bool Samplings::runSamplings()
{
    const int64_t now = clock.now();
    if (now <= clockNotSetUntil)
        return false;
    for (SamplingState &state : states_)
        state.due = state.rowCount != 0 && becomesDue(state, now);
    bool stored = false;
    for (uint32_t i = 0; i < states_.size(); ++i)
        if (states_[i].due) {
            storeRow(i, states_[i]);
            stored = true;
        }
    return stored;
}

bool Samplings::restingFor(int64_t seconds) const
{
    const int64_t now = clock.now();
    if (now <= clockNotSetUntil)
        return now + seconds <= clockNotSetUntil;
    for (const SamplingState &state : states_) {
        const uint32_t since = sinceNextRow(state, now);
        if (state.rowCount != 0 && (since >= state.samplePeriod || state.samplePeriod - since <= seconds))
            return false;
    }
    return true;
}

// A row is due once a whole period has passed since the last one: the next
// follows it by one period, or after a longer gap lies on the last multiple
// of the period. The difference is unsigned, so a clock set back counts as a
// long gap, and so does the first run of a period shorter than the 8 s
// before the first row (its ring then restarts on that run).
bool Samplings::becomesDue(SamplingState &state, int64_t now)
{
    const uint32_t period = state.samplePeriod;
    const uint32_t time = uint32_t(now);
    const uint32_t since = sinceNextRow(state, now);
    if (since < period)
        return false;
    state.nextSampleTime = since == period ? state.nextSampleTime + period : time - time % period;
    return true;
}

// Row f stands for the period centred on its time. A row before the ring's
// first restarts it; one past its end drops the oldest rows (an eighth of
// the ring at least, so that the ring moves seldom), or restarts it when
// that would drop more than a quarter of the buffer's values.
void Samplings::storeRow(uint32_t index, SamplingState &state)
{
    const int64_t period = state.samplePeriod;
    const int64_t rows = state.rowCount;
    const uint32_t rowTime = state.nextSampleTime;
    int64_t row = (period / 2 + int64_t(rowTime) - int64_t(state.firstRowTime)) / period;   // toward zero
    if (row < 0) {
        restart(state, rowTime);
        row = 0;
    } else if (row >= rows) {
        // At least one row, so that the new one lands inside the ring.
        const uint64_t dropped = uint64_t(row - rows + std::max<int64_t>(rows / 8, 1));
        if (dropped * state.channelCount > state.samples.size() / 4) {
            restart(state, rowTime);
            row = 0;
        } else {
            dropRows(state, dropped);
            row -= int64_t(dropped);
        }
    }
    state.currentRow = uint32_t(row);
    const size_t first = size_t(row) * state.channelCount;
    for (uint32_t j = 0; j < state.channelCount; ++j)
        state.samples[first + j] = readValue(state.channels[j]);
    state.due = false;
    if (trace)
        trace->traceEvent(TraceKind::samples, "sample " + std::to_string(index) + ' ' + std::to_string(row));
}

void Samplings::restart(SamplingState &state, uint32_t rowTime)
{
    state.firstRowTime = rowTime;
    state.endTime = rowTime + state.rowCount * state.samplePeriod;
    std::fill(state.samples.begin(), state.samples.end(), noSample);
}

// The rows from `rows` on move to the front; the rows freed at the end are
// empty, and the ring's times move on by as many periods.
void Samplings::dropRows(SamplingState &state, uint64_t rows)
{
    const size_t width = state.channelCount;
    const size_t used = size_t(state.rowCount) * width;
    const size_t kept = rows < state.rowCount ? used - size_t(rows) * width : 0;
    std::copy(state.samples.begin() + ptrdiff_t(used - kept), state.samples.begin() + ptrdiff_t(used),
              state.samples.begin());
    std::fill(state.samples.begin() + ptrdiff_t(kept), state.samples.begin() + ptrdiff_t(used), noSample);
    const uint32_t moved = uint32_t(rows * state.samplePeriod);
    state.firstRowTime += moved;
    state.endTime += moved;
}

void Samplings::applySamplingPeriods()
{
    std::vector<uint32_t> changed;
    for (uint32_t i = 0; i < states_.size(); ++i) {
        const uint32_t period = block.u32(SystemAddress::samplingPeriod + 4 * i);
        if (period >= 1 && period <= maxSamplePeriod && period != record(i).samplePeriod())
            changed.push_back(i);
    }
    if (changed.empty())
        return;
    QFile file(workingFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray old = file.readAll();
    file.close();
    const int64_t now = clock.now();
    for (uint32_t i : changed) {
        const size_t offset = size_t(i) * samplingRecordSize;
        if (size_t(old.size()) >= offset + samplingRecordSize)
            std::copy_n(old.constData() + offset, samplingRecordSize, records.data() + offset);
        record(i).setSamplePeriod(block.u32(SystemAddress::samplingPeriod + 4 * i));
        startSampling(i, now);
    }
    rewriteWorkingFile(old);
}

// All records in order over the old file's first bytes (what lies past them
// stays), written beside it and renamed over it: a crash or a failed write
// leaves the old file whole and no temporary file behind.
void Samplings::rewriteWorkingFile(const QByteArray &old) const
{
    QByteArray bytes = records;
    if (old.size() > bytes.size())
        bytes.append(old.mid(bytes.size()));
    QSaveFile file(workingFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(bytes) != bytes.size() || !file.flush())
        file.cancelWriting();
    file.commit();
}

uint32_t Samplings::readValue(const SamplingChannel &channel) const
{
    if (!isSampledType(channel.valueType))
        return 0;
    return uint32_t(block.readValue(channel.valueAddress, channel.valueType, channel.bitNumber));
}

} // namespace vela
