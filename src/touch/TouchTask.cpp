#include "touch/TouchTask.h"

#include "package/AlarmRecords.h"

#include <algorithm>
#include <cmath>

namespace vela {
namespace {

// One-shot delays of the task [ms]; the scheduler counts them down in 10 ms
// steps, so a held button repeats first after about 770 ms, then every 230 ms.
constexpr int32_t idleDelay = 25;
constexpr int32_t saverIdleDelay = 200;   // while a screen saver runs
constexpr int32_t pressDelay = 75;
constexpr int32_t repeatDelay = 200;
constexpr int32_t screenChangeDelay = 250;

constexpr uint32_t repeatTicks = 24;     // runs before the first repeat; then every second run
constexpr uint32_t swipeTicks = 3;       // runs on empty ground before a swipe is looked for
constexpr int32_t swipeDistance = 128;   // [panel px], exceeded to swipe
constexpr uint32_t trendViews = 32;

// Button flag bits.
constexpr uint32_t latchPressed = 0x01;
constexpr uint32_t keepPressed = 0x04;   // pressedBits stay as they are
constexpr uint32_t playsClick = 0x08;
constexpr uint32_t latchOnce = 0x10;     // latches, no repeats, enables the delay
constexpr uint32_t holdLatch = 0x20;     // a long press sets keepPressed

// The alarm information screen's dialog.
constexpr uint32_t alarmInfoDialogFlags = 0x7000000;
constexpr uint32_t alarmInfoOptionAcknowledge = 2;

// Trend controller keys.
constexpr uint16_t trendBack = 1, trendForward = 2, trendZoomIn = 3, trendZoomOut = 4, trendCursor = 255;
// One trend column covers 2^zoom rows; the views shift 32-bit words by the
// zoom, so 31 is the last step they draw.
constexpr uint8_t maxTrendZoom = 31;

uint32_t consecutiveOnes(uint16_t mask)
{
    uint32_t n = 0;
    while (mask & 1u) {
        ++n;
        mask = uint16_t(mask >> 1);
    }
    return n;
}

} // namespace

int32_t TouchTask::run()
{
    int32_t delay;
    const Finger finger = touch.finger();   // one sample a run
    if (touch.touchReset) {
        touch.cancelTouch();
        touch.touchReset = false;
        delay = releaseBranch();
    } else if (finger.down) {
        delay = pressBranch(finger.position);
    } else {
        delay = releaseBranch();
    }
    touch.touchActive = false;
    return delay;
}

bool TouchTask::resting() const
{
    return !touch.touchReset && !touch.releasePending && !actNow && pressTicks_ == 0 && holdCount_ == 0
        && !touch.finger().down;
}

int32_t TouchTask::pressBranch(QPoint sample)
{
    touch.touchActive = true;
    if (context.settings.panelFlags() & PanelFlag::mirrorTouch)
        sample = QPoint(context.panelWidth - 1 - sample.x(), context.panelHeight - 1 - sample.y());
    touch.setSamplePoint(sample);
    touch.swipeDirection = 0;
    if (pressTicks_ == 0) {
        idle.touchBegan();
        press_ = sample;
        pressedId_ = touch.hitAt(sample);
    }
    return pressedId_ != 0 ? pressOnObject(sample) : pressOnGround(sample);
}

int32_t TouchTask::pressOnObject(QPoint sample)
{
    if (touch.hitAt(sample) != pressedId_)   // slid off the object: no counting
        return actNow ? passFromPress() : restDelay();
    const uint32_t d = pressTicks_;
    if (d >= 1 && d < repeatTicks) {
        pressTicks_ = d + 1;
        return restDelay();
    }
    pressTicks_ = d == 0 ? 1 : d - 1;
    actNow = true;
    return passFromPress();
}

int32_t TouchTask::pressOnGround(QPoint sample)
{
    ++pressTicks_;
    const std::optional<ConstLayerRecord> layer = project.screens().layer(navigator.currentLayer());
    if (pressTicks_ >= swipeTicks && layer && (layer->layerFlags() & LayerFlag::swipe))
        swipe(*layer, sample);
    return actNow ? passFromPress() : restDelay();
}

// One swipe per drag: the screen switch cancels the touch.
void TouchTask::swipe(ConstLayerRecord layer, QPoint sample)
{
    const int32_t dx = int16_t(sample.x() - press_.x());
    const int32_t dy = int16_t(sample.y() - press_.y());
    uint8_t direction = 0;
    uint16_t target = noLayer;
    if (dx > swipeDistance && layer.swipeRight() != noLayer)
        direction = 1, target = layer.swipeRight(), press_.setX(sample.x());
    else if (dx < -swipeDistance && layer.swipeLeft() != noLayer)
        direction = 2, target = layer.swipeLeft(), press_.setX(sample.x());
    else if (dy < -swipeDistance && layer.swipeUp() != noLayer)
        direction = 4, target = layer.swipeUp(), press_.setY(sample.y());
    else if (dy > swipeDistance && layer.swipeDown() != noLayer)
        direction = 3, target = layer.swipeDown(), press_.setY(sample.y());
    else
        return;
    touch.swipeDirection = direction;
    navigator.gotoLayer(target, DrawMode::full);
}

int32_t TouchTask::releaseBranch()
{
    touch.touchActive = false;
    if (!touch.releasePending) {
        holdCount_ = 0;
        pressTicks_ = 0;
        return restDelay();
    }
    touch.releasePending = false;
    const uint16_t id = touch.releaseAt(press_);   // the press point, not where the finger left
    if (id == 0)
        return restDelay();
    pressedId_ = id;
    actNow = true;
    return actionPass();
}

int32_t TouchTask::passFromPress()
{
    if (touch.touchActive)
        touch.releasePending = true;
    return actionPass();
}

int32_t TouchTask::actionPass()
{
    const uint32_t id = pressedId_;
    alarmBarPass(id);
    const uint32_t layer = navigator.currentLayer();
    const ScreenTables tables = project.runtimeRecords();
    // The count is read again after each object: an action may change it.
    for (uint32_t j = 0; j < tables.objectRun(layer).count; ++j) {
        const uint32_t index = tables.objectRun(layer).first + j;
        if (const std::optional<ObjectRecord> object = tables.object(index))
            dispatch(j, index, *object, id);
    }
    datapoints.flushSendBatch(batch);
    actNow = false;
    if (touch.releasePending)
        return pressTicks_ == 1 ? pressDelay : repeatDelay;
    return touch.touchReset ? screenChangeDelay : idleDelay;
}

void TouchTask::alarmBarPass(uint32_t id)
{
    AlarmBarState &bar = alarmBar;
    if (bar.shown == 0)
        return;
    if (id == alarmBarMoveId) {
        if (bar.atTop <= 1)
            bar.atTop ^= 1u;
        navigator.gotoLayer(navigator.currentLayer(), DrawMode::full);
    } else if (id == alarmBarInfoId) {
        openAlarmInfo();
    }
}

void TouchTask::openAlarmInfo()
{
    const AlarmBarState &bar = alarmBar;
    const std::optional<LayerRecord> layer = project.runtimeRecords().layer(bar.infoLayer);
    if (!layer)
        return;
    // An alarm past the table reads as a record without options.
    const std::optional<ConstAlarmRecord> alarm = project.alarm(bar.alarm);
    const bool acknowledge = alarm && (alarm->groupOptions() & AlarmGroupOption::infoAcknowledge);
    layer->setDialogFlags(alarmInfoDialogFlags);
    layer->setDialogAddress(SystemAddress::entryText);
    layer->setDialogOptions(acknowledge ? alarmInfoOptionAcknowledge : 0);
    layer->setDialogIndex(bar.alarm);
    layer->setAccessLevel(0);
    navigator.gotoLayer(bar.infoLayer, DrawMode::full);
}

void TouchTask::dispatch(uint32_t j, uint32_t index, ObjectRecord object, uint32_t id)
{
    const bool onPress = id == object.pressId();
    const bool onEither = onPress || id == object.releaseId();
    const bool locked = bit(SystemAddress::lockBits, id);
    switch (object.type()) {
    case ObjectType::touchButton:
        if (onEither && !locked)
            button(index, object, id);
        break;
    case ObjectType::valueDisplay:
        if (object.style() != 0 && onPress)
            actions.openValueEntry(index);
        break;
    case ObjectType::barGraph:
        if (onPress)
            slider(j, object);
        break;
    case ObjectType::touchAction:
        if (onEither && !locked)
            actions.actionObject(index, batch);
        break;
    case ObjectType::clockSettingArea: case ObjectType::infoScreenArea: case ObjectType::pinChangeArea:
    case ObjectType::screenArea26: case ObjectType::screenArea29:
        if (onPress)
            actions.openSpecialEntry(index);
        break;
    case ObjectType::touchList:
        if (onPress)
            actions.openEditor(index, batch);
        break;
    case ObjectType::trendController:
        if (onPress && !locked)
            trendKey(object);
        break;
    default:
        break;
    }
}

void TouchTask::button(uint32_t index, ObjectRecord object, uint32_t id)
{
    const uint32_t flags = object.flags();
    const int32_t hold = object.holdCount();
    const bool pressEvent = id == object.pressId();
    bool reached = false;
    if (hold != 0 || (flags & holdLatch)) {
        reached = hold != 0 && holdCount_ == 3 * hold - 2;
        ++holdCount_;
    }
    if ((flags & holdLatch) && reached && pressEvent) {
        if (flags & playsClick)
            click(object.sound());
        object.setFlags(flags | keepPressed);   // kept in the loaded record
        return;
    }
    Step step = buttonStep(object, pressEvent, reached);
    if (step == Step::on && !pressEvent)
        step = Step::off;
    if (step == Step::on) {
        if (flags & playsClick)
            click(object.sound());
        if ((flags & (latchPressed | latchOnce)) && !(flags & keepPressed))
            setBit(SystemAddress::pressedBits, object.pressId(), true);
    } else if (step == Step::off) {
        buttonOff(index, object);
    }
}

// Which step a button takes on this pass (the hold latch's long press is
// handled before).
TouchTask::Step TouchTask::buttonStep(ObjectRecord object, bool pressEvent, bool reached)
{
    const uint32_t flags = object.flags();
    if (flags & holdLatch) {
        if (pressTicks_ <= 1)
            return Step::on;
        return pressEvent ? Step::none : Step::off;
    }
    if (object.holdCount() != 0) {   // a long-press button
        if (reached)
            return pressEvent ? Step::on : Step::off;
        return pressEvent ? Step::none : Step::off;
    }
    if (!(flags & latchOnce) || pressTicks_ <= 1 || !pressEvent)
        return Step::on;
    return Step::none;   // a repeat of a latch-once button
}

void TouchTask::buttonOff(uint32_t index, ObjectRecord object)
{
    const uint32_t flags = object.flags();
    if ((flags & keepPressed) || !(flags & (latchPressed | latchOnce)))
        return;
    if ((flags & latchOnce) && object.holdDelay() != 0) {
        const int32_t hold = object.holdCount();
        if (hold == 0 || holdCount_ >= 3 * hold - 2)
            registerDelayedAction(index, object);
        return;
    }
    setBit(SystemAddress::pressedBits, object.pressId(), false);
}

// The button stays locked until the delayed-action task fires the entry.
void TouchTask::registerDelayedAction(uint32_t index, ObjectRecord object)
{
    DelayedAction *entry = context.delayedActions.registerKey(uint32_t(object.releaseId()) << 16 | object.pressId());
    if (!entry)
        return;   // the table is full: the registration is dropped
    const ConstScreenTables tables = project.screens();
    const uint32_t objects = tables.objectCount();
    uint32_t first = index;
    while (first < objects && tables.object(first)->type() != ObjectType::touchAction)
        ++first;
    // The actions are the objects that exist from there on, at most as many
    // as the mask counts.
    const uint32_t wanted = consecutiveOnes(object.actionCountMask());
    const uint32_t count = first < objects ? std::min(wanted, objects - first) : 0;
    entry->countdown = object.holdDelay();
    entry->actionCount = int32_t(count);
    for (uint32_t k = 0; k < count; ++k)
        entry->actions[k] = first + k;
    setBit(SystemAddress::lockBits, object.pressId(), true);
}

void TouchTask::slider(uint32_t j, ObjectRecord object)
{
    storeSliderValue(object, sliderRaw(object));
    renderer.drawLayer(navigator.currentLayer(), j);
    context.requestViewUpdate();
    notifyDatapointLink(object.datapointLink());
}

// The slider's value above minValue for the current sample, from the
// fraction of its rectangle; 0 for an unknown direction or an empty extent.
uint32_t TouchTask::sliderRaw(ObjectRecord object) const
{
    const ConstLayerRecord layer = *project.screens().layer(navigator.currentLayer());
    const uint32_t ax1 = uint32_t(layer.originX()) + uint32_t(object.x1());
    const uint32_t ax2 = uint32_t(layer.originX()) + uint32_t(object.x2());
    const uint32_t ay1 = uint32_t(layer.originY()) + uint32_t(object.y1());
    const uint32_t ay2 = uint32_t(layer.originY()) + uint32_t(object.y2());
    const uint32_t xmin = std::min(ax1, ax2), xmax = std::max(ax1, ax2);
    const uint32_t ymin = std::min(ay1, ay2), ymax = std::max(ay1, ay2);
    const QPoint sample = touch.samplePoint();
    const uint32_t sx = uint32_t(sample.x()), sy = uint32_t(sample.y());
    uint32_t numerator, denominator;
    switch (object.textOrientation()) {
    case 0: numerator = sx - xmin, denominator = xmax - xmin; break;
    case 1: numerator = sy - ymin, denominator = ymax - ymin; break;
    case 2: numerator = xmax - sx, denominator = xmax - xmin; break;
    case 3: numerator = ymax - sy, denominator = ymax - ymin; break;
    default: return 0;
    }
    if (denominator == 0)
        return 0;
    if (object.valueType() == ValueType::float32) {
        const float span = floatFromBits(object.maxValue()) - floatFromBits(object.minValue());
        return bitsFromFloat(span * float(numerator) / float(denominator));
    }
    return numerator * (object.maxValue() - object.minValue()) / denominator;
}

// Snaps to the step and stores by the type's level width (a float as
// float). A step of 0 stores the unsnapped value (the snapping would divide
// by zero).
void TouchTask::storeSliderValue(ObjectRecord object, uint32_t raw)
{
    SystemBlock &block = context.systemBlock;
    const uint32_t address = object.valueAddress2(), step = object.step(), min = object.minValue();
    const uint8_t levelWidth = valueTypeInfo(object.valueType()).levelWidth;
    if (object.valueType() == ValueType::float32) {
        const float s = floatFromBits(step), v = floatFromBits(raw) + 0.5f * s;
        const float value = s != 0.0f ? v - std::fmod(v, s) + floatFromBits(min) : floatFromBits(raw) + floatFromBits(min);
        block.writeValue(address, ValueType::float32, bitsFromFloat(value));
    } else if (levelWidth < 4) {
        const uint32_t b = raw + step / 2;
        const uint32_t value = step ? min + b - b % step : min + raw;
        if (levelWidth == 2)
            block.writeValue(address, ValueType::unsigned16, value);
        else
            block.setU8(address, uint8_t(value));
    } else {
        const uint32_t b = raw + uint32_t(int32_t(step) >> 1);
        const uint32_t value = step ? b + min - b % step : raw + min;
        block.writeValue(address, ValueType::unsigned32, value);
    }
}

// Scrolls, zooms or toggles the cursor of trend view `trendSlot`.
void TouchTask::trendKey(ObjectRecord object)
{
    click(SoundClass::clickSlot);
    const uint32_t view = object.trendSlot();
    if (object.style() != 2 || view >= trendViews)
        return;
    SystemBlock &block = context.systemBlock;
    const uint32_t zoomAt = SystemAddress::trendZoom + view, offsetAt = SystemAddress::trendOffset + 4 * view;
    const uint32_t drawnAt = SystemAddress::trendDrawnOffset + 4 * view;
    const bool cursor = block.u32(SystemAddress::trendCursorBits) & (1u << view);
    const uint8_t zoom = block.u8(zoomAt);
    const uint32_t page = zoom < 32 ? 1u << zoom : 0;   // 2^zoom in 32 bits
    switch (object.keyCode()) {
    case trendBack:
        block.setU32(offsetAt, block.u32(offsetAt) - (cursor ? 1 : page));
        break;
    case trendForward:
        block.setU32(offsetAt, block.u32(offsetAt) + (cursor ? 1 : page));
        break;
    case trendZoomIn:
        if (zoom >= maxTrendZoom)
            break;
        block.setU8(zoomAt, uint8_t(zoom + 1));
        if (!cursor) {
            block.setU32(offsetAt, block.u32(offsetAt) >> 1);
            block.setU32(drawnAt, block.u32(drawnAt) >> 1);
        }
        break;
    case trendZoomOut:
        if (zoom == 0)
            break;
        block.setU8(zoomAt, uint8_t(zoom - 1));
        if (!cursor) {
            block.setU32(offsetAt, block.u32(offsetAt) << 1);
            block.setU32(drawnAt, block.u32(drawnAt) << 1);
        }
        break;
    case trendCursor:
        toggleTrendCursor(object, view);
        break;
    default:
        return;
    }
    trends.redrawSoon(view);   // on the next pass of the redraw queue
}

// Showing the cursor saves the view's offset words and puts the cursor under
// the finger; hiding it restores them.
void TouchTask::toggleTrendCursor(ObjectRecord object, uint32_t view)
{
    SystemBlock &block = context.systemBlock;
    const uint32_t offsetAt = SystemAddress::trendOffset + 4 * view;
    const uint32_t drawnAt = SystemAddress::trendDrawnOffset + 4 * view;
    const uint32_t savedOffsetAt = SystemAddress::trendSavedOffset + 4 * view;
    const uint32_t savedDrawnAt = SystemAddress::trendSavedDrawn + 4 * view;
    const uint32_t cursorBits = block.u32(SystemAddress::trendCursorBits);
    if (cursorBits & (1u << view)) {
        block.setU32(offsetAt, block.u32(savedOffsetAt));
        block.setU32(drawnAt, block.u32(savedDrawnAt));
    } else {
        block.setU32(savedOffsetAt, block.u32(offsetAt));
        block.setU32(savedDrawnAt, block.u32(drawnAt));
        block.setU32(drawnAt, uint32_t(object.x2()) - uint32_t(object.x1()) - 2);
        block.setU32(offsetAt, uint32_t(touch.samplePoint().x()) - uint32_t(object.x1()));
    }
    block.setU32(SystemAddress::trendCursorBits, cursorBits ^ (1u << view));
}

void TouchTask::notifyDatapointLink(uint32_t link)
{
    datapoints.markForSend(batch, link);   // a link of 0 names no record: nothing is marked
}

void TouchTask::click(int32_t sound)
{
    mixer.playSound(sound);
}

// Touch identifier `id`'s bit in pressedBits or lockBits: bit id of the
// array read as one bit string, which is bit id % 32 of its word id / 32.
// The delay of a run without an action pass [ms]: the panel polls less
// while a screen saver runs.
int32_t TouchTask::restDelay() const
{
    return idle.screenSaverMode != 0 ? saverIdleDelay : idleDelay;
}

bool TouchTask::bit(uint32_t array, uint32_t id) const
{
    return context.systemBlock.readValue(array, ValueType::singleBit, id) != 0;
}

void TouchTask::setBit(uint32_t array, uint32_t id, bool on)
{
    context.systemBlock.writeValue(array, ValueType::singleBit, on ? 1 : 0, id);
}

} // namespace vela
