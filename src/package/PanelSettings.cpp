#include "package/PanelSettings.h"

#include <algorithm>
#include <cstring>

namespace vela {

const std::array<const char *, 4> modelNames = {
    " - VELA-035 - ", " - VELA-057 - ", " - VELA-070 - ", " - VELA-150 - "};

namespace {

struct ModelRow {
    uint32_t code;
    int modelIndex;
    int offsetX, offsetY;   // display offset with the swap flag clear [px]
};

// Code 0 has a geometry row but no model name.
constexpr ModelRow modelTable[] = {
    {8, 0, 218, 164},
    {4, 1, 143, 131},
    {6, 2, 120, 121},
    {2, 3, 103, 107},
    {0, 4, 118, 118},
};

} // namespace

bool PanelSettings::load(const uint8_t *member, size_t size)
{
    if (!member || size != settingsMemberSize)
        return false;
    bytes.fill(0);
    std::memcpy(bytes.data(), member, size);
    return true;
}

std::optional<ArchiveHeader> archiveHeaderFor(const QByteArray &member)
{
    constexpr size_t copiedEnd = SettingsOffset::reserved + settingsFields.find("reserved")->size();
    if (size_t(member.size()) < copiedEnd)
        return std::nullopt;
    PanelSettings settings;
    std::copy_n(member.constData(), std::min(size_t(member.size()), settingsMemberSize), settings.bytes.begin());
    return ArchiveHeader{settings.panelWidth(), settings.panelHeight(), settings.modelCode(), settings.reserved()};
}

uint32_t PanelSettings::accessCode(int level) const
{
    return level >= 1 && level <= accessLevels ? accessCodes(unsigned(level - 1)) : 0;
}

void PanelSettings::setAccessCode(int level, uint32_t code)
{
    if (level >= 1 && level <= accessLevels)
        setAccessCodes(unsigned(level - 1), code);
}

QString PanelSettings::projectName() const
{
    const char *name = reinterpret_cast<const char *>(bytes.data() + SettingsOffset::projectName);
    const size_t length = std::find(name, name + SettingsOffset::projectNameLength, '\0') - name;
    return QString::fromUtf8(name, int(length));
}

bool panelSizeAllowed(const PanelSettings &settings)
{
    const int64_t width = settings.panelWidth(), height = settings.panelHeight();
    return width >= 1 && width <= maxPanelSide && height >= 1 && height <= maxPanelSide
        && width * height <= maxPanelPixels;
}

namespace {

bool holds(const DeviceFrame &frame, const PanelSettings &settings)
{
    return settings.panelWidth() <= uint32_t(frame.displayWidth)
        && settings.panelHeight() <= uint32_t(frame.displayHeight);
}

// The model's picture that holds the panel, the orientation the flag asks
// for first; -1 for none.
int modelFrame(uint32_t code, bool swap, const PanelSettings &settings)
{
    for (const bool turned : {swap, !swap})
        for (size_t k = 0; k < std::size(deviceFrames); ++k)
            if (deviceFrames[k].modelCode == code && deviceFrames[k].turned == turned
                && holds(deviceFrames[k], settings))
                return int(k);
    return -1;
}

} // namespace

DeviceModel chooseModel(const PanelSettings &settings)
{
    DeviceModel model;
    const uint32_t code = settings.modelCode();
    const ModelRow *row = std::find_if(std::begin(modelTable), std::end(modelTable),
                                       [code](const ModelRow &r) { return r.code == code; });
    const bool swap = settings.panelFlags() & PanelFlag::swapOffsets;
    if (row != std::end(modelTable)) {
        model.modelIndex = row->modelIndex;
        // Code 0 names no model: the title is the program and the project name.
        const QString modelName = row->modelIndex < int(modelNames.size())
                                      ? QString::fromLatin1(modelNames[size_t(row->modelIndex)])
                                      : QStringLiteral(" - ");
        model.title = QStringLiteral("VELAPlay") + modelName + settings.projectName();
        model.displayOffsetX = swap ? row->offsetY : row->offsetX;
        model.displayOffsetY = swap ? row->offsetX : row->offsetY;
    }
    const int own = modelFrame(code, swap, settings);
    if (own >= 0) {
        // Every model with pictures has a row; a turned picture's opening
        // sits at the swapped offsets whatever the flag says.
        model.frameIndex = own;
        const bool turned = deviceFrames[own].turned;
        model.displayOffsetX = turned ? row->offsetY : row->offsetX;
        model.displayOffsetY = turned ? row->offsetX : row->offsetY;
        return model;
    }
    const bool hasPictures = std::any_of(std::begin(deviceFrames), std::end(deviceFrames),
                                         [code](const DeviceFrame &frame) { return frame.modelCode == code; });
    if (!hasPictures && holds(deviceFrames[0], settings))
        return model;   // the original picture at the table's offsets
    if (panelSizeAllowed(settings)) {
        model.frameIndex = -1;
        model.displayOffsetX = model.displayOffsetY = plainBezelWidth;
    }
    // A size past the limits keeps the original picture: the runtime refuses
    // the package before the window shows.
    return model;
}

QRect placeWindow(const QSize &availableArea, const QSize &picture)
{
    const int x = std::max((availableArea.width() - picture.width()) / 2, 32);
    const int y = std::max((availableArea.height() - picture.height()) / 2, 32);
    return QRect(x, y, picture.width(), picture.height());
}

} // namespace vela
