// A trend screen on the demo's 480 x 800 panel (tests/support/TrendScene.h):
// a chart of 464 columns over 750 rows with two curves (lines and bold
// dots) over a full day of one-minute rows (1440 rows, 4 rows a column):
//   - TrendScreenFullDraw: drawLayer with mode 0x80000000: the frame, the
//     window prepared (two channels' column buffers filled), the chart
//     saved, both curves drawn, the touch strips registered;
//   - TrendScreenRedrawPass: one pass of the redraw queue when the view is
//     due: the window prepared again, the chart restored, the curves drawn.
// Items are frames, so items_per_second reads as frames per second.
#include "PanelRun.h"
#include "TrendScene.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <utility>

namespace {

constexpr uint32_t dayRows = 24 * 60;

struct TrendPanel {
    TrendPanel() : scene(480, 800, 2), run(vela::packPackage({{"settings.dat", scene.settings()}}))
    {
        if (!run.start())
            return;
        scene.install(run.project->tables());
        run.project->samplingStates().push_back(scene.sampling(uint32_t(vela::PanelRun::defaultClock), dayRows, dayRows));
    }
    bool running() const { return run.project->running(); }
    vela::Renderer &renderer() { return run.project->renderer(); }
    const uint32_t *frame() { return std::as_const(run.project->context().canvas).frameBuffer(); }

    vela::TrendScene scene;
    vela::PanelRun run;
};

void TrendScreenFullDraw(benchmark::State &state)
{
    TrendPanel panel;
    if (!panel.running()) {
        state.SkipWithError("the trend panel did not start");
        return;
    }
    for (auto _ : state) {
        panel.renderer().drawLayer(0, vela::DrawMode::full);
        benchmark::DoNotOptimize(panel.frame());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TrendScreenFullDraw)->Unit(benchmark::kMicrosecond);

void TrendScreenRedrawPass(benchmark::State &state)
{
    TrendPanel panel;
    if (!panel.running()) {
        state.SkipWithError("the trend panel did not start");
        return;
    }
    panel.renderer().drawLayer(0, vela::DrawMode::full);
    for (auto _ : state) {
        panel.run.project->trendViews().redrawSoon(vela::TrendScene::viewSlot);   // due on this pass
        panel.renderer().runRedrawQueue(panel.run.project->scripts());
        benchmark::DoNotOptimize(panel.frame());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TrendScreenRedrawPass)->Unit(benchmark::kMicrosecond);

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
