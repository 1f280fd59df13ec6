// The object renderer: drawLayer turns a layer into pixels and rebuilds what
// depends on the screen (touch maps, condition list, redraw queue).
#include "graphics/Renderer.h"

#include "data/ValueFormat.h"
#include "graphics/TimeProgramDialogs.h"
#include "package/ScriptRecords.h"


#include <algorithm>
#include <cstring>

namespace vela {
namespace {

constexpr uint16_t animationBlank = 0xFEFE;        // animation counter: show nothing
constexpr uint16_t countDown = 255;                // animation direction

// Kinds of list texts (their count).
namespace ListKind {
constexpr uint8_t alarms = 253;     // the alarm list
constexpr uint8_t calendar = 254;   // the calendar dialog
constexpr uint8_t schedule = 255;   // the schedule dialog
// 250..252 draw nothing; every other kind is a schedule text (0..12 have
// one, the rest are empty).
constexpr uint8_t firstBlank = 250, lastBlank = 252;
} // namespace ListKind

constexpr uint8_t listTextPeriod = 30;   // [s] between redraws of a schedule text

bool isTouchAreaType(uint8_t type)
{
    switch (type) {
    case ObjectType::touchButton: case ObjectType::clockSettingArea: case ObjectType::infoScreenArea:
    case ObjectType::pinChangeArea: case ObjectType::screenArea26: case ObjectType::screenArea29:
        return true;
    default:
        return false;
    }
}

// A level bar record's settings for the canvas.
PanelCanvas::BarGraph barGraphOf(const ObjectRecord &record)
{
    PanelCanvas::BarGraph bar;
    bar.kind = record.style();
    bar.direction = record.barDirection();
    bar.colour2 = record.colour2();
    bar.minValue = record.minValue();
    bar.maxValue = record.maxValue();
    bar.threshold = record.threshold();
    bar.valueAddress = record.valueAddress();
    bar.valueType = record.valueType();
    return bar;
}

// The frame step of an animation: how many counter steps one frame lasts.
uint32_t frameStep(uint32_t flags)
{
    if (flags & ObjectFlag::pictureSlot)
        return 1;
    if (flags & ObjectFlag::colourKey)
        return 2;
    if (flags & ObjectFlag::bit0)
        return 4;
    if (flags & ObjectFlag::bit3)
        return 16;
    return 0;
}

// Where a back-and-forth counter turns: it restarts at this after dropping
// below 0 and goes back by this plus one after passing maxValue. The same
// as the frame step but 8 for the divisor flag 0x08, and 1 without a flag.
uint32_t bounceStep(uint32_t flags)
{
    const uint32_t step = frameStep(flags);
    return step == 16 ? 8 : std::max<uint32_t>(step, 1);
}

} // namespace

// What one object of the loop is drawn with.
struct Renderer::DrawContext {
    uint32_t layer;
    uint32_t mode;
    bool firstPass;          // a full draw or a refresh
    int32_t originX, originY;
    ObjectRun run;
    bool fullMode() const { return mode & DrawMode::fullBits; }
    bool refresh() const { return mode == DrawMode::refresh; }
    bool objectRedraw() const { return mode < DrawMode::refresh; }
};

void Renderer::drawLayer(uint32_t layerIndex, uint32_t mode)
{
    if (mode & DrawMode::fullBits)
        return navigation.gotoLayer(layerIndex, mode);   // entering a screen is the navigator's
    const std::optional<LayerRecord> layer = project.runtimeRecords().layer(layerIndex);
    if (!layer)
        return;   // a layer that does not exist draws nothing
    if (mode == DrawMode::refresh)
        refreshLayer(layerIndex, *layer);
    else if (mode < DrawMode::refresh)
        drawObjects({layerIndex, mode, false, layer->originX(), layer->originY(),
                     project.screens().objectRun(layerIndex)});
}

void Renderer::drawEnteredLayer(uint32_t layerIndex, uint32_t mode)
{
    const std::optional<LayerRecord> layer = project.runtimeRecords().layer(layerIndex);
    if (!layer)
        return;
    context.redrawQueue.clear();
    context.conditionList.clear();
    trends.forgetScreen();
    valueRedraws.clear();
    if (context.projectReady)
        queueLayerScripts(layerIndex);
    lowerClockDrawnMinute();

    const uint32_t flags = layer->layerFlags();
    if (flags & LayerFlag::clearFrame)
        clearFrame(*layer);
    if ((flags & LayerFlag::popup) && (flags & LayerFlag::centreOnTouch))
        centrePopup(*layer);
    if ((flags & LayerFlag::popup) && (flags & LayerFlag::dimBehind))
        context.canvas.dimFrame();
    if ((flags & LayerFlag::dialog) && mode != DrawMode::enterNoDialog)
        dialogs.prepareDialog(layerIndex);
    if (mode == DrawMode::enterNoDialog)
        mode = DrawMode::full;

    drawObjects({layerIndex, mode, true, layer->originX(), layer->originY(), project.screens().objectRun(layerIndex)});
    if (project.alarmCount() != 0)
        context.redrawQueue.append({(flags & LayerFlag::popup) ? RequestType::alarmCheck : RequestType::alarmBar, 0, 0,
                                    0, 0, 0});
    // The touches end before the new screen is shown: a touch made on what
    // the view shows belongs to that screen and is not cancelled by it.
    if (mode == DrawMode::full) {
        touch.screenChanged();
        context.requestViewUpdate();
    }
}

void Renderer::clearFrame(const LayerRecord &layer)
{
    const bool useBackground = layer.layerFlags() & LayerFlag::background;
    if (!useBackground || !copyBackground(context.canvas, context.backgroundPicture))
        context.canvas.clear(layer.clearColour());
}

void Renderer::centrePopup(const LayerRecord &layer)
{
    // Halves of the unsigned sizes; the pop-up is kept inside the frame.
    const int64_t width = layer.popupWidth(), height = layer.popupHeight();
    const QPoint sample = touch.samplePoint();
    int64_t x = int64_t(sample.x()) - width / 2;
    int64_t y = int64_t(sample.y()) - height / 2;
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    if (x + width >= context.panelWidth)
        x = context.panelWidth - width;
    if (y + height >= context.panelHeight)
        y = context.panelHeight - height;
    layer.setOriginX(int32_t(x));
    layer.setOriginY(int32_t(y));
}

void Renderer::refreshLayer(uint32_t layerIndex, const LayerRecord &layer)
{
    if (layer.layerFlags() & LayerFlag::clearFrame)
        clearFrame(layer);
    // The refresh rebuilds the condition list from the start: appending after
    // the full draw's records would leave every object with the states of
    // its earlier evaluation, and a condition that already reported true
    // would report no change, so its object would vanish from the refresh.
    context.conditionList.clear();
    std::fill(context.systemBlock.data() + SystemAddress::pressedBits, context.systemBlock.data() + SystemAddress::entryText,
              uint8_t(0));   // pressedBits and lockBits
    lowerClockDrawnMinute();
    drawObjects({layerIndex, DrawMode::refresh, true, layer.originX(), layer.originY(),
                 project.screens().objectRun(layerIndex)});
}

// The clocks' word of the system block (the minute clocks were last drawn
// for) goes one below on a screen change or a refresh, which draws them all.
void Renderer::lowerClockDrawnMinute()
{
    SystemBlock &block = context.systemBlock;
    block.setU32(SystemAddress::clockDrawnMinute, block.u32(SystemAddress::clockDrawnMinute) - 1);
}

void Renderer::drawObjects(const DrawContext &draw)
{
    if (draw.objectRedraw()) {
        if (draw.mode < draw.run.count)
            drawObject(draw, draw.mode);
        return;
    }
    for (uint32_t i = 0; i < draw.run.count;) {
        const ObjectStep step = drawObject(draw, i);
        if (step.stop)
            return;
        i += step.records;
    }
}

Renderer::ObjectStep Renderer::drawObject(const DrawContext &draw, uint32_t i)
{
    const ScreenTables tables = project.runtimeRecords();
    const ObjectRecord record = *tables.object(draw.run.first + i);
    const uint8_t type = record.type();
    const ObjectStep next{type == ObjectType::animation ? 1 + uint32_t(record.count()) : 1, false};

    bool shown = true;
    if (record.condition() != 0) {
        if (draw.mode == DrawMode::full)
            context.redrawQueue.append({RequestType::draw, 0, 0, draw.layer, i, 0});
        const std::optional<ObjectRecord> follower =
            i + 1 < draw.run.count ? tables.object(draw.run.first + i + 1) : std::nullopt;
        shown = evaluateCondition(context.conditionList, context.systemBlock, record.condition(),
                                  follower ? follower->condition() : 0) != 0;
        if (shown && type == ObjectType::animation)
            record.setFlags(record.flags() & ~ObjectFlag::inactive);
        if (shown && draw.objectRedraw() && (record.flags() & ObjectFlag::refreshLayer)) {
            drawLayer(navigation.currentLayer(), DrawMode::refresh);
            return {next.records, true};
        }
        if (!shown && type != ObjectType::animation)
            return next;
    }

    context.canvas.colour = record.colour();
    context.canvas.backColour = record.backColour();
    context.canvas.pattern = 0;
    const ObjectBox box = boxAt(draw, record.x1(), record.y1(), record.x2(), record.y2());
    if (draw.objectRedraw() && (record.flags() & ObjectFlag::restoreOnRedraw)) {
        if (type == ObjectType::valueDisplay) {
            redrawValueDisplay(draw, record, box, i);
            return next;
        }
        restoreSaveRect(draw, record);
    }
    if (draw.mode == DrawMode::full && (record.flags() & ObjectFlag::redrawAlways)) {
        if (type == ObjectType::condition)
            context.conditionList.append(record.data());
        else
            context.redrawQueue.append({RequestType::draw, 0, 0, navigation.currentLayer(), i, i});
    }
    return drawByType(draw, record, box, i, shown) ? ObjectStep{next.records, true} : next;
}

bool Renderer::drawByType(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box,
                              uint32_t i, bool shown)
{
    const uint8_t type = record.type();
    const uint8_t style = record.style();
    switch (type) {
    case ObjectType::pixel:
        context.canvas.setPixel(box.x1, box.y1);
        break;
    case ObjectType::line:
        context.canvas.pattern = record.count();
        context.canvas.drawLine(box.x1, box.y1, box.x2, box.y2);
        break;
    case ObjectType::rectangle:
    case ObjectType::roundRect:
    case ObjectType::circle:
        drawShape(record, box, style);
        break;
    case ObjectType::picture:
    case ObjectType::picture27:
        drawPictureObject(context.canvas, *graphics.pictureTable, context.archive, box.x1, box.y1, record.pictureRef(), record.flags());
        break;
    case ObjectType::text:
        drawTextObject(record, box);
        break;
    case ObjectType::valueDisplay:
        drawValueDisplay(draw, record, box, i);
        break;
    case ObjectType::saveArea:
        if (draw.firstPass && (record.flags() & ObjectFlag::saveOnDraw))
            context.canvas.saveRect(box.x1, box.y1, box.x2, box.y2);
        break;
    case ObjectType::barGraph:
        context.canvas.drawBarGraph(box.x1, box.y1, box.x2, box.y2, barGraphOf(record));
        if (draw.mode == DrawMode::full && !(record.flags() & ObjectFlag::bit0)) {   // bit 0: a static bar
            if (record.pressId() != 0)
                registerTouchArea(box, record.pressId(), 0);
            context.redrawQueue.append({RequestType::draw, 0, 0, navigation.currentLayer(), i, i});
        }
        break;
    case ObjectType::animation:
        drawAnimation(draw, record, box, i, shown);
        break;
    case ObjectType::condition:
        if (draw.fullMode() || draw.refresh())
            context.conditionList.append(record.data());
        break;
    case ObjectType::regionControl:
        return regionControl(draw, record, box);
    case ObjectType::analogClock:
        drawClockObject(draw, record, box, i);
        break;
    case ObjectType::listText:
        drawListText(draw, record, box, i);
        break;
    case ObjectType::touchList:
        if ((style == 0 || style == 16 || style == 32) && draw.fullMode())
            registerTouchArea(box, record.pressId(), record.releaseId());
        break;
    case ObjectType::touchRegion:
        if (draw.fullMode())
            registerTouchArea(box, record.pressId(), record.releaseId());
        break;
    case ObjectType::trendFrame:
    case ObjectType::trendCurve:
    case ObjectType::trendController:
        trends.drawObject(record, {box.x1, box.y1, box.x2, box.y2},
                          {navigation.currentLayer(), i, draw.run.first, draw.mode == DrawMode::full, draw.firstPass});
        break;
    default:
        if (!isTouchAreaType(type))
            break;   // nothing to draw, or drawn by a subsystem that is not built yet
        if (draw.firstPass && (record.flags() & ObjectFlag::saveOnDraw))
            context.canvas.saveRect(box.x1, box.y1, box.x2, box.y2);
        if (draw.fullMode())
            registerTouchArea(box, record.pressId(), record.releaseId());
        break;
    }
    return false;
}

void Renderer::drawShape(const ObjectRecord &record, const ObjectBox &box, uint8_t style)
{
    const uint8_t type = record.type();
    const int r = record.radius();
    const auto outline = [&] {
        context.canvas.pattern = record.count();
        if (type == ObjectType::rectangle)
            context.canvas.drawRect(box.x1, box.y1, box.x2, box.y2);
        else if (type == ObjectType::roundRect)
            context.canvas.drawRoundRect(box.x1, box.y1, box.x2, box.y2, r);
        else
            context.canvas.drawCircle(box.x1, box.y1, r);
    };
    if (style == 0) {
        outline();
        return;
    }
    if (style != 1 && style != 2)
        return;
    context.canvas.colour = record.backColour();
    if (type == ObjectType::rectangle)
        context.canvas.fillRect(box.x1, box.y1, box.x2, box.y2);
    else if (type == ObjectType::roundRect)
        context.canvas.fillRoundRect(box.x1, box.y1, box.x2, box.y2, r);
    else
        context.canvas.fillCircle(box.x1, box.y1, r);
    if (style == 2) {
        context.canvas.colour = record.colour();
        outline();
    }
}

void Renderer::setTextLayout(const ObjectRecord &record)
{
    const uint16_t slot = record.fontSlot();
    context.canvas.font = slot < graphics.fontTable.size() ? &graphics.fontTable[slot] : nullptr;   // out of range: no text
    context.canvas.scaleX = record.scaleX();
    context.canvas.scaleY = record.scaleY();
    context.canvas.textAlign = record.textAlign();
    context.canvas.textOrientation = record.textOrientation();
}

void Renderer::drawTextObject(const ObjectRecord &record, const ObjectBox &box)
{
    setTextLayout(record);
    context.canvas.lineGap = record.lineGap();
    const QByteArray text = project.screens().string(record.textOffset());
    if (!text.isNull())
        context.canvas.drawText(box.x1, box.y1, text.constData());
}

std::string Renderer::objectText(const ConstObjectRecord &record)
{
    const FormatContext format{context.systemBlock, context.settings, context.clock, project};
    if (record.valueType() == ValueType::systemText)
        return formatSystemText(record.systemTextId(), format);
    const QByteArray formatText = project.screens().string(record.textOffset());
    ValueFormat value;
    value.valueAddress = record.valueAddress();
    value.bitNumber = record.bitNumber();
    value.valueType = record.valueType();
    value.maxLength = record.count();
    value.flags = record.flags();
    value.scale = int32_t(record.scale());
    value.decimals = int32_t(record.decimals());
    value.offset = int32_t(record.offset());
    value.divisor = int32_t(record.colour2());
    value.systemTextId = record.systemTextId();
    value.format = std::string_view(formatText.constData(), size_t(formatText.size()));
    return formatObjectValue(value, format);
}

void Renderer::drawValueDisplay(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box,
                                    uint32_t i)
{
    const ObjectBox area = saveRectBox(draw, record);
    if (draw.firstPass && (record.flags() & ObjectFlag::saveOnDraw))
        context.canvas.saveRect(area.x1, area.y1, area.x2, area.y2);
    setTextLayout(record);
    context.canvas.drawText(box.x1, box.y1, objectText(ConstObjectRecord(record.data())).c_str());
    if (draw.mode != DrawMode::full)
        return;
    const bool fixedSystemText = record.valueType() == ValueType::systemText && record.systemTextId() <= 6;
    if (!fixedSystemText)
        context.redrawQueue.append({RequestType::draw, 0, 0, navigation.currentLayer(), i, i});
    if (record.style() == 1)
        registerTouchArea(area, record.pressId(), record.releaseId());
}

void Renderer::redrawValueDisplay(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box,
                                  uint32_t i)
{
    PanelCanvas &canvas = context.canvas;
    setTextLayout(record);
    const ObjectBox saved = saveRectBox(draw, record);
    ValueRedraw now{{}, objectText(ConstObjectRecord(record.data())), canvas.font, canvas.lineGap, box.x1, box.y1,
                    canvas.clipped(saved.x1, saved.y1, saved.x2, saved.y2), canvas.saveStamp(), 0};
    std::copy_n(record.data(), objectRecordSize, now.record.begin());
    const uint32_t index = draw.run.first + i;
    const auto last = valueRedraws.find(index);
    if (last != valueRedraws.end() && last->second.sameDrawing(now)
        && canvas.untouchedSince(last->second.writeStamp, now.area))
        return;
    const uint64_t before = canvas.writeStamp();
    canvas.restoreRect(saved.x1, saved.y1, saved.x2, saved.y2);
    canvas.drawText(box.x1, box.y1, now.text.c_str());
    if (!canvas.writtenOnlyInside(before, now.area)) {
        valueRedraws.erase(index);
        return;
    }
    now.writeStamp = canvas.writeStamp();
    valueRedraws[index] = std::move(now);
}

// A list text draws by its kind (count) with the object's text layout: the
// alarm list, the calendar and the schedule dialogs at the layer's origin
// and work area; 250..252 nothing; any other kind a text of schedule
// textOffset at position linkLayer (kinds 0..12), which the queue draws
// again every 30 seconds.
void Renderer::drawListText(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box, uint32_t i)
{
    const std::optional<ConstLayerRecord> layer = project.screens().layer(draw.layer);
    if (!layer)
        return;
    setTextLayout(record);
    const DialogPlace place{draw.originX, draw.originY, layer->dialogAddress(), layer->dialogOptions()};
    const DayNames language = context.settings.panelFlags() & PanelFlag::german ? DayNames::german : DayNames::english;
    switch (record.count()) {
    case ListKind::alarms:
        alarmViews.drawAlarmDialog(draw.originX, draw.originY, layer->dialogAddress(), layer->dialogOptions());
        break;
    case ListKind::calendar:
        drawCalendarDialog(context.canvas, context.systemBlock, programs, place);
        break;
    case ListKind::schedule:
        drawScheduleDialog(context.canvas, context.systemBlock, programs, project, language, place);
        break;
    default:
        if (record.count() < ListKind::firstBlank || record.count() > ListKind::lastBlank)
            drawScheduleText(draw, record, box, i);
        break;
    }
}

void Renderer::drawScheduleText(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box,
                                uint32_t i)
{
    const std::string text = scheduleListText(programs, project, context.systemBlock, record.textOffset(),
                                              record.count(), record.linkLayer());
    context.canvas.drawText(box.x1, box.y1, text.c_str());
    // The entry's last second is 0, so the first redraw comes by the clock's
    // second 30 (at once from 30 on), not a whole period after the draw.
    if (draw.mode == DrawMode::full)
        context.redrawQueue.append({RequestType::periodicDraw, listTextPeriod, 0, navigation.currentLayer(), i, i});
}

void Renderer::drawClockObject(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box,
                                   uint32_t i)
{
    const bool everyPass = record.flags() & ObjectFlag::redrawAlways;
    const uint32_t minute = context.systemBlock.u32(SystemAddress::clockMinute);
    if (draw.firstPass)
        context.canvas.saveRect(box.x1, box.y1, box.x2, box.y2);
    if (draw.mode == DrawMode::full && !everyPass)
        context.redrawQueue.append({RequestType::draw, 0, 0, navigation.currentLayer(), i, i});
    // A full draw or a refresh shows every clock; the queue's redraws show a
    // clock again once the minute differs from the one it shows.
    uint32_t &shownMinute = clockMinutes[draw.run.first + i];
    if (!draw.firstPass && !everyPass && minute == shownMinute)
        return;
    shownMinute = minute;
    context.systemBlock.setU32(SystemAddress::clockDrawnMinute, minute);
    if (!everyPass)
        context.canvas.restoreRect(box.x1, box.y1, box.x2, box.y2);
    // Half the width in 64 bits: x2 - x1 passes the int range on hostile corners.
    const int64_t halfWidth = (int64_t(box.x2) - box.x1) / 2;
    const int64_t halfHeight = (int64_t(box.y2) - box.y1) / 2;
    context.canvas.drawAnalogClock(int(box.x1 + halfWidth), int(box.y1 + halfHeight), int(halfWidth),
                                   int(context.systemBlock.u32(SystemAddress::clockHour)), int(minute),
                                   int(context.systemBlock.u32(SystemAddress::clockSecond)));
}

bool Renderer::regionControl(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box)
{
    switch (record.style()) {
    case 0:
        if (draw.mode == DrawMode::full || draw.refresh())
            context.conditionList.append(record.data());
        return false;
    case 1:
        context.canvas.saveRect(box.x1, box.y1, box.x2, box.y2);
        if (!draw.refresh())
            touch.clearTouchRect(box.x1, box.y1, box.x2, box.y2);
        return false;
    case 2:
        context.canvas.restoreRect(box.x1, box.y1, box.x2, box.y2);
        return false;
    case 3:
        if (!draw.objectRedraw())
            return false;
        context.redrawQueue.clear();
        context.redrawQueue.post(navigation.currentLayer(), DrawMode::full);
        return true;
    default:
        return false;
    }
}

void Renderer::drawAnimation(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box,
                                 uint32_t i, bool shown)
{
    const uint32_t flags = record.flags();
    const bool saves = flags & ObjectFlag::saveOnDraw;
    if (draw.firstPass && saves && (shown || !(flags & ObjectFlag::inactive)))
        context.canvas.saveRect(box.x1, box.y1, box.x2, box.y2);
    // Only a full draw, a refresh and an object redraw show an animation:
    // the quietly entered standby layer keeps its count where it was.
    if (draw.mode == DrawMode::enterQuiet)
        return;
    if (draw.mode == DrawMode::full && shown) {
        // An animation with a condition was queued by the condition step
        // already; a second entry would advance it two steps per pass.
        if (flags & ObjectFlag::conditionCopy)
            appendAnimationCopy(record);
        else if (record.condition() == 0)
            context.redrawQueue.append({RequestType::draw, 0, 0, draw.layer, i, 0});
        record.setLinkLayer(0);
        record.setReleaseId(0);
        record.setFontSlot(0);
        drawAnimationFrame(draw, record, box, i, 0);
        return;
    }
    if (draw.refresh() && (flags & ObjectFlag::conditionCopy))
        appendAnimationCopy(record);
    if (!shown) {
        // The first false pass marks the animation inactive and, unless its
        // behaviour is 0, still draws it once; later false passes skip it.
        if (flags & ObjectFlag::inactive)
            return;
        record.setFlags(flags | ObjectFlag::inactive);
        const uint16_t behaviour = record.pressId();
        if (behaviour == 0)
            return;
        if (behaviour == 1)
            record.setReleaseId(0);
        else if (behaviour == 2)
            record.setReleaseId(animationBlank);
    }
    stepAnimation(draw, record, box, i);
}

void Renderer::appendAnimationCopy(const ObjectRecord &record)
{
    uint8_t copy[objectRecordSize];
    std::memcpy(copy, record.data(), objectRecordSize);
    const ObjectRecord entry(copy);
    entry.setFlags((record.flags() & 0x10000) | 8);
    entry.setSaveRect(2, 0);
    context.conditionList.append(copy);
}

void Renderer::stepAnimation(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box,
                                 uint32_t i)
{
    const uint32_t flags = record.flags();
    uint32_t counter = record.releaseId();
    if (counter == animationBlank) {
        record.setLinkLayer(animationBlank);
        record.setReleaseId(0);
        if ((flags & ObjectFlag::saveOnDraw) && !draw.firstPass)
            context.canvas.restoreRect(box.x1, box.y1, box.x2, box.y2);
        return;
    }
    const uint32_t step = frameStep(flags);
    if (step != 0)
        record.setLinkLayer(uint16_t(counter / step));
    const uint32_t maxValue = record.maxValue();
    if (flags & ObjectFlag::counterStops) {
        if (counter < maxValue)
            ++counter;
    } else if (flags & ObjectFlag::counterWraps) {
        counter = counter + 1 > maxValue ? 0 : counter + 1;
    } else if (flags & ObjectFlag::counterBounces) {
        const bool down = record.fontSlot() == countDown;
        const int64_t next = int64_t(counter) + (down ? -1 : 1);
        const uint32_t turn = bounceStep(flags);
        if (next < 0) {
            counter = turn;
            record.setFontSlot(0);
        } else if (next > int64_t(maxValue)) {
            counter = uint32_t(next - (turn + 1));
            record.setFontSlot(countDown);
        } else {
            counter = uint32_t(next);
        }
    }
    record.setReleaseId(uint16_t(counter));
    drawAnimationFrame(draw, record, box, i, record.linkLayer());
}

void Renderer::drawAnimationFrame(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box,
                                      uint32_t i, uint32_t frame)
{
    if (frame >= record.count() || i + 1 + frame >= draw.run.count)
        return;   // past the last child: nothing new is drawn
    if ((record.flags() & ObjectFlag::saveOnDraw) && !draw.firstPass)
        context.canvas.restoreRect(box.x1, box.y1, box.x2, box.y2);
    const ConstObjectRecord child = *project.screens().object(draw.run.first + i + 1 + frame);
    const ObjectBox at = boxAt(draw, child.x1(), child.y1(), child.x1(), child.y1());
    drawPictureObject(context.canvas, *graphics.pictureTable, context.archive, at.x1, at.y1, child.pictureRef(),
                      child.flags());
}

Renderer::ObjectBox Renderer::boxAt(const DrawContext &draw, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    // A layer origin plus an object coordinate passes the int range on
    // hostile records; the canvas clips anything beyond the frame anyway.
    const auto bound = [](int64_t v) {
        return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    return {bound(draw.originX + x1), bound(draw.originY + y1), bound(draw.originX + x2), bound(draw.originY + y2)};
}

Renderer::ObjectBox Renderer::saveRectBox(const DrawContext &draw, const ObjectRecord &record) const
{
    return boxAt(draw, record.saveRect(0), record.saveRect(1), record.saveRect(2), record.saveRect(3));
}

void Renderer::restoreSaveRect(const DrawContext &draw, const ObjectRecord &record)
{
    const ObjectBox area = saveRectBox(draw, record);
    context.canvas.restoreRect(area.x1, area.y1, area.x2, area.y2);
}

void Renderer::registerTouchArea(const ObjectBox &box, uint16_t pressId, uint16_t releaseId)
{
    touch.registerTouchArea(box.x1, box.y1, box.x2, box.y2, pressId, releaseId);
}

void Renderer::queueLayerScripts(uint32_t layerIndex)
{
    for (uint32_t k = 0; k < project.scriptCount(); ++k) {
        const ScriptRecord script = *project.runtimeScript(k);
        if (script.triggerKind() == TriggerKind::once && script.runFlag() != 0)
            continue;   // a run-once script that has run
        const bool layerBound = script.scriptOptions() & ScriptOption::layerBound;
        if (layerBound && script.scriptLayer() != layerIndex)
            continue;
        script.setSeenSecond(0);
        context.redrawQueue.append({RequestType::script, 0, 0, k, 0, 0});
    }
}

} // namespace vela
