// A whole start-up on arbitrary project archives: the runtime loads the
// package as the player does, starts, runs 300 ms of panel time and draws
// its first layers in full, without crashing or touching memory outside its
// buffers (the sanitizers watch). The input is the unpacked archive; the
// target packs it into a block file, as the player would find it.
#include "package/BlockCodec.h"
#include "runtime/ProjectClass.h"

#include <QFile>
#include <unistd.h>

namespace {

struct QuietHost : vela::PanelHost {
    void reportError(const QString &, const QString &) override {}
    void setWindowTitle(const QString &) override {}
    QSize availableArea() const override { return QSize(1920, 1040); }
    void showWindow(const QRect &) override {}
    void createView(const QImage *, const QPoint &, const QSize &) override {}
    void resizeView(const QSize &, double) override {}
    void requestViewUpdate() override {}
};

} // namespace

// Resources in a static library are registered by hand, outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(vela);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = QStringLiteral("/tmp/velaplay-startup-fuzz-%1.dat").arg(getpid());
    static const QImage devicePicture = (initResources(), QImage(715, 1042, QImage::Format_ARGB32));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(vela::BlockCodec::packBlock(data, size));
    file.close();

    QuietHost host;
    vela::ManualClock clock(1765711800);
    vela::ProjectClass project(&host, &devicePicture, &clock, vela::ProjectClass::Drive::Lockstep, path);
    if (!project.isReady())
        return 0;
    project.start();
    if (!project.canvas)
        return 0;
    for (int step = 0; step < 30; ++step) {
        clock.advance(10);
        project.timerTick();
        project.runPass();
    }
    const uint32_t layers = std::min<uint32_t>(project.screenTables().layerCount(), 8);
    for (uint32_t layer = 0; layer < layers; ++layer) {
        project.drawLayer(layer, vela::DrawMode::full);
        project.runRedrawQueue();
    }
    project.shutdown();
    return 0;
}
