/*
 * Collects timed steps in memory while recording and turns them into script text on request. Each
 * input method builds a step and passes it to add, which drops it unless a recording runs. Steps
 * keep absolute panel times; script derives the waits from them, so it can be called at any
 * moment, also during a recording.
 */
#include "TouchRecorder.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

namespace vela {

void TouchRecorder::start(int64_t ms)
{
    steps.clear();
    recording_ = true;
    endMs = ms;
}

// Only the first stop sets the end; the steps stay for script until the next start.
void TouchRecorder::stop(int64_t ms)
{
    if (recording_)
        endMs = ms;
    recording_ = false;
}

void TouchRecorder::press(int64_t ms, QPoint position)
{
    add({ms, Kind::press, position, 0, {}, 0});
}

// Replaces only a move directly before it, so a step in between keeps both moves and their order.
void TouchRecorder::move(int64_t ms, QPoint position)
{
    // The touch task samples the finger once a run: of several moves between
    // two sweeps only the last can count.
    if (recording_ && !steps.empty() && steps.back().kind == Kind::move && steps.back().ms == ms)
        steps.pop_back();
    add({ms, Kind::move, position, 0, {}, 0});
}

void TouchRecorder::release(int64_t ms)
{
    add({ms, Kind::release, QPoint(), 0, {}, 0});
}

void TouchRecorder::setClock(int64_t ms, int64_t seconds)
{
    add({ms, Kind::clock, QPoint(), seconds, {}, 0});
}

void TouchRecorder::write(int64_t ms, const ValueAddress &where, uint32_t value)
{
    add({ms, Kind::write, QPoint(), 0, where, value});
}

void TouchRecorder::add(const Step &step)
{
    if (recording_)
        steps.push_back(step);
}

QString TouchRecorder::script(const QStringList &header) const
{
    QStringList lines;
    for (const QString &line : header)
        lines << QStringLiteral("# ") + line;
    // Counts from the panel's start, not the recording's: press at 120, release at 200 and stop at
    // 500 give waits of 120, 80 and 300.
    int64_t at = 0;
    const auto waitUntil = [&](int64_t ms) {
        if (ms > at)
            lines << QStringLiteral("wait %1").arg(ms - at);
        at = std::max(at, ms);
    };
    for (const Step &step : steps) {
        waitUntil(step.ms);
        lines << line(step);
    }
    // While recording, endMs still holds the start time, so no closing wait is written.
    waitUntil(recording_ ? at : endMs);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString TouchRecorder::line(const Step &step)
{
    switch (step.kind) {
    case Kind::press:
        return QStringLiteral("press %1 %2").arg(step.position.x()).arg(step.position.y());
    case Kind::move:
        return QStringLiteral("move %1 %2").arg(step.position.x()).arg(step.position.y());
    case Kind::release:
        return QStringLiteral("release");
    case Kind::clock:
        // In the local time of the process, as velarun reads it.
        return QStringLiteral("clock ")
            + QDateTime::fromSecsSinceEpoch(step.seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Kind::write: {
        // The value as the signed number velarun's write takes.
        QString text = QStringLiteral("write %1 %2 %3").arg(step.where.address).arg(step.where.type).arg(int32_t(step.value));
        // Bit 0 adds no fourth number. A value of 4294967295 has become -1 by the cast above.
        if (step.where.bit != 0)
            text += QStringLiteral(" %1").arg(step.where.bit);
        return text;
    }
    }
    return QString();
}

} // namespace vela
