/*
 * Makes package bytes in memory and runs a panel on them in lockstep. Helpers produce the
 * settings, preload and picture members, which are archived and packed into a block. The block
 * goes to the PanelRun constructor, after which start() and advance() step one manual clock and
 * the runtime together. The fuzz route begins with an unpacked archive instead: its panel is cut
 * down, the archive is wrapped without compression, and the started panel goes through samplings,
 * draws and taps.
 */
#include "PanelRun.h"

#include "package/BlockCodec.h"
#include "package/PreloadList.h"
#include "runtime/TaskScheduler.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cstring>

// Resources in a static library are registered by hand, outside any namespace.
static void registerResources()
{
    // The macro declares the generated init function at the place of use, so inside namespace vela
    // it would name a vela function that the linker cannot find.
    Q_INIT_RESOURCE(vela);
}

namespace vela {

void initResources()
{
    registerResources();
}

QByteArray packPackage(const QList<ArchiveMember> &members)
{
    QString error;
    const QByteArray archive = writeArchive({}, members, &error);
    // A null array is writeArchive's sign of failure. The warning gives the reason, and the null
    // array still goes on to packBlock.
    if (archive.isNull())
        qWarning("packPackage: %s", qPrintable(error));
    return BlockCodec::packBlock(archive);
}

QByteArray settingsMember(uint32_t model, uint32_t panelFlags, int size)
{
    PanelSettings settings;
    settings.setPanelWidth(160);   // a small panel keeps the tests fast
    settings.setPanelHeight(120);
    settings.setModelCode(model);
    settings.setPanelFlags(panelFlags);
    settings.setLevel1(7);
    settings.setRunState(9);
    settings.setStandbyLevel(1);
    settings.setStatusSetting(11);
    qstrcpy(reinterpret_cast<char *>(settings.data() + SettingsOffset::projectName), "Test hall");
    const QByteArray member(reinterpret_cast<const char *>(settings.data()), int(settingsMemberSize));
    // The member comes out exactly `size` bytes long: filled up with zeros when `size` exceeds the
    // record, cut off when it is smaller.
    return member.leftJustified(size, '\0', true);
}

QByteArray preloadMember(const QList<QByteArray> &fonts, const QList<QByteArray> &pictures)
{
    return writePreloadList({fonts, pictures, {}});
}

QByteArray pngMember(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(0xFF336699);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

PanelRun::PanelRun(const QByteArray &package, int64_t seconds, bool printErrors)
    : host(printErrors), clock(seconds)
{
    // Registered before the runtime is built. host and clock are declared ahead of project, so
    // they exist when their addresses are passed and outlive it on destruction.
    initResources();
    project = std::make_unique<ProjectClass>(&host, &clock, QSize(devicePictureWidth, devicePictureHeight),
                                             package);
}

PanelRun::~PanelRun()
{
    // The body of the destructor runs before any member is destroyed, so host and clock are still
    // there during the shutdown.
    project->shutdown();
}

bool PanelRun::start()
{
    if (project->isReady())
        project->start();
    return project->running();
}

void PanelRun::advance(int milliseconds)
{
    // Counts whole ticks, rounding up: with a 10 ms tick, 15 ms gives two rounds and 0 gives none.
    // The clock moves first, so the sweep and the pass see the new time.
    for (int elapsed = 0; elapsed < milliseconds; elapsed += TaskScheduler::tickMs) {
        clock.advance(TaskScheduler::tickMs);
        project->timerTick();
        project->runPass();
    }
}

QByteArray storedBlock(const QByteArray &content)
{
    QByteArray block("QVO", 3);
    block.append(char(BlockCodec::blockVersion));
    const uint32_t size = uint32_t(content.size());
    // For 100 bytes of content the words are 100, longHeaderSize + 100 and 100. The first stands
    // ahead of the long header; the other two follow the byte at offset 4 and end at byte 13.
    const uint32_t words[3] = {size, uint32_t(BlockCodec::longHeaderSize) + size, size};
    uint8_t header[4 + BlockCodec::longHeaderSize];
    std::memcpy(header, &words[0], 4);
    header[4] = 2;   // a long header, the payload stored
    std::memcpy(header + 5, &words[1], 8);
    block.append(reinterpret_cast<const char *>(header), sizeof header);
    return block.append(content);
}

QByteArray withSmallPanel(const QByteArray &archive)
{
    ProjectArchive parsed;
    // -1 covers both an archive that does not parse and one without the member, so the test below
    // handles the two alike.
    const int at = parsed.parse(archive) == PackageStatus::Loaded
        ? parsed.memberNames.indexOf(QStringLiteral("settings.dat")) : -1;
    if (at < 0 || size_t(parsed.memberData[at].size()) != settingsMemberSize)
        return archive;
    PanelSettings settings;
    settings.load(reinterpret_cast<const uint8_t *>(parsed.memberData[at].constData()), settingsMemberSize);
    if (settings.panelWidth() <= smallPanelWidth && settings.panelHeight() <= smallPanelHeight)
        return archive;
    // Sides past the largest allowed stay as they are: the start-up refuses them.
    if (int64_t(settings.panelWidth()) <= maxPanelSide)
        settings.setPanelWidth(std::min(settings.panelWidth(), smallPanelWidth));
    // Each side is judged alone: 800 x 480 within the limit becomes 96 x 64, 80 x 480 becomes 80 x
    // 64, and an over-limit width stays while the height is still cut.
    if (int64_t(settings.panelHeight()) <= maxPanelSide)
        settings.setPanelHeight(std::min(settings.panelHeight(), smallPanelHeight));
    QList<ArchiveMember> members;
    for (int k = 0; k < parsed.memberNames.size(); ++k)
        members.append({parsed.memberNames[k], parsed.memberData[k]});
    members[at].data = QByteArray(reinterpret_cast<const char *>(settings.data()), int(settingsMemberSize));
    ArchiveHeader header;
    uint32_t memberCount = 0;
    // The rewritten archive takes over the header of the original; the member count is read only
    // because the call returns it too.
    readArchiveHeader(archive, &header, &memberCount);
    QString error;
    const QByteArray written = writeArchive(header, members, &error);
    return written.isNull() ? archive : written;
}

void runWholeStartup(const uint8_t *archive, size_t size)
{
    // Borrows the caller's bytes without copying, so they must stay in place while this array is
    // in use.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(archive), int(size));
    PanelRun run(storedBlock(withSmallPanel(bytes)));
    if (!run.start())
        return;
    run.advance(300);
    // The samplings' rows [s]: the first, the next, one after a long gap and
    // one after the clock went back.
    for (int64_t step : {8, 1, 100000, -200000}) {
        // The steps add up: against the time before the loop, the samplings run at +8, +9, +100009
        // and -99991 s.
        run.clock.advance(step * 1000);
        run.project->samplings().runSamplings();
    }
    Renderer &renderer = run.project->renderer();
    const uint32_t layers = std::min<uint32_t>(run.project->tables().screens().layerCount(), 8);
    for (uint32_t layer = 0; layer < layers; ++layer) {
        renderer.drawLayer(layer, DrawMode::full);
        renderer.runRedrawQueue(run.project->scripts());
        tapAcrossPanel(*run.project);
    }
    // Three minutes of clock: each minute turns within a second of passes
    // (ticks, schedules, alarms, scripts, redraws), then the panel is tapped.
    for (int minute = 0; minute < 3; ++minute) {
        // A jump of 59 s and 1 s of ticks make one full minute, at the cost of 100 passes of 10 ms
        // instead of 6000.
        run.clock.advance(59000);
        run.advance(1000);
        tapAcrossPanel(*run.project);
    }
}

// Taps a grid of points, each with a press pass, a repeat and a release
// pass of the touch task, so hostile objects meet the touch logic too.
void tapAcrossPanel(ProjectClass &project)
{
    const PanelContext &panel = project.context();
    TouchMaps &touch = project.touch();
    TouchTask &task = project.touchTask();
    for (int gx = 1; gx <= 3; ++gx)
        for (int gy = 1; gy <= 3; ++gy) {
            // The points lie on the quarter lines, away from the edges: on a 96 x 64 panel x is
            // 24, 48, 72 and y is 16, 32, 48.
            touch.pressTouch(QPoint(panel.panelWidth * gx / 4, panel.panelHeight * gy / 4));
            // Holds for at most 26 runs, fewer when the finger is no longer down after one of
            // them.
            for (int k = 0; k < 26 && touch.finger().down; ++k)
                task.run();
            touch.releaseTouch();
            task.run();
            task.run();
        }
}

} // namespace vela
