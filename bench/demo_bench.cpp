// The demo project's start screen on its 480 x 800 panel (docs/demo.md):
//   - DemoStartScreenFullDraw: drawLayer with mode 0x80000000, as a screen
//     change does it: the frame cleared, every object drawn, the touch maps,
//     the condition list and the redraw queue rebuilt;
//   - DemoStartScreenRedrawPass: one pass of the redraw queue that the full
//     draw leaves, as the redraw task makes it every 150 ms (the value
//     displays and the clock redrawn over their saved backgrounds).
// Items are frames, so items_per_second reads as frames per second.
#include "data/HostClock.h"
#include "runtime/PanelHost.h"
#include "runtime/ProjectClass.h"

#include <QCoreApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// A host without a window: the runtime's requests go nowhere.
struct BenchHost : vela::PanelHost {
    void reportError(const QString &title, const QString &text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    void setWindowTitle(const QString &) override {}
    QSize availableArea() const override { return QSize(1920, 1040); }
    void showWindow(const QRect &) override {}
    void createView(const QImage *, const QPoint &, const QSize &) override {}
    void resizeView(const QSize &, double) override {}
    void requestViewUpdate() override {}
};

// The demo package, started as velarun starts it, at a fixed clock
// (2026-05-14 10:09:36 UTC).
struct DemoPanel {
    BenchHost host;
    QImage devicePicture{QStringLiteral(":/new/prefix1/resources/velaframe.png")};
    vela::ManualClock clock{1778753376};
    std::unique_ptr<vela::ProjectClass> project;

    DemoPanel()
    {
        project = std::make_unique<vela::ProjectClass>(&host, &devicePicture, &clock,
                                                       vela::ProjectClass::Drive::Lockstep,
                                                       QStringLiteral(VELA_DEMO_PACKAGE));
        if (project->isReady())
            project->start();
    }
    ~DemoPanel()
    {
        if (project->canvas)
            project->shutdown();
    }
    bool running() const { return project->canvas != nullptr; }
};

void DemoStartScreenFullDraw(benchmark::State &state)
{
    DemoPanel panel;
    if (!panel.running()) {
        state.SkipWithError("the demo package did not start");
        return;
    }
    for (auto _ : state) {
        panel.project->drawLayer(0, vela::DrawMode::full);
        benchmark::DoNotOptimize(panel.project->canvas->frameBuffer());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DemoStartScreenFullDraw)->Unit(benchmark::kMicrosecond);

void DemoStartScreenRedrawPass(benchmark::State &state)
{
    DemoPanel panel;
    if (!panel.running()) {
        state.SkipWithError("the demo package did not start");
        return;
    }
    panel.project->drawLayer(0, vela::DrawMode::full);
    for (auto _ : state) {
        panel.project->runRedrawQueue();
        benchmark::DoNotOptimize(panel.project->canvas->frameBuffer());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DemoStartScreenRedrawPass)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char *argv[])
{
    Q_INIT_RESOURCE(vela);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
