// The demo project on its 480 x 800 panel (docs/demo.md), screen by screen
// (the argument is the layer):
//   - DemoFullDraw: the screen entered as a screen change enters it (a
//     value entry without its opener, a dialog prepared from its own
//     record, as velarun's atlas shows them): the frame cleared, every
//     object drawn, the touch maps, the condition list and the redraw queue
//     rebuilt;
//   - DemoRedrawPass: one pass of the redraw queue that the full draw leaves,
//     as the redraw task makes it every 150 ms (value displays, clocks and
//     lists redrawn over their saved backgrounds); on the trend screen with
//     its view due (the chart restored and both curves drawn again).
// The demo's sampling holds a full day of one-minute rows (1440 rows, 4 rows
// a column of the trend screen's 360-column chart).
//   - DemoStartToFirstFrame: the package unpacked, its records checked, the
//     panel started and run to its first drawn frame (200 ms of panel time).
// Items are frames (start-ups for the last), so items_per_second reads as
// frames per second.
#include "PanelRun.h"
#include "graphics/DialogPreparation.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>

namespace {

// The demo package, started as velarun starts it, at a fixed clock
// (2026-05-14 10:09:36 UTC).
struct DemoPanel {
    DemoPanel() : run(demoPackage(), 1778753376, true) { run.start(); }
    bool running() const { return run.project->running(); }
    vela::Renderer &renderer() { return run.project->renderer(); }
    vela::ScriptEngine &scripts() { return run.project->scripts(); }
    const uint32_t *frame() { return std::as_const(run.project->context().canvas).frameBuffer(); }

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

// Enters `layer` as the atlas does; returns the mode it used.
uint32_t enterLayer(DemoPanel &panel, uint32_t layer)
{
    const vela::ConstLayerRecord record = *panel.run.project->tables().screens().layer(layer);
    const bool valueEntry = (record.layerFlags() & vela::LayerFlag::dialog) && vela::isValueEntry(record.dialogFlags());
    const uint32_t mode = valueEntry ? vela::DrawMode::enterNoDialog : vela::DrawMode::full;
    panel.run.project->navigator().gotoLayer(layer, mode);
    return mode;
}

void DemoFullDraw(benchmark::State &state)
{
    DemoPanel panel;
    if (!panel.running() || !panel.fillTrendDay()) {
        state.SkipWithError("the demo package did not start with its day sampling");
        return;
    }
    const uint32_t layer = uint32_t(state.range(0));
    panel.run.project->navigator().login(255);   // every screen, whatever its access level
    for (auto _ : state) {
        enterLayer(panel, layer);
        benchmark::DoNotOptimize(panel.frame());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void DemoRedrawPass(benchmark::State &state)
{
    DemoPanel panel;
    if (!panel.running() || !panel.fillTrendDay()) {
        state.SkipWithError("the demo package did not start with its day sampling");
        return;
    }
    const uint32_t layer = uint32_t(state.range(0));
    panel.run.project->navigator().login(255);
    enterLayer(panel, layer);
    for (auto _ : state) {
        if (layer == DemoPanel::trendLayer)
            panel.run.project->trendViews().redrawSoon(0);   // the screen's one view, due on this pass
        panel.renderer().runRedrawQueue(panel.scripts());
        benchmark::DoNotOptimize(panel.frame());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void DemoStartToFirstFrame(benchmark::State &state)
{
    const QByteArray package = DemoPanel::demoPackage();
    for (auto _ : state) {
        vela::PanelRun run(package, 1778753376);
        if (!run.start()) {
            state.SkipWithError("the demo package did not start");
            return;
        }
        run.advance(200);   // the first redraw pass comes at 150 ms
        benchmark::DoNotOptimize(std::as_const(run.project->context().canvas).frameBuffer());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DemoStartToFirstFrame)->Unit(benchmark::kMillisecond);

// One full draw and one redraw pass per layer of the demo.
void registerScreens()
{
    DemoPanel panel;
    const uint32_t layers = panel.running() ? panel.run.project->tables().screens().layerCount() : 1;
    for (const auto &[name, function] : {std::pair{"DemoFullDraw", DemoFullDraw}, {"DemoRedrawPass", DemoRedrawPass}})
        benchmark::RegisterBenchmark(name, function)->DenseRange(0, int(layers) - 1)->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerScreens();
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
