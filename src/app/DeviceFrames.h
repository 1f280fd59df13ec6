// The device pictures that frame the panel: one for each named model in each
// orientation, each drawn by resgen at build time (docs/resources.md) around
// that model's display at the model table's offsets (package/PanelSettings).
// Bit 6 of panelFlags turns the panel a quarter: the display is landscape and
// the two offsets swap. The 7-inch model upright keeps the program's original
// picture, which also frames code 0 and the codes outside the model table.
//
// Header only: resgen includes it to know what to draw and where to write
// it, velarun to frame its device shots as the player does.
#pragma once

#include "package/BlockCodec.h"
#include "package/PanelSettings.h"

#include <QByteArray>
#include <cstdint>

namespace vela {

struct DeviceFrame {
    uint32_t modelCode;
    bool turned;                  // bit 6 of panelFlags set: landscape
    int displayWidth;             // the model's display in this orientation [px]
    int displayHeight;
    const char *fileName;         // what resgen writes
    const char *resource;         // where the player finds it
};

inline constexpr DeviceFrame deviceFrames[] = {
    {6, false, 480, 800, "velaframe.png", ":/new/prefix1/resources/velaframe.png"},
    {6, true, 800, 480, "device-070-landscape.png", ":/vela/resources/device-070-landscape.png"},
    {8, false, 240, 320, "device-035-portrait.png", ":/vela/resources/device-035-portrait.png"},
    {8, true, 320, 240, "device-035-landscape.png", ":/vela/resources/device-035-landscape.png"},
    {4, false, 480, 640, "device-057-portrait.png", ":/vela/resources/device-057-portrait.png"},
    {4, true, 640, 480, "device-057-landscape.png", ":/vela/resources/device-057-landscape.png"},
    {2, false, 768, 1024, "device-150-portrait.png", ":/vela/resources/device-150-portrait.png"},
    {2, true, 1024, 768, "device-150-landscape.png", ":/vela/resources/device-150-landscape.png"},
};

// The picture for a settings block's modelCode and panelFlags.
constexpr const DeviceFrame &deviceFrameFor(uint32_t modelCode, uint32_t panelFlags)
{
    for (const DeviceFrame &frame : deviceFrames)
        if (frame.modelCode == modelCode && frame.turned == bool(panelFlags & PanelFlag::swapOffsets))
            return frame;
    return deviceFrames[0];
}

// The picture for the model a package file asks for (the packed block as
// read), chosen before the runtime reads the package: the window is sized by
// the picture. A package that does not load gets the first; the runtime
// reports why.
inline const DeviceFrame &deviceFrameOf(const QByteArray &package)
{
    ProjectArchive archive;
    PanelSettings settings;
    if (archive.parse(BlockCodec::unpackBlock(package)) == PackageStatus::Loaded) {
        const MemberView member = archive.findMember(QStringLiteral("settings.dat"));
        if (settings.load(member.data, member.size))
            return deviceFrameFor(settings.modelCode(), settings.panelFlags());
    }
    return deviceFrames[0];
}

} // namespace vela
