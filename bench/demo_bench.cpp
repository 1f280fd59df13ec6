// The demo project's start screen on its 480 x 800 panel (docs/demo.md):
//   - DemoStartScreenFullDraw: drawLayer with mode 0x80000000, as a screen
//     change does it: the frame cleared, every object drawn, the touch maps,
//     the condition list and the redraw queue rebuilt;
//   - DemoStartScreenRedrawPass: one pass of the redraw queue that the full
//     draw leaves, as the redraw task makes it every 150 ms (the value
//     displays and the clock redrawn over their saved backgrounds).
// Items are frames, so items_per_second reads as frames per second.
#include "PanelRun.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// The demo package, started as velarun starts it, at a fixed clock
// (2026-05-14 10:09:36 UTC).
struct DemoPanel {
    DemoPanel() : run(demoPackage(), 1778753376, true) { run.start(); }
    bool running() const { return run.project->running(); }
    vela::Renderer &renderer() { return run.project->renderer(); }
    vela::ScriptEngine &scripts() { return run.project->scripts(); }
    const uint32_t *frame() { return run.project->context().canvas.frameBuffer(); }

    static QByteArray demoPackage()
    {
        QFile file(QStringLiteral(VELA_DEMO_PACKAGE));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    vela::PanelRun run;
};

void DemoStartScreenFullDraw(benchmark::State &state)
{
    DemoPanel panel;
    if (!panel.running()) {
        state.SkipWithError("the demo package did not start");
        return;
    }
    for (auto _ : state) {
        panel.renderer().drawLayer(0, vela::DrawMode::full);
        benchmark::DoNotOptimize(panel.frame());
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
    panel.renderer().drawLayer(0, vela::DrawMode::full);
    for (auto _ : state) {
        panel.renderer().runRedrawQueue(panel.scripts());
        benchmark::DoNotOptimize(panel.frame());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DemoStartScreenRedrawPass)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
