// The settings block "settings.dat": the panel's configuration as the project
// tool wrote it. The member is exactly 5120 bytes; the runtime keeps it in a
// 5124-byte block whose last 4 bytes are never read. Little-endian.
//
// Offset map (only the fields the player reads):
//   0     4 bytes  settingsMagic "!SVQ" (not tested)
//   4     u32      panelWidth            8     u32  panelHeight
//   12    u32      modelCode             16    u32  (not read)
//   20    u32      panelFlags            24    u32  protocolFlags
//   28    u32      ipAddress             32    u32  subnetMask
//   36    u32      gatewayAddress        40    u32  serverAddress
//   44    u32      startScreen           48    u32  homeScreen
//   52    u32      homeTimeout [s]       56    u32  copied to system block 64040
//   60    u32      -> 64036              64    u32  -> 64044 (standby gate)
//   68    u32      standbyTimeout [s]    72    u32  screenSaverKind
//   76    u32      screenSaverTimeout [s]
//   80    u32      backgroundNumber (1-based, 0 = none)
//   84    u32      backgroundCount       88    u32  -> 64096
//   104   u32      accessTimeout [s]
//   108   8 x u32  accessCodes (level k at 104 + 4k, 0 = not protected)
//   144   48 bytes projectName, UTF-8, zero-ended or 48 bytes long
//   516   u32      -> 64436              520   u32  -> 64440
//   2568  byte     -> 64812              2696  byte -> 64852
//   4612  4 x u32  auxAddresses
#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>

namespace vela {

namespace SettingsOffset {
constexpr size_t settingsMagic = 0;
constexpr size_t panelWidth = 4;
constexpr size_t panelHeight = 8;
constexpr size_t modelCode = 12;
constexpr size_t panelFlags = 20;
constexpr size_t protocolFlags = 24;
constexpr size_t ipAddress = 28;
constexpr size_t subnetMask = 32;
constexpr size_t gatewayAddress = 36;
constexpr size_t serverAddress = 40;
constexpr size_t startScreen = 44;
constexpr size_t homeScreen = 48;
constexpr size_t homeTimeout = 52;
constexpr size_t standbyTimeout = 68;
constexpr size_t screenSaverKind = 72;
constexpr size_t screenSaverTimeout = 76;
constexpr size_t backgroundNumber = 80;
constexpr size_t backgroundCount = 84;
constexpr size_t accessTimeout = 104;
constexpr size_t accessCodes = 108;
constexpr size_t projectName = 144;
constexpr size_t projectNameLength = 48;
constexpr size_t auxAddresses = 4612;
} // namespace SettingsOffset

// Bits of panelFlags.
namespace PanelFlag {
constexpr uint32_t mirrorTouch = 0x01;
constexpr uint32_t alarmOption = 0x10;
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

constexpr size_t settingsMemberSize = 5120;
constexpr size_t settingsBlockSize = 5124;

class PanelSettings {
public:
    // Takes the member bytes; false (and the block unchanged) unless the
    // member is exactly 5120 bytes.
    bool load(const uint8_t *member, size_t size);

    uint32_t u32(size_t offset) const;
    uint8_t u8(size_t offset) const { return offset < bytes.size() ? bytes[offset] : 0; }
    void setU32(size_t offset, uint32_t value);

    uint32_t panelWidth() const { return u32(SettingsOffset::panelWidth); }
    uint32_t panelHeight() const { return u32(SettingsOffset::panelHeight); }
    uint32_t modelCode() const { return u32(SettingsOffset::modelCode); }
    uint32_t panelFlags() const { return u32(SettingsOffset::panelFlags); }
    uint32_t protocolFlags() const { return u32(SettingsOffset::protocolFlags); }
    uint32_t startScreen() const { return u32(SettingsOffset::startScreen); }
    uint32_t homeScreen() const { return u32(SettingsOffset::homeScreen); }
    uint32_t homeTimeout() const { return u32(SettingsOffset::homeTimeout); }
    uint32_t standbyTimeout() const { return u32(SettingsOffset::standbyTimeout); }
    uint32_t screenSaverKind() const { return u32(SettingsOffset::screenSaverKind); }
    uint32_t screenSaverTimeout() const { return u32(SettingsOffset::screenSaverTimeout); }
    uint32_t backgroundNumber() const { return u32(SettingsOffset::backgroundNumber); }
    uint32_t backgroundCount() const { return u32(SettingsOffset::backgroundCount); }
    uint32_t accessTimeout() const { return u32(SettingsOffset::accessTimeout); }
    // Access code of level 1..8; 0 for any other level.
    uint32_t accessCode(int level) const;
    // The project name up to its zero byte or its 48th byte.
    QString projectName() const;

    std::array<uint8_t, settingsBlockSize> bytes{};
};
static_assert(SettingsOffset::auxAddresses + 16 <= settingsMemberSize, "settings map fits the member");
static_assert(SettingsOffset::projectName + SettingsOffset::projectNameLength <= settingsMemberSize,
              "project name fits the member");

// The device model a settings block asks for, and what follows from it.
struct DeviceModel {
    int modelIndex = -1;          // -1: a code outside the model table
    QString title;                // empty: keep the window's own title
    int displayOffsetX = 0;       // frame buffer position inside the device picture,
    int displayOffsetY = 0;       // in unzoomed pixels
};

// The model names in model-index order.
extern const std::array<const char *, 4> modelNames;

// Maps modelCode to the model table, composes the title and picks the display
// offsets (swapped by the swapOffsets flag).
DeviceModel chooseModel(const PanelSettings &settings);

// Geometry of the main window: centred in the available area, each
// coordinate at least 32, the size of the device picture. The area's origin
// is not added.
QRect placeWindow(const QSize &availableArea, const QSize &picture);

} // namespace vela
