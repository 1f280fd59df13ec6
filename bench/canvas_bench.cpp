// Whole-frame canvas operations at two panel sizes. Items are pixels, so
// items_per_second reads as pixels per second.
#include "graphics/PanelCanvas.h"

#include <benchmark/benchmark.h>
#include <vector>

using namespace vela;

namespace {

constexpr uint32_t opaque = 0xFF336699;
constexpr uint32_t translucent = 0x80FF8040;

// A frame-sized buffer with a different word in every pixel.
std::vector<uint32_t> pattern(const benchmark::State &state, uint32_t seed)
{
    std::vector<uint32_t> words(size_t(state.range(0) * state.range(1)));
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = 0xFF000000 | uint32_t(i * seed & 0xFFFFFF);
    return words;
}

template <class Operation>
void run(benchmark::State &state, Operation operation)
{
    PanelCanvas canvas(uint32_t(state.range(0)), uint32_t(state.range(1)), nullptr);
    canvas.clear(0xFF000000);
    for (auto _ : state) {
        operation(canvas);
        benchmark::DoNotOptimize(canvas.frameBuffer());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

void clear(benchmark::State &state)
{
    run(state, [](PanelCanvas &c) { c.clear(opaque); });
}

void fillRect(benchmark::State &state)
{
    run(state, [](PanelCanvas &c) {
        c.colour = opaque;
        c.fillRect(0, 0, int(c.width) - 1, int(c.height) - 1);
    });
}

// One column short of the full width: the row-by-row path.
void fillRectRows(benchmark::State &state)
{
    run(state, [](PanelCanvas &c) {
        c.colour = opaque;
        c.fillRect(0, 0, int(c.width) - 2, int(c.height) - 1);
    });
}

void blendedFill(benchmark::State &state)
{
    run(state, [](PanelCanvas &c) {
        c.colour = translucent;
        c.fillRect(0, 0, int(c.width) - 1, int(c.height) - 1);
    });
}

void invertFill(benchmark::State &state)
{
    run(state, [](PanelCanvas &c) {
        c.colour = invertColour;
        c.fillRect(0, 0, int(c.width) - 1, int(c.height) - 1);
    });
}

void blit(benchmark::State &state)
{
    const std::vector<uint32_t> picture = pattern(state, 0x010203);
    run(state, [&](PanelCanvas &c) { c.blit(0, 0, int(c.width), int(c.height), picture.data(), 0); });
}

void blitColourKey(benchmark::State &state)
{
    const std::vector<uint32_t> picture = pattern(state, 0x010203);
    run(state, [&](PanelCanvas &c) {
        c.blit(0, 0, int(c.width), int(c.height), picture.data(), PanelCanvas::blitColourKey);
    });
}

void crossFade(benchmark::State &state)
{
    const std::vector<uint32_t> from = pattern(state, 0x010203), to = pattern(state, 0x0A0B0C);
    int step = 0;
    run(state, [&](PanelCanvas &c) {
        c.crossFade(step, from.data(), to.data());
        step = (step + 1) & 15;
    });
}

void dimFrame(benchmark::State &state)
{
    run(state, [](PanelCanvas &c) { c.dimFrame(); });
}

void panelSizes(benchmark::internal::Benchmark *b)
{
    b->Args({800, 480})->Args({1280, 800});
}

} // namespace

BENCHMARK(clear)->Apply(panelSizes);
BENCHMARK(fillRect)->Apply(panelSizes);
BENCHMARK(fillRectRows)->Apply(panelSizes);
BENCHMARK(blendedFill)->Apply(panelSizes);
BENCHMARK(invertFill)->Apply(panelSizes);
BENCHMARK(blit)->Apply(panelSizes);
BENCHMARK(blitColourKey)->Apply(panelSizes);
BENCHMARK(crossFade)->Apply(panelSizes);
BENCHMARK(dimFrame)->Apply(panelSizes);
