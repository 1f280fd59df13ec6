// One frame of the rotating cube and of the magnifier lens on the 480 x 800
// panel: a run of the screen-saver task after its first (which copies the
// frame and builds the lens tables).
#include "graphics/ScreenSavers.h"

#include <benchmark/benchmark.h>

using namespace vela;

namespace {

void saverFrame(benchmark::State &state, uint32_t mode)
{
    PanelSettings settings;
    settings.setPanelWidth(480);
    settings.setPanelHeight(800);
    const ProjectArchive archive;
    const ManualClock clock;
    PanelContext context(archive, clock, settings);
    // A standby layer of stripes under the effect.
    for (int y = 0; y < 800; y += 16) {
        context.canvas.colour = (y / 16) % 2 ? 0xFF2A4D69 : 0xFF4B86B4;
        context.canvas.fillRect(0, y, 479, y + 15);
    }
    IdleState idle;
    idle.screenSaverMode = mode;
    ScreenSavers savers(context, idle, 0);
    savers.runScreenSaver();
    for (auto _ : state) {
        savers.runScreenSaver();
        benchmark::DoNotOptimize(context.canvas.frameBuffer());
        benchmark::ClobberMemory();
    }
}

void cubeFrame(benchmark::State &state)
{
    saverFrame(state, SaverMode::cube);
}

void lensFrame(benchmark::State &state)
{
    saverFrame(state, SaverMode::lens);
}

} // namespace

BENCHMARK(cubeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(lensFrame)->Unit(benchmark::kMicrosecond);
