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

DeviceModel chooseModel(const PanelSettings &settings)
{
    DeviceModel model;
    const uint32_t code = settings.modelCode();
    const ModelRow *row = std::find_if(std::begin(modelTable), std::end(modelTable),
                                       [code](const ModelRow &r) { return r.code == code; });
    if (row == std::end(modelTable))
        return model;
    model.modelIndex = row->modelIndex;
    // Code 0 names no model: the title is the program and the project name.
    const QString modelName = row->modelIndex < int(modelNames.size())
                                  ? QString::fromLatin1(modelNames[size_t(row->modelIndex)])
                                  : QStringLiteral(" - ");
    model.title = QStringLiteral("VELAPlay") + modelName + settings.projectName();
    const bool swap = settings.panelFlags() & PanelFlag::swapOffsets;
    model.displayOffsetX = swap ? row->offsetY : row->offsetX;
    model.displayOffsetY = swap ? row->offsetX : row->offsetY;
    return model;
}

QRect placeWindow(const QSize &availableArea, const QSize &picture)
{
    const int x = std::max((availableArea.width() - picture.width()) / 2, 32);
    const int y = std::max((availableArea.height() - picture.height()) / 2, 32);
    return QRect(x, y, picture.width(), picture.height());
}

} // namespace vela
