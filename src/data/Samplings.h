// The samplings: each stores the values of up to 20 channels of the system
// block every period into a ring of rows, which the trend views draw. The
// unit owns the records of "sampling.dat" and the run state of each
// sampling, runs them (task type 5) by the host clock, and applies the
// periods that the panel asks for in the period words (65100 + 4 i),
// rewriting the sampling.dat of the working directory when there is one.
// Histories start empty at every start and are never written anywhere.
//
// Records come from the package: a record that SamplingRecord::fault()
// rejects, or whose buffer would pass the panel's sample budget, is not run
// (its state has rowCount 0 and no samples); records past the 100th are not
// loaded; every row and value index stays inside rowCount * channelCount.
#pragma once

#include "data/HostClock.h"
#include "data/PanelTrace.h"
#include "data/SamplingState.h"
#include "data/SystemBlock.h"
#include "package/SamplingRecords.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace vela {

// Up to this host time (2012-10-12) the clock counts as not set, and the
// samplings store nothing [s since 1970].
constexpr int64_t clockNotSetUntil = 1349999999;

class Samplings {
public:
    // `workingFile` is the sampling.dat that applying changed periods reads
    // back and rewrites (the runtime names the one in the working
    // directory); `trace` may be null.
    Samplings(SystemBlock &block, const HostClock &clock, QString workingFile, PanelTrace *trace)
        : block(block), clock(clock), workingFile(std::move(workingFile)), trace(trace)
    {
    }

    // The start-up step: takes the member as read (a null array when it is
    // missing), starts every sampling empty with its first row 8 s from now
    // and writes each period word.
    void loadSamplings(const QByteArray &member);

    uint32_t samplingCount() const { return uint32_t(states_.size()); }
    // The run state of each sampling, by index (the trend views read them).
    const std::vector<SamplingState> &states() const { return states_; }
    // Scenes that lay out rows directly (the trend views' tests and
    // benchmark) write the states here after start-up; the panel never does.
    std::vector<SamplingState> &sceneStates() { return states_; }

    // The sampling task's body: every sampling whose next row is due stores
    // it, moving its ring forward or restarting it first where it must.
    // True when a row was stored.
    bool runSamplings();
    // Whether no row can become due within `seconds` of the host clock from
    // now: until then a run stores nothing, however late it comes.
    bool restingFor(int64_t seconds) const;

    // The key that stores the sampling data: each sampling whose period word
    // holds another period in 1..86400 takes the record of the working file
    // and that period, and starts again empty; then the working file is
    // rewritten with all records. Without a working file nothing changes.
    void applySamplingPeriods();

    // The value of a channel: the typed read of the bit and number types
    // (1..8 and 32); every other type reads 0.
    uint32_t readValue(const SamplingChannel &channel) const;

private:
    SamplingRecord record(uint32_t index);
    void startSampling(uint32_t index, int64_t now);
    // Seconds from the next row's time to `now`, unsigned: a clock set back
    // counts as a long gap.
    static uint32_t sinceNextRow(const SamplingState &state, int64_t now)
    {
        return uint32_t(now) - state.nextSampleTime;
    }
    static bool becomesDue(SamplingState &state, int64_t now);
    void storeRow(uint32_t index, SamplingState &state);
    static void restart(SamplingState &state, uint32_t rowTime);
    static void dropRows(SamplingState &state, uint64_t rows);
    void rewriteWorkingFile(const QByteArray &old) const;

    SystemBlock &block;
    const HostClock &clock;
    const QString workingFile;
    PanelTrace *trace;
    QByteArray records;                  // sampling.dat as loaded; applied periods change it
    std::vector<SamplingState> states_;  // one per loaded record
    uint64_t heldValues = 0;             // sample words of all states together
};

} // namespace vela
