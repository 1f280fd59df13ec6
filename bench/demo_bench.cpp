// The demo project's start screen on its 480 x 800 panel (docs/demo.md):
//   - DemoStartScreenFullDraw: drawLayer with mode 0x80000000, as a screen
//     change does it: the frame cleared, every object drawn, the touch maps,
//     the condition list and the redraw queue rebuilt;
//   - DemoStartScreenRedrawPass: one pass of the redraw queue that the full
//     draw leaves, as the redraw task makes it every 150 ms (the value
//     displays and the clock redrawn over their saved backgrounds).
// and its trend screen (layer 7), its sampling holding a full day of
// one-minute rows (1440 rows, 4 rows a column of the 360-column chart):
//   - DemoTrendScreenFullDraw: drawLayer(7) with mode 0x80000000: the
//     screen, the window prepared (both channels' column buffers), the
//     chart saved, both curves, the strips and the cursor area;
//   - DemoTrendScreenRedrawPass: one pass of the redraw queue with the view
//     due (the chart restored and both curves drawn again, beside the
//     screen's clock texts, current values and time stamps).
// Items are frames, so items_per_second reads as frames per second.
#include "PanelRun.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The demo package, started as velarun starts it, at a fixed clock
// (2026-05-14 10:09:36 UTC).
struct DemoPanel {
    DemoPanel() : run(demoPackage(), 1778753376, true) { run.start(); }
    bool running() const { return run.project->running(); }
    vela::Renderer &renderer() { return run.project->renderer(); }
    vela::ScriptEngine &scripts() { return run.project->scripts(); }
    const uint32_t *frame() { return run.project->context().canvas.frameBuffer(); }

    // A day of rows in the demo's sampling, the newest stored now: the
    // outdoor temperature a sine, the room's a slow wave [tenths of °C].
    bool fillTrendDay()
    {
        std::vector<vela::SamplingState> &states = run.project->samplingStates();
        if (states.empty() || states[0].channelCount != 2 || states[0].rowCount != dayRows)
            return false;
        vela::SamplingState &day = states[0];
        for (uint32_t r = 0; r < dayRows; ++r) {
            day.samples[2 * r] = uint32_t(std::lround(80 + 50 * std::sin(r * 2 * M_PI / dayRows)));
            day.samples[2 * r + 1] = uint32_t(std::lround(195 + 20 * std::cos(r * 2 * M_PI / dayRows)));
        }
        const uint32_t now = uint32_t(run.clock.now());
        day.currentRow = dayRows - 1;
        day.nextSampleTime = now;
        day.firstRowTime = now - day.currentRow * day.samplePeriod;
        day.endTime = day.firstRowTime + dayRows * day.samplePeriod;
        return true;
    }

    static constexpr uint32_t trendLayer = 7, dayRows = 1440;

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

void DemoTrendScreenFullDraw(benchmark::State &state)
{
    DemoPanel panel;
    if (!panel.running() || !panel.fillTrendDay()) {
        state.SkipWithError("the demo package did not start with its day sampling");
        return;
    }
    for (auto _ : state) {
        panel.renderer().drawLayer(DemoPanel::trendLayer, vela::DrawMode::full);
        benchmark::DoNotOptimize(panel.frame());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DemoTrendScreenFullDraw)->Unit(benchmark::kMicrosecond);

void DemoTrendScreenRedrawPass(benchmark::State &state)
{
    DemoPanel panel;
    if (!panel.running() || !panel.fillTrendDay()) {
        state.SkipWithError("the demo package did not start with its day sampling");
        return;
    }
    panel.renderer().drawLayer(DemoPanel::trendLayer, vela::DrawMode::full);
    for (auto _ : state) {
        panel.run.project->trendViews().redrawSoon(0);   // the screen's one view, due on this pass
        panel.renderer().runRedrawQueue(panel.scripts());
        benchmark::DoNotOptimize(panel.frame());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DemoTrendScreenRedrawPass)->Unit(benchmark::kMicrosecond);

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
