#include "graphics/RedrawQueue.h"

#include "graphics/Renderer.h"

#include <QtEndian>
#include <algorithm>

namespace vela {

void RedrawQueue::clear()
{
    std::fill(bytes.begin(), bytes.end(), uint8_t(0));
    writePosition = 0;
    resumeAt = 0;
}

void RedrawQueue::append(const RedrawEntry &entry)
{
    if (writePosition >= entryCount - 1)
        return;   // the last entry stays zero and ends the queue
    write(writePosition++, entry);
}

RedrawEntry RedrawQueue::entry(size_t index) const
{
    const uint8_t *p = bytes.data() + index * entrySize;
    return {p[0], p[1], p[2], qFromLittleEndian<uint32_t>(p + 4), qFromLittleEndian<uint32_t>(p + 8),
            qFromLittleEndian<uint32_t>(p + 12)};
}

void RedrawQueue::write(size_t index, const RedrawEntry &entry)
{
    if (index == 0)
        resumeAt = 0;
    uint8_t *p = bytes.data() + index * entrySize;
    p[0] = entry.requestType;
    p[1] = entry.periodSeconds;
    p[2] = entry.lastSecond;
    p[3] = 0;
    qToLittleEndian(entry.layerIndex, p + 4);
    qToLittleEndian(entry.drawMode, p + 8);
    qToLittleEndian(entry.lastObject, p + 12);
}

uint32_t elapsedSeconds(uint32_t currentSecond, uint32_t lastSecond)
{
    const uint32_t elapsed = currentSecond - lastSecond;
    return elapsed >= 60 ? elapsed + 60 : elapsed;
}

bool Renderer::runRedrawQueue(ScriptEngine &scripts)
{
    RedrawQueue &queue = context.redrawQueue;
    repeat = {};   // a pass that ends early does not repeat
    if (queue.entry(0).requestType == RequestType::end) {
        repeat.repeats = true;
        return false;
    }
    bool drawn = false;
    uint64_t commands = 0;   // script commands this pass has run
    const uint32_t second = context.systemBlock.u32(SystemAddress::clockSecond);
    const size_t start = queue.resumeEntry();
    queue.setResumeEntry(0);
    PassRepeat pass{start == 0, 0};
    for (size_t k = start; k < RedrawQueue::entryCount; ++k) {
        const RedrawEntry entry = queue.entry(k);
        switch (entry.requestType) {
        case RequestType::end:
            k = RedrawQueue::entryCount;
            break;
        case RequestType::draw:
            pass.repeats = pass.repeats && redrawRepeats(entry.layerIndex, entry.drawMode);
            drawLayer(entry.layerIndex, entry.drawMode);
            drawn = true;
            if (entry.drawMode > 0x3FFFFFFF) {
                context.requestViewUpdate();   // the full draw rebuilt the queue
                return false;
            }
            break;
        case RequestType::drawRange:
            drawRange(entry.layerIndex, entry.drawMode, entry.lastObject);
            drawn = true;
            pass.repeats = false;
            break;
        case RequestType::periodicDraw:
        case RequestType::periodicRange:
            drawn = true;
            if (elapsedSeconds(second, entry.lastSecond) < entry.periodSeconds)
                break;
            if (entry.requestType == RequestType::periodicDraw)
                drawLayer(entry.layerIndex, entry.drawMode);
            else
                drawRange(entry.layerIndex, entry.drawMode, entry.lastObject);
            queue.setLastSecond(k, uint8_t(second));
            pass.repeats = false;
            break;
        case RequestType::script: {
            if (commands >= passCommandBudget) {
                queue.setResumeEntry(k);   // this script and the rest: the next pass
                k = RedrawQueue::entryCount;
                pass.repeats = false;
                break;
            }
            const int32_t result = scripts.runScript(entry.layerIndex);
            if (enterScriptLayer(result)) {
                context.requestViewUpdate();   // the layer change rebuilt the queue
                return false;
            }
            commands += scripts.lastRunCommands();
            pass.repeats = pass.repeats && result == ScriptEngine::notFired;
            break;
        }
        case RequestType::alarmBar:
            if (runAlarmBar(drawn, pass))
                return false;   // the full draw rebuilt the queue and asked for the repaint
            break;
        case RequestType::alarmCheck:
            if (alarming.evaluateAlarms() || alarming.reportsByPeriod())
                pass.repeats = false;
            break;
        case RequestType::startScreenSaver:
            drawLayer(entry.layerIndex, entry.drawMode);   // the standby layer, without a queue
            return true;
        default:
            break;
        }
    }
    if (drawn)
        context.requestViewUpdate();
    repeat = pass;
    return false;
}

void Renderer::repeatPass()
{
    for (uint32_t k = 0; k < repeat.barDrawings; ++k)
        alarming.countBeep();
}

bool Renderer::redrawRepeats(uint32_t layer, uint32_t mode) const
{
    if (mode >= DrawMode::refresh)
        return false;
    const ScreenTables tables = project.runtimeRecords();
    const ObjectRun run = project.screens().objectRun(layer);
    if (!tables.layer(layer) || mode >= run.count)
        return true;   // draws nothing
    const std::optional<ObjectRecord> record = tables.object(run.first + mode);
    if (!record || record->condition() != 0)
        return false;
    const uint32_t flags = record->flags();
    switch (record->type()) {
    case ObjectType::valueDisplay:
        return true;
    case ObjectType::analogClock:
        // Restored but drawn only when the minute changes: the next pass
        // would leave the restored background.
        return !(flags & ObjectFlag::restoreOnRedraw) || (flags & ObjectFlag::redrawAlways);
    default:
        return false;
    }
}

bool Renderer::enterScriptLayer(int32_t result)
{
    if (result == ScriptEngine::notFired || !(uint32_t(result) & ScriptEngine::layerRequest))
        return false;
    if (idle.screenSaverMode != 0) {
        idle.screenSaverMode = 0;
        idle.saverIdle = 0;
    }
    drawLayer(uint32_t(result) - ScriptEngine::layerRequest, DrawMode::full);
    return true;
}

bool Renderer::runAlarmBar(bool &drawn, PassRepeat &pass)
{
    const bool changed = alarming.evaluateAlarms();
    const AlarmBarResult result = alarmViews.drawAlarmBar();
    AlarmBarState &bar = alarming.barState();
    const bool wasShown = bar.shown != 0;
    bar.shown = uint32_t(result != AlarmBarResult::none);
    // No bar after a change, or a bar that vanished because its alarms were
    // acknowledged (no change of the active bits): the screen under it is
    // drawn again, or the acknowledged bar would stay on the frame.
    if (result == AlarmBarResult::none && (changed || wasShown)) {
        navigation.gotoLayer(navigation.currentLayer(), DrawMode::full);
        idle.clearCounters();
        return true;
    }
    if (!changed && idle.screenSaverMode == 0)
        drawn = true;
    if (result == AlarmBarResult::drawnHidden)
        drawn = false;   // this drawing's beep hides it from the view
    if (changed || alarming.reportsByPeriod())
        pass.repeats = false;
    if (result != AlarmBarResult::none) {
        ++pass.barDrawings;
        const uint32_t options = alarming.entry(size_t(alarming.barEntry())).options;
        if (options & (AlarmOption::beep | AlarmOption::beepHidesBar))
            pass.repeats = false;   // its 33rd drawing does more than count
    }
    return false;
}

void Renderer::drawRange(uint32_t layer, uint32_t first, uint32_t last)
{
    // A range reaching past the layer's objects stops at its last one.
    const uint32_t count = project.screens().objectRun(layer).count;
    for (uint32_t object = first; object <= last && object < count; ++object)
        drawLayer(layer, object);
}

} // namespace vela
