#include "TouchRecorder.h"

#include <QStringList>
#include <algorithm>

namespace vela {

void TouchRecorder::start(int64_t ms)
{
    steps.clear();
    recording_ = true;
    endMs = ms;
}

void TouchRecorder::stop(int64_t ms)
{
    if (recording_)
        endMs = ms;
    recording_ = false;
}

void TouchRecorder::press(int64_t ms, QPoint position)
{
    add({ms, Kind::press, position});
}

void TouchRecorder::move(int64_t ms, QPoint position)
{
    // The touch task samples the finger once a run: of several moves between
    // two sweeps only the last can count.
    if (recording_ && !steps.empty() && steps.back().kind == Kind::move && steps.back().ms == ms)
        steps.pop_back();
    add({ms, Kind::move, position});
}

void TouchRecorder::release(int64_t ms)
{
    add({ms, Kind::release, QPoint()});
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
    int64_t at = 0;
    const auto waitUntil = [&](int64_t ms) {
        if (ms > at)
            lines << QStringLiteral("wait %1").arg(ms - at);
        at = std::max(at, ms);
    };
    for (const Step &step : steps) {
        waitUntil(step.ms);
        switch (step.kind) {
        case Kind::press:
            lines << QStringLiteral("press %1 %2").arg(step.position.x()).arg(step.position.y());
            break;
        case Kind::move:
            lines << QStringLiteral("move %1 %2").arg(step.position.x()).arg(step.position.y());
            break;
        case Kind::release:
            lines << QStringLiteral("release");
            break;
        }
    }
    waitUntil(recording_ ? at : endMs);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace vela
