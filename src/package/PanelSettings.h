// The settings block "settings.dat": the panel's configuration as the project
// tool wrote it. The member is exactly 5120 bytes; the runtime keeps it in a
// 5124-byte block whose last 4 bytes are never read. Little-endian.
//
// The named fields (the table below gives offsets and types):
//   settingsMagic "!SVQ" (not tested)
//   panelWidth, panelHeight [px], modelCode (device model table)
//   panelFlags (PanelFlag bits), protocolFlags (ProtocolFlag bits)
//   ipAddress, subnetMask, gatewayAddress, serverAddress, auxAddresses: shown only
//   startScreen, homeScreen: layers
//   homeTimeout, standbyTimeout, screenSaverTimeout, accessTimeout [s]
//   screenSaverKind, backgroundNumber (1-based, 0 = none), backgroundCount
//   accessCodes: access code of level k + 1, 0 = not protected
//   projectName: UTF-8, zero-ended or 48 bytes long
// Words the start-up copies into the system block word of the same name
// (SystemBlock.h) for the project to read:
//   runState      the system block shows 255 there until start-up ends
//   level1        the first level word; scripts set the copy (setLevel 1)
//   standbyLevel  the second level word; scripts set the copy (setLevel 2),
//                 and the standby switch waits while the copy is above 1
//   statusSetting copied beside the status flags
//   lonSetting1, lonSetting2        copied with the LON figures
//   modbusTSetting, modbusRSetting  bytes copied with the Modbus TR/TC and
//                 RR/RC counts
// reserved (offset 16) is repeated in the archive header and not read.
#pragma once

#include "package/ProjectArchive.h"
#include "package/RecordFields.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// Settings block: name, Name, offset, type, count, kind (see RecordFields.h).
#define VELA_SETTINGS_FIELDS(F, T) \
    T(settingsMagic, 0, 4) \
    F(panelWidth,         PanelWidth,         4,    uint32_t, 1, Coordinate) \
    F(panelHeight,        PanelHeight,        8,    uint32_t, 1, Coordinate) \
    F(modelCode,          ModelCode,          12,   uint32_t, 1, Number) \
    F(reserved,           Reserved,           16,   uint32_t, 1, Number) \
    F(panelFlags,         PanelFlags,         20,   uint32_t, 1, Number) \
    F(protocolFlags,      ProtocolFlags,      24,   uint32_t, 1, Number) \
    F(ipAddress,          IpAddress,          28,   uint32_t, 1, IpAddress) \
    F(subnetMask,         SubnetMask,         32,   uint32_t, 1, IpAddress) \
    F(gatewayAddress,     GatewayAddress,     36,   uint32_t, 1, IpAddress) \
    F(serverAddress,      ServerAddress,      40,   uint32_t, 1, IpAddress) \
    F(startScreen,        StartScreen,        44,   uint32_t, 1, Layer) \
    F(homeScreen,         HomeScreen,         48,   uint32_t, 1, Layer) \
    F(homeTimeout,        HomeTimeout,        52,   uint32_t, 1, Number) \
    F(level1,             Level1,             56,   uint32_t, 1, Number) \
    F(runState,           RunState,           60,   uint32_t, 1, Number) \
    F(standbyLevel,       StandbyLevel,       64,   uint32_t, 1, Number) \
    F(standbyTimeout,     StandbyTimeout,     68,   uint32_t, 1, Number) \
    F(screenSaverKind,    ScreenSaverKind,    72,   uint32_t, 1, Number) \
    F(screenSaverTimeout, ScreenSaverTimeout, 76,   uint32_t, 1, Number) \
    F(backgroundNumber,   BackgroundNumber,   80,   uint32_t, 1, Number) \
    F(backgroundCount,    BackgroundCount,    84,   uint32_t, 1, Number) \
    F(statusSetting,      StatusSetting,      88,   uint32_t, 1, Number) \
    F(accessTimeout,      AccessTimeout,      104,  uint32_t, 1, Number) \
    F(accessCodes,        AccessCodes,        108,  uint32_t, 8, Number) \
    T(projectName, 144, 48) \
    F(lonSetting1,        LonSetting1,        516,  uint32_t, 1, Number) \
    F(lonSetting2,        LonSetting2,        520,  uint32_t, 1, Number) \
    F(modbusTSetting,     ModbusTSetting,     2568, uint8_t,  1, Number) \
    F(modbusRSetting,     ModbusRSetting,     2696, uint8_t,  1, Number) \
    F(auxAddresses,       AuxAddresses,       4612, uint32_t, 4, IpAddress)

namespace vela {

constexpr size_t settingsMemberSize = 5120;
constexpr size_t settingsBlockSize = 5124;

inline constexpr RecordField settingsFieldList[] = {VELA_SETTINGS_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr FieldTable settingsFields(settingsFieldList, settingsMemberSize);
static_assert(settingsFields.fitsRecord(), "settings fields lie inside the 5120-byte member");

namespace SettingsOffset {
VELA_SETTINGS_FIELDS(VELA_OFFSET, VELA_TEXT_OFFSET)
constexpr size_t projectNameLength = settingsFields.find("projectName")->size();
} // namespace SettingsOffset

// Bits of panelFlags.
namespace PanelFlag {
constexpr uint32_t mirrorTouch = 0x01;
constexpr uint32_t alarmOption = 0x10;        // groups with the report option are reported
constexpr uint32_t swapOffsets = 0x40;
constexpr uint32_t soundEnabled = 0x80;
constexpr uint32_t german = 0x01000000;
} // namespace PanelFlag

// Bits of protocolFlags: which datapoint tables the project uses.
namespace ProtocolFlag {
constexpr uint32_t lonFt = 0x2;
constexpr uint32_t lonIp = 0x4;
constexpr uint32_t bacnetIp = 0x8;
constexpr uint32_t bacnetMstp = 0x10;
constexpr uint32_t modbusR = 0x60;     // tables RR and RC
constexpr uint32_t modbusT = 0x180;    // tables TR and TC
} // namespace ProtocolFlag

class PanelSettings {
public:
    // Takes the member bytes; false (and the block unchanged) unless the
    // member is exactly 5120 bytes.
    bool load(const uint8_t *member, size_t size);

    const uint8_t *data() const { return bytes.data(); }
    uint8_t *data() { return bytes.data(); }
    VELA_SETTINGS_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_SETTINGS_FIELDS(VELA_OWNER_SETTER, VELA_NO_TEXT)
    static constexpr int accessLevels = 8;
    // Access code of level 1..8; 0 for any other level.
    uint32_t accessCode(int level) const;
    // Writes the code of level 1..8; other levels write nothing.
    void setAccessCode(int level, uint32_t code);
    // The project name up to its zero byte or its 48th byte.
    QString projectName() const;

    std::array<uint8_t, settingsBlockSize> bytes{};
};

// The archive header words a packer copies from a settings member: its
// panelWidth, panelHeight, modelCode and reserved. None when the member is
// too short to hold them (a packer then writes zeros).
std::optional<ArchiveHeader> archiveHeaderFor(const QByteArray &member);

// The largest frame a package may ask for [pixels]: its buffers (frame and
// save buffer 4 bytes, the two touch maps 2 bytes per pixel) stay below
// 50 MB. The largest real panel is 1024 x 768.
constexpr int64_t maxPanelPixels = 4 << 20;
constexpr int32_t maxPanelSide = 8192;   // [px]

// Each side 1..maxPanelSide, at most maxPanelPixels in all.
bool panelSizeAllowed(const PanelSettings &settings);

// The device pictures that frame the panel: one for each named model in each
// orientation, each drawn by resgen at build time (docs/resources.md) around
// that model's display at the model table's offsets, swapped for a turned
// (landscape) picture. The 7-inch model upright keeps the program's original
// picture, which also frames code 0 and the codes outside the model table.
struct DeviceFrame {
    uint32_t modelCode;
    bool turned;                  // landscape: the model table's offsets swap
    int displayWidth;             // the opening for the model's display [px]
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

// A panel that no picture holds is framed by a plain bezel this wide on
// every side [px], drawn around it by the hosts.
constexpr int plainBezelWidth = 40;

// The device model a settings block asks for, and what follows from it.
struct DeviceModel {
    int modelIndex = -1;          // -1: a code outside the model table
    QString title;                // empty: keep the window's own title
    int displayOffsetX = 0;       // frame buffer position inside the device picture,
    int displayOffsetY = 0;       // in unzoomed pixels
    int frameIndex = 0;           // the picture in deviceFrames; -1: a plain bezel
};

// The model names in model-index order.
extern const std::array<const char *, 4> modelNames;

// Maps modelCode to the model table and composes the title, then picks the
// picture that frames the panel and the display offset inside it. A model
// with pictures takes the one whose opening holds panelWidth x panelHeight,
// the orientation of the swapOffsets flag first; the offsets are that
// picture's opening (the model table's, swapped for a turned picture). Code
// 0 and the codes outside the table take the original picture at the table's
// offsets (0, 0 outside it) while it holds the panel. A panel that none of
// these holds, but whose size is allowed, gets the plain bezel.
DeviceModel chooseModel(const PanelSettings &settings);

// Geometry of the main window: centred in the available area, each
// coordinate at least 32, the size of the device picture. The area's origin
// is not added.
QRect placeWindow(const QSize &availableArea, const QSize &picture);

} // namespace vela
