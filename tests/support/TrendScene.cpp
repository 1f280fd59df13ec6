/*
 * Builds the raw records of a small trend screen and a sampling history to go with it. The
 * constructor appends zeroed object records, sets their fields and closes with one layer record
 * that spans them all; install() hands these bytes to the tables and adds two value formats behind
 * the strings. sampling() works out the offsets of those formats by itself, so the two methods
 * must agree on the string layout.
 */
#include "TrendScene.h"

#include "PanelRun.h"
#include "data/ValueTypes.h"
#include "package/ScreenRecords.h"

#include <QtEndian>
#include <cmath>

namespace vela {
namespace {

// The returned record writes straight into the vector. The next append may move the storage, so an
// object's fields must all be set before another object is added.
ObjectRecord appendObject(std::vector<uint8_t> &objects, uint8_t type, int x1, int y1, int x2, int y2)
{
    objects.resize(objects.size() + objectRecordSize, 0);
    const ObjectRecord record(objects.data() + objects.size() - objectRecordSize);
    record.setType(type);
    record.setX1(x1);
    record.setY1(y1);
    record.setX2(x2);
    record.setY2(y2);
    return record;
}

uint32_t appendString(QByteArray &strings, const char *text)
{
    const uint32_t offset = uint32_t(strings.size());
    strings.append(text).append('\0');
    return offset;
}

} // namespace

// The order of the appends fixes the object numbers: frame 0, controller 1 (controllerObject),
// curves 2 and 3, button rectangles 4 to 7, touch strips 8 to 11.
TrendScene::TrendScene(int width, int height, uint8_t zoom)
    : width(width), height(height), chartLeft(8), chartTop(8), chartRight(width - 9), chartBottom(height - 42)
{
    appendString(strings, "");   // offset 0 stays an empty text
    const ObjectRecord frame = appendObject(objects, ObjectType::trendFrame, chartLeft, chartTop, chartRight, chartBottom);
    frame.setFlags(0x01 | 0x10);   // the box and the cursor area; cursor time as YYYY/MM/DD
    frame.setColour2(0xFF8090A0);
    frame.setBackColour(0xFF101820);
    frame.setCurveCount(2);
    frame.setScaleX(zoom);

    const ObjectRecord controller =
        appendObject(objects, ObjectType::trendController, chartLeft, chartTop, chartRight, chartBottom);
    controller.setStyle(2);
    controller.setKeyCode(255);
    controller.setAuxWord((1u << 13) | (1u << 14));
    controller.setPressId(cursorId);

    const ObjectRecord lines = appendObject(objects, ObjectType::trendCurve, chartLeft, chartTop, chartRight, chartBottom);
    lines.setStyle(2);
    lines.setColour(0xFFFF9040);
    lines.setMinValue(0);
    lines.setMaxValue(100);
    const ObjectRecord dots = appendObject(objects, ObjectType::trendCurve, chartLeft, chartTop, chartRight, chartBottom);
    dots.setStyle(1);
    dots.setCount(1);
    dots.setFlags(0x01 | 0x02);   // bold, the cursor read-out
    dots.setColour(0xFF40C0FF);
    // Limits are kept as the channel's raw bits: float bits here, plain integers for the signed
    // 16-bit curve above. The generated waves, 17 to 23 and 10 to 90, stay inside both ranges.
    dots.setMinValue(bitsFromFloat(15.0f));
    dots.setMaxValue(bitsFromFloat(25.0f));

    for (int key = 1; key <= 4; ++key) {
        const int x = stripX(key);
        const ObjectRecord button = appendObject(objects, ObjectType::rectangle, x - 24, stripY() - 12, x + 24, stripY() + 12);
        button.setStyle(2);
        button.setColour(0xFF8090A0);
        button.setBackColour(0xFF283848);
    }
    for (int key = 1; key <= 4; ++key) {
        const int x = stripX(key);
        // Each strip has the same bounds as its button rectangle, so a press at stripX(), stripY()
        // lands in the middle of both.
        const ObjectRecord strip =
            appendObject(objects, ObjectType::trendController, x - 24, stripY() - 12, x + 24, stripY() + 12);
        strip.setStyle(2);
        strip.setKeyCode(uint16_t(key));
        strip.setPressId(uint16_t(firstStripId + key - 1));
    }

    layers.resize(layerRecordSize, 0);
    const LayerRecord layer(layers.data());
    layer.setFirstObject(0);
    // Counted from the bytes, so objects added above are included without a change here.
    layer.setObjectCount(uint32_t(objects.size() / objectRecordSize));
    layer.setLayerFlags(LayerFlag::clearFrame);
    layer.setClearColour(0xFF000000);
}

QByteArray TrendScene::settings() const
{
    // Starts from the shared 160 x 120 member and replaces the two sides; model, flags and project
    // name stay as the fixture sets them.
    const QByteArray member = settingsMember();
    PanelSettings panel;
    panel.load(reinterpret_cast<const uint8_t *>(member.constData()), size_t(member.size()));
    panel.setPanelWidth(uint32_t(width));
    panel.setPanelHeight(uint32_t(height));
    return QByteArray(reinterpret_cast<const char *>(panel.data()), member.size());
}

void TrendScene::install(ProjectTables &tables) const
{
    tables.loadObjects(QByteArray(reinterpret_cast<const char *>(objects.data()), int(objects.size())));
    tables.loadLayers(QByteArray(reinterpret_cast<const char *>(layers.data()), int(layers.size())));
    // The length is given because the text contains zero bytes: 5 + 1 for the first format, 6 + 1
    // for the second.
    tables.loadStrings(strings + QByteArray("%d %%\0%.1f C\0", 13));
}

SamplingState TrendScene::sampling(uint32_t now, uint32_t rows, uint32_t ringRows) const
{
    SamplingState state;
    state.channelCount = 2;
    state.rowCount = ringRows;
    state.samplePeriod = samplePeriod;
    state.channels.resize(2);
    state.channels[0].valueType = ValueType::signed16;
    // strings holds one zero byte, so the formats start at offsets 1 and 7.
    state.channels[0].formatOffset = uint32_t(strings.size());            // "%d %%"
    state.channels[0].maxLength = 12;
    state.channels[1].valueType = ValueType::float32;
    state.channels[1].maxLength = 12;
    state.channels[1].formatOffset = uint32_t(strings.size()) + 6;        // "%.1f C"
    // Rows are interleaved, channel 0 at 2r and channel 1 at 2r + 1. Slots that the loop does not
    // fill keep noSample.
    state.samples.assign(size_t(ringRows) * 2, noSample);
    for (uint32_t r = 0; r < rows && r < ringRows; ++r) {
        if (r < 100 || r >= 110)   // a gap of ten rows on channel 0
            state.samples[2 * r] = uint32_t(int32_t(std::lround(50 + 40 * std::sin(r / 20.0))));
        state.samples[2 * r + 1] = bitsFromFloat(float(20 + 3 * std::cos(r / 45.0)));
    }
    state.currentRow = rows == 0 ? 0 : rows - 1;
    state.nextSampleTime = now;
    // Places the newest row at `now`. With 5 rows in a ring of 100, currentRow is 4, the first row
    // lies 240 s back and the end is 5760 s ahead.
    state.firstRowTime = now - state.currentRow * samplePeriod;
    state.endTime = state.firstRowTime + ringRows * samplePeriod;
    return state;
}

int TrendScene::stripX(int key) const
{
    // The outer centres sit 28 px inside the chart, so strips of 24 px to each side keep 4 px
    // clear. At width 480 the centres are 36, 171, 307 and 443.
    return chartLeft + 28 + (key - 1) * (chartRight - chartLeft - 56) / 3;
}

int TrendScene::stripY() const
{
    return height - 21;
}

} // namespace vela
