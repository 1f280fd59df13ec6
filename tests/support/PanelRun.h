// The start-up fixture of the tests, the benchmarks and the fuzz targets: a
// panel built from package bytes, with a headless host and a clock that only
// moves when told, driven in lockstep. Also the members the tests build
// packages from.
#pragma once

#include "data/HostClock.h"
#include "package/ProjectArchive.h"
#include "runtime/HeadlessHost.h"
#include "runtime/ProjectClass.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <memory>

namespace vela {

// Registers the built-in resources (":/vela/...") of the static library.
void initResources();

// The unpacked archive of `members`, packed as the player finds its package.
QByteArray packPackage(const QList<ArchiveMember> &members);

// A settings member of a small panel (160 x 120): model, panelFlags and size
// as given, a few copied words and the project name "Test hall".
QByteArray settingsMember(uint32_t model = 6, uint32_t panelFlags = 0x80, int size = 5120);
// A preload list of these font and picture names.
QByteArray preloadMember(const QList<QByteArray> &fonts, const QList<QByteArray> &pictures);
// A PNG picture of one colour.
QByteArray pngMember(int width, int height);

class PanelRun {
public:
    static constexpr int64_t defaultClock = 1765711800;   // 2025-12-14 11:30:00 UTC, a Sunday
    static constexpr int devicePictureWidth = 715;        // [px] the player's device picture
    static constexpr int devicePictureHeight = 1042;

    // Constructs the runtime over `package` (a packed block); see ready().
    explicit PanelRun(const QByteArray &package, int64_t seconds = defaultClock, bool printErrors = false);
    ~PanelRun();

    bool ready() const { return project->isReady(); }
    // Starts the panel when it is ready; true when it runs.
    bool start();
    // Panel time moves on: per 10 ms the clock, the timer sweep, one pass.
    void advance(int milliseconds);

    HeadlessHost host;
    ManualClock clock;
    std::unique_ptr<ProjectClass> project;
};

// The panel size [px] the start-up fuzz targets cut a project's panel down
// to: a small frame keeps the per-input work small.
constexpr uint32_t smallPanelWidth = 96;
constexpr uint32_t smallPanelHeight = 64;

// A packed block that holds `content` stored (not compressed): what the
// start-up targets hand the runtime, without an encoder run per input.
QByteArray storedBlock(const QByteArray &content);
// The unpacked archive with its settings member's panel cut down to the
// small panel; sides above the largest panel the runtime allows, archives
// without a whole settings member and archives that do not parse are
// returned unchanged.
QByteArray withSmallPanel(const QByteArray &archive);

// What the start-up fuzz targets run on an unpacked archive: the package as
// the player would find it (on the small panel), start, 300 ms of panel time,
// a few sampling runs over clock steps, full draws of up to 8 layers each
// followed by a pass of the redraw queue and taps, then three minutes of
// clock, each with a second of panel time and taps.
void runWholeStartup(const uint8_t *archive, size_t size);
// Presses, holds and releases the touch on a grid of panel points, running
// the touch task directly (no panel time passes).
void tapAcrossPanel(ProjectClass &project);

} // namespace vela
