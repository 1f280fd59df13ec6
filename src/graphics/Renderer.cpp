// The object renderer: drawLayer turns a layer into pixels and rebuilds what
// depends on the screen (touch maps, condition list, redraw queue).
#include "runtime/ProjectClass.h"

#include "data/ValueFormat.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace vela {
namespace {

constexpr uint32_t pinDialogFlags = 0x7020;
constexpr uint32_t pinDialogLength = 5;            // digits of a PIN
constexpr uint16_t animationBlank = 0xFEFE;        // animation counter: show nothing
constexpr uint16_t countDown = 255;                // animation direction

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

} // namespace

// What one object of the loop is drawn with.
struct ProjectClass::DrawContext {
    uint32_t layer;
    uint32_t mode;
    bool firstPass;          // a full draw or a refresh
    int32_t originX, originY;
    ObjectRun run;
    bool fullMode() const { return mode & DrawMode::fullBits; }
    bool refresh() const { return mode == DrawMode::refresh; }
    bool objectRedraw() const { return mode < DrawMode::refresh; }
};

ScreenTables ProjectClass::screenTables()
{
    return ScreenTables(&objectTable, &layerTable, &stringTable);
}

void ProjectClass::drawLayer(uint32_t layerIndex, uint32_t mode)
{
    const std::optional<LayerRecord> layer = screenTables().layer(layerIndex);
    if (!layer)
        return;   // a layer that does not exist draws nothing
    if (mode & DrawMode::fullBits)
        enterLayer(layerIndex, *layer, mode);
    else if (mode == DrawMode::refresh)
        refreshLayer(layerIndex, *layer);
    else if (mode < DrawMode::refresh)
        drawObjects({layerIndex, mode, false, layer->originX(), layer->originY(),
                     screenTables().objectRun(layerIndex)});
}

void ProjectClass::enterLayer(uint32_t layerIndex, const LayerRecord &layer, uint32_t mode)
{
    if (showPinPopupFor(layerIndex, layer))
        return;
    redrawQueue.clear();
    conditionList.clear();
    if (projectReady)
        queueLayerScripts(layerIndex);

    const std::optional<LayerRecord> current = screenTables().layer(uint32_t(currentLayer));
    const uint32_t flags = layer.layerFlags();
    if (!current || !(current->layerFlags() & LayerFlag::dialog) || (flags & LayerFlag::alwaysReturn))
        layer.setReturnLayer(uint16_t(currentLayer));
    currentLayer = int32_t(layerIndex);
    systemBlock->setU32(SystemAddress::currentScreen, layerIndex);

    if (flags & LayerFlag::resetTouch)
        clearTouchIds(0);
    if (flags & LayerFlag::clearFrame)
        clearFrame(layer);
    popupShown = (flags & LayerFlag::popup) ? 1 : 0;
    if (popupShown && (flags & LayerFlag::centreOnTouch))
        centrePopup(layer);
    if (popupShown && (flags & LayerFlag::dimBehind))
        canvas->dimFrame();
    if (mode == DrawMode::enterNoDialog)
        mode = DrawMode::full;

    drawObjects({layerIndex, mode, true, layer.originX(), layer.originY(), screenTables().objectRun(layerIndex)});
    if (mode == DrawMode::full) {
        requestViewUpdate();
        cancelTouch();
    }
}

bool ProjectClass::showPinPopupFor(uint32_t layerIndex, const LayerRecord &layer)
{
    const uint8_t level = layer.accessLevel();
    const uint32_t pinLayerIndex = uint32_t(lastLayer) - 1;
    if (level <= grantedAccessLevel || settings.accessCode(level) == 0 || layerIndex == pinLayerIndex)
        return false;
    const std::optional<LayerRecord> pinLayer = screenTables().layer(pinLayerIndex);
    if (!pinLayer)
        return false;   // no PIN pop-up in this project: the layer shows directly
    pinLayer->setLayerFlags(pinLayer->layerFlags() & ~LayerFlag::alwaysReturn);
    pinLayer->setGrantedLayer(uint16_t(layerIndex));
    pinLayer->setDialogFlags(pinDialogFlags);
    pinLayer->setDialogLength(pinDialogLength);
    const uint32_t workArea = pinLayer->dialogAddress();
    systemBlock->setU32(workArea, 0);
    systemBlock->setU32(workArea + 4, level);
    systemBlock->setU32(workArea + 8, 0);
    drawLayer(pinLayerIndex, DrawMode::full);
    return true;
}

void ProjectClass::clearFrame(const LayerRecord &layer)
{
    const bool useBackground = layer.layerFlags() & LayerFlag::background;
    if (!useBackground || !copyBackground(*canvas, backgroundPicture))
        canvas->clear(layer.clearColour());
}

void ProjectClass::centrePopup(const LayerRecord &layer)
{
    // Halves of the unsigned sizes; the pop-up is kept inside the frame.
    const int64_t width = layer.popupWidth(), height = layer.popupHeight();
    int64_t x = int64_t(sampleX) - width / 2;
    int64_t y = int64_t(sampleY) - height / 2;
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    if (x + width >= panelWidth)
        x = panelWidth - width;
    if (y + height >= panelHeight)
        y = panelHeight - height;
    layer.setOriginX(int32_t(x));
    layer.setOriginY(int32_t(y));
}

void ProjectClass::refreshLayer(uint32_t layerIndex, const LayerRecord &layer)
{
    if (layer.layerFlags() & LayerFlag::clearFrame)
        clearFrame(layer);
    // The refresh rebuilds the condition list from the start: appending after
    // the full draw's records would leave every object with the states of
    // its earlier evaluation, and a condition that already reported true
    // would report no change, so its object would vanish from the refresh.
    conditionList.clear();
    std::fill(systemBlock->data() + SystemAddress::pressedBits, systemBlock->data() + SystemAddress::entryText,
              uint8_t(0));   // pressedBits and lockBits
    systemBlock->setU32(SystemAddress::clockDrawnMinute, systemBlock->u32(SystemAddress::clockDrawnMinute) - 1);
    drawObjects({layerIndex, DrawMode::refresh, true, layer.originX(), layer.originY(),
                 screenTables().objectRun(layerIndex)});
}

void ProjectClass::drawObjects(const DrawContext &context)
{
    if (context.objectRedraw()) {
        if (context.mode < context.run.count)
            drawObject(context, context.mode);
        return;
    }
    for (uint32_t i = 0; i < context.run.count;) {
        const ObjectStep step = drawObject(context, i);
        if (step.stop)
            return;
        i += step.records;
    }
}

ProjectClass::ObjectStep ProjectClass::drawObject(const DrawContext &context, uint32_t i)
{
    const ScreenTables tables = screenTables();
    const ObjectRecord record = *tables.object(context.run.first + i);
    const uint8_t type = record.type();
    const ObjectStep next{type == ObjectType::animation ? 1 + uint32_t(record.count()) : 1, false};

    bool shown = true;
    if (record.condition() != 0) {
        if (context.mode == DrawMode::full)
            redrawQueue.append({RequestType::draw, 0, 0, context.layer, i, 0});
        const std::optional<ObjectRecord> follower =
            i + 1 < context.run.count ? tables.object(context.run.first + i + 1) : std::nullopt;
        shown = evaluateCondition(conditionList, *systemBlock, record.condition(),
                                  follower ? follower->condition() : 0) != 0;
        if (shown && type == ObjectType::animation)
            record.setFlags(record.flags() & ~ObjectFlag::inactive);
        if (shown && context.objectRedraw() && (record.flags() & ObjectFlag::refreshLayer)) {
            drawLayer(uint32_t(currentLayer), DrawMode::refresh);
            return {next.records, true};
        }
        if (!shown && type != ObjectType::animation)
            return next;
    }

    canvas->colour = record.colour();
    canvas->backColour = record.backColour();
    canvas->pattern = 0;
    const ObjectBox box{context.originX + record.x1(), context.originY + record.y1(),
                        context.originX + record.x2(), context.originY + record.y2()};
    if (context.objectRedraw() && (record.flags() & ObjectFlag::restoreOnRedraw))
        restoreSaveRect(context, record);
    if (context.mode == DrawMode::full && (record.flags() & ObjectFlag::redrawAlways)) {
        if (type == ObjectType::condition)
            conditionList.append(record.data());
        else
            redrawQueue.append({RequestType::draw, 0, 0, uint32_t(currentLayer), i, i});
    }
    return drawByType(context, record, box, i, shown) ? ObjectStep{next.records, true} : next;
}

bool ProjectClass::drawByType(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box,
                              uint32_t i, bool shown)
{
    const uint8_t type = record.type();
    const uint8_t style = record.style();
    switch (type) {
    case ObjectType::pixel:
        canvas->setPixel(box.x1, box.y1);
        break;
    case ObjectType::line:
        canvas->pattern = record.count();
        canvas->drawLine(box.x1, box.y1, box.x2, box.y2);
        break;
    case ObjectType::rectangle:
    case ObjectType::roundRect:
    case ObjectType::circle:
        drawShape(record, box, style);
        break;
    case ObjectType::picture:
    case ObjectType::picture27:
        drawPictureObject(*canvas, *pictureTable, archive, box.x1, box.y1, record.pictureRef(), record.flags());
        break;
    case ObjectType::text:
        drawTextObject(record, box);
        break;
    case ObjectType::valueDisplay:
        drawValueDisplay(context, record, box, i);
        break;
    case ObjectType::saveArea:
        if (context.firstPass && (record.flags() & ObjectFlag::saveOnDraw))
            canvas->saveRect(box.x1, box.y1, box.x2, box.y2);
        break;
    case ObjectType::animation:
        drawAnimation(context, record, box, i, shown);
        break;
    case ObjectType::condition:
        if (context.fullMode() || context.refresh())
            conditionList.append(record.data());
        break;
    case ObjectType::regionControl:
        return regionControl(context, record, box);
    case ObjectType::analogClock:
        drawClockObject(context, record, box, i);
        break;
    case ObjectType::touchList:
        if ((style == 0 || style == 16 || style == 32) && context.fullMode())
            registerTouchArea(box.x1, box.y1, box.x2, box.y2, record.pressId(), record.releaseId());
        break;
    case ObjectType::touchRegion:
        if (context.fullMode())
            registerTouchArea(box.x1, box.y1, box.x2, box.y2, record.pressId(), record.releaseId());
        break;
    default:
        if (!isTouchAreaType(type))
            break;   // nothing to draw, or drawn by a subsystem that is not built yet
        if (context.firstPass && (record.flags() & ObjectFlag::saveOnDraw))
            canvas->saveRect(box.x1, box.y1, box.x2, box.y2);
        if (context.fullMode())
            registerTouchArea(box.x1, box.y1, box.x2, box.y2, record.pressId(), record.releaseId());
        break;
    }
    return false;
}

void ProjectClass::drawShape(const ObjectRecord &record, const ObjectBox &box, uint8_t style)
{
    const uint8_t type = record.type();
    const int r = record.radius();
    const auto outline = [&] {
        canvas->pattern = record.count();
        if (type == ObjectType::rectangle)
            canvas->drawRect(box.x1, box.y1, box.x2, box.y2);
        else if (type == ObjectType::roundRect)
            canvas->drawRoundRect(box.x1, box.y1, box.x2, box.y2, r);
        else
            canvas->drawCircle(box.x1, box.y1, r);
    };
    if (style == 0) {
        outline();
        return;
    }
    if (style != 1 && style != 2)
        return;
    canvas->colour = record.backColour();
    if (type == ObjectType::rectangle)
        canvas->fillRect(box.x1, box.y1, box.x2, box.y2);
    else if (type == ObjectType::roundRect)
        canvas->fillRoundRect(box.x1, box.y1, box.x2, box.y2, r);
    else
        canvas->fillCircle(box.x1, box.y1, r);
    if (style == 2) {
        canvas->colour = record.colour();
        outline();
    }
}

void ProjectClass::setTextLayout(const ObjectRecord &record)
{
    const uint16_t slot = record.fontSlot();
    canvas->font = slot < fontTable.size() ? &fontTable[slot] : nullptr;   // out of range: no text
    canvas->scaleX = record.scaleX();
    canvas->scaleY = record.scaleY();
    canvas->textAlign = record.textAlign();
    canvas->textOrientation = record.textOrientation();
}

void ProjectClass::drawTextObject(const ObjectRecord &record, const ObjectBox &box)
{
    setTextLayout(record);
    canvas->lineGap = record.lineGap();
    const QByteArray text = screenTables().string(record.textOffset());
    if (!text.isNull())
        canvas->drawText(box.x1, box.y1, text.constData());
}

std::string ProjectClass::objectText(const ObjectRecord &record)
{
    const FormatContext context{*systemBlock, settings, *clock, lastLayer, fontFileCount, pictureFileCount,
                                stringCount};
    if (record.valueType() == ValueType::systemText)
        return formatSystemText(record.systemTextId(), context);
    const QByteArray format = screenTables().string(record.textOffset());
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
    value.format = std::string_view(format.constData(), size_t(format.size()));
    return formatObjectValue(value, context);
}

void ProjectClass::drawValueDisplay(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box,
                                    uint32_t i)
{
    const ObjectBox area = saveRectBox(context, record);
    if (context.firstPass && (record.flags() & ObjectFlag::saveOnDraw))
        canvas->saveRect(area.x1, area.y1, area.x2, area.y2);
    setTextLayout(record);
    canvas->drawText(box.x1, box.y1, objectText(record).c_str());
    if (context.mode != DrawMode::full)
        return;
    const bool fixedSystemText = record.valueType() == ValueType::systemText && record.systemTextId() <= 6;
    if (!fixedSystemText)
        redrawQueue.append({RequestType::draw, 0, 0, uint32_t(currentLayer), i, i});
    if (record.style() == 1)
        registerTouchArea(area.x1, area.y1, area.x2, area.y2, record.pressId(), record.releaseId());
}

void ProjectClass::drawClockObject(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box,
                                   uint32_t i)
{
    const bool everyPass = record.flags() & ObjectFlag::redrawAlways;
    const uint32_t minute = systemBlock->u32(SystemAddress::clockMinute);
    if (context.firstPass)
        canvas->saveRect(box.x1, box.y1, box.x2, box.y2);
    if (context.mode == DrawMode::full) {
        if (!everyPass)
            redrawQueue.append({RequestType::draw, 0, 0, uint32_t(currentLayer), i, i});
    } else if (minute == systemBlock->u32(SystemAddress::clockDrawnMinute) && !everyPass) {
        return;   // drawn already in this minute
    }
    systemBlock->setU32(SystemAddress::clockDrawnMinute, minute);
    if (!everyPass)
        canvas->restoreRect(box.x1, box.y1, box.x2, box.y2);
    canvas->drawAnalogClock(box.x1 + (box.x2 - box.x1) / 2, box.y1 + (box.y2 - box.y1) / 2, (box.x2 - box.x1) / 2,
                            int(systemBlock->u32(SystemAddress::clockHour)), int(minute),
                            int(systemBlock->u32(SystemAddress::clockSecond)));
}

bool ProjectClass::regionControl(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box)
{
    switch (record.style()) {
    case 0:
        if (context.mode == DrawMode::full || context.refresh())
            conditionList.append(record.data());
        return false;
    case 1:
        canvas->saveRect(box.x1, box.y1, box.x2, box.y2);
        if (!context.refresh())
            clearTouchRect(box.x1, box.y1, box.x2, box.y2);
        return false;
    case 2:
        canvas->restoreRect(box.x1, box.y1, box.x2, box.y2);
        return false;
    case 3:
        if (!context.objectRedraw())
            return false;
        redrawQueue.clear();
        redrawQueue.post(uint32_t(currentLayer), DrawMode::full);
        return true;
    default:
        return false;
    }
}

void ProjectClass::drawAnimation(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box,
                                 uint32_t i, bool shown)
{
    const uint32_t flags = record.flags();
    const bool saves = flags & ObjectFlag::saveOnDraw;
    if (context.firstPass && saves && (shown || !(flags & ObjectFlag::inactive)))
        canvas->saveRect(box.x1, box.y1, box.x2, box.y2);
    if (context.mode == DrawMode::full && shown) {
        if (flags & ObjectFlag::conditionCopy)
            appendAnimationCopy(record);
        else
            redrawQueue.append({RequestType::draw, 0, 0, context.layer, i, 0});
        record.setLinkLayer(0);
        record.setReleaseId(0);
        record.setFontSlot(0);
        drawAnimationFrame(context, record, box, i, 0);
        return;
    }
    if (context.refresh() && (flags & ObjectFlag::conditionCopy))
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
    stepAnimation(context, record, box, i);
}

void ProjectClass::appendAnimationCopy(const ObjectRecord &record)
{
    uint8_t copy[objectRecordSize];
    std::memcpy(copy, record.data(), objectRecordSize);
    const ObjectRecord entry(copy);
    entry.setFlags((record.flags() & 0x10000) | 8);
    entry.setSaveRect(2, 0);
    conditionList.append(copy);
}

void ProjectClass::stepAnimation(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box,
                                 uint32_t i)
{
    const uint32_t flags = record.flags();
    uint32_t counter = record.releaseId();
    if (counter == animationBlank) {
        record.setLinkLayer(animationBlank);
        record.setReleaseId(0);
        if ((flags & ObjectFlag::saveOnDraw) && !context.firstPass)
            canvas->restoreRect(box.x1, box.y1, box.x2, box.y2);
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
        if (next < 0) {
            counter = std::max<uint32_t>(step, 1);
            record.setFontSlot(0);
        } else if (next > int64_t(maxValue)) {
            counter = uint32_t(next - (std::max<uint32_t>(step, 1) + 1));
            record.setFontSlot(countDown);
        } else {
            counter = uint32_t(next);
        }
    }
    record.setReleaseId(uint16_t(counter));
    drawAnimationFrame(context, record, box, i, record.linkLayer());
}

void ProjectClass::drawAnimationFrame(const DrawContext &context, const ObjectRecord &record, const ObjectBox &box,
                                      uint32_t i, uint32_t frame)
{
    if (frame >= record.count() || i + 1 + frame >= context.run.count)
        return;   // past the last child: nothing new is drawn
    if ((record.flags() & ObjectFlag::saveOnDraw) && !context.firstPass)
        canvas->restoreRect(box.x1, box.y1, box.x2, box.y2);
    const ObjectRecord child = *screenTables().object(context.run.first + i + 1 + frame);
    drawPictureObject(*canvas, *pictureTable, archive, context.originX + child.x1(), context.originY + child.y1(),
                      child.pictureRef(), child.flags());
}

ProjectClass::ObjectBox ProjectClass::saveRectBox(const DrawContext &context, const ObjectRecord &record) const
{
    return {context.originX + record.saveRect(0), context.originY + record.saveRect(1),
            context.originX + record.saveRect(2), context.originY + record.saveRect(3)};
}

void ProjectClass::restoreSaveRect(const DrawContext &context, const ObjectRecord &record)
{
    const ObjectBox area = saveRectBox(context, record);
    canvas->restoreRect(area.x1, area.y1, area.x2, area.y2);
}

// Orders the corners of a touch rectangle and keeps it on the maps: nothing
// when its right or bottom edge lies outside the frame, cut at the left and
// top edges.
bool ProjectClass::touchBox(int x1, int y1, int x2, int y2, ObjectBox *box) const
{
    *box = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (box->x2 >= panelWidth || box->y2 >= panelHeight || box->x2 < 0 || box->y2 < 0)
        return false;
    box->x1 = std::max(box->x1, 0);
    box->y1 = std::max(box->y1, 0);
    return true;
}

void ProjectClass::fillTouchMap(std::vector<uint16_t> &map, const ObjectBox &box, uint16_t id)
{
    for (int y = box.y1; y <= box.y2; ++y) {
        const auto row = map.begin() + ptrdiff_t(y) * panelWidth;
        std::fill(row + box.x1, row + box.x2 + 1, id);
    }
}

void ProjectClass::registerTouchArea(int x1, int y1, int x2, int y2, uint16_t pressId, uint16_t releaseId)
{
    ObjectBox box;
    if (!touchBox(x1, y1, x2, y2, &box))
        return;
    if (pressId != 0)
        fillTouchMap(hitMap, box, pressId);
    if (releaseId != 0)
        fillTouchMap(releaseMap, box, releaseId);
    hitMap[0] = 0;   // pixel (0, 0) never touches anything
    releaseMap[0] = 0;
}

void ProjectClass::clearTouchIds(uint16_t id)
{
    if (id != 0) {
        std::replace(hitMap.begin(), hitMap.end(), id, uint16_t(0));
        std::replace(releaseMap.begin(), releaseMap.end(), id, uint16_t(0));
        return;
    }
    std::fill(hitMap.begin(), hitMap.end(), uint16_t(0));
    std::fill(releaseMap.begin(), releaseMap.end(), uint16_t(0));
    std::fill(systemBlock->data() + SystemAddress::pressedBits, systemBlock->data() + SystemAddress::entryText,
              uint8_t(0));   // pressedBits and lockBits
}

void ProjectClass::clearTouchRect(int x1, int y1, int x2, int y2)
{
    ObjectBox box;
    if (!touchBox(x1, y1, x2, y2, &box))
        return;
    fillTouchMap(hitMap, box, 0);
    fillTouchMap(releaseMap, box, 0);
}

void ProjectClass::cancelTouch()
{
    touchDown = false;
    touchX = -1;
    touchY = -1;
}

void ProjectClass::queueLayerScripts(uint32_t layerIndex)
{
    // Script header fields: 0 u16 seenSecond, 2 u16 runFlag, 160 u32
    // triggerKind (3 = once), 168 u8 scriptOptions (bit 2: bound to one
    // layer), 178 u16 scriptLayer.
    constexpr size_t scriptRecordSize = 192;
    for (int32_t k = 0; k < scriptCount; ++k) {
        uint8_t *script = reinterpret_cast<uint8_t *>(scriptTable.data()) + size_t(k) * scriptRecordSize;
        const uint32_t triggerKind = qFromLittleEndian<uint32_t>(script + 160);
        const uint16_t runFlag = qFromLittleEndian<uint16_t>(script + 2);
        if (triggerKind == 3 && runFlag != 0)
            continue;   // a run-once script that has run
        const bool global = !(script[168] & 0x04);
        if (!global && qFromLittleEndian<uint16_t>(script + 178) != layerIndex)
            continue;
        qToLittleEndian<uint16_t>(0, script);
        redrawQueue.append({RequestType::script, 0, 0, uint32_t(k), 0, 0});
    }
}

} // namespace vela
