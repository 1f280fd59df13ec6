// Whole-frame canvas operations at two panel sizes, and beside them the
// nearest operations of pixman on the same 32-bit frame (names starting
// with "pixman"): a solid fill, a fill blended over the frame, a copy of a
// picture, a fade between two pictures (the first copied, the second
// composited over it through a constant alpha) and a frame darkened by half
// (50 % black over it). pixman has no operation for the inverting fill and
// the colour-keyed copy. Items are pixels, so items_per_second reads as
// pixels per second.
#include "graphics/PanelCanvas.h"

#include <benchmark/benchmark.h>
#include <pixman.h>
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

// pixman on a frame of the same size, cleared to black.
class PixmanFrame {
public:
    explicit PixmanFrame(const benchmark::State &state)
        : width(int(state.range(0))), height(int(state.range(1))), words(size_t(width) * size_t(height), 0xFF000000),
          image(wrap(words.data()))
    {
    }
    ~PixmanFrame() { pixman_image_unref(image); }
    PixmanFrame(const PixmanFrame &) = delete;
    PixmanFrame &operator=(const PixmanFrame &) = delete;

    // A picture of the frame's size over `pixels` (not copied); unref it.
    pixman_image_t *wrap(uint32_t *pixels) const
    {
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixels, width * int(sizeof(uint32_t)));
    }
    void fill(pixman_op_t op, const pixman_color_t &colour)
    {
        const pixman_rectangle16_t all = {0, 0, uint16_t(width), uint16_t(height)};
        pixman_image_fill_rectangles(op, image, &colour, 1, &all);
    }
    void composite(pixman_op_t op, pixman_image_t *source, pixman_image_t *mask)
    {
        pixman_image_composite32(op, source, mask, image, 0, 0, 0, 0, 0, 0, width, height);
    }
    template <class Operation>
    void run(benchmark::State &state, Operation operation)
    {
        for (auto _ : state) {
            operation();
            benchmark::DoNotOptimize(words.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * width * height);
    }

    const int width, height;

private:
    std::vector<uint32_t> words;

public:
    pixman_image_t *const image;
};

// 16 bits a channel, premultiplied, as pixman takes colours.
pixman_color_t pixmanColour(uint32_t word)
{
    const auto channel = [word](int shift) { return uint16_t(((word >> shift) & 0xFF) * (word >> 24) / 255 * 257); };
    return {channel(16), channel(8), channel(0), uint16_t((word >> 24) * 257)};
}

void pixmanFill(benchmark::State &state)
{
    PixmanFrame frame(state);
    frame.run(state, [&] { frame.fill(PIXMAN_OP_SRC, pixmanColour(opaque)); });
}

void pixmanBlendedFill(benchmark::State &state)
{
    PixmanFrame frame(state);
    frame.run(state, [&] { frame.fill(PIXMAN_OP_OVER, pixmanColour(translucent)); });
}

void pixmanBlit(benchmark::State &state)
{
    PixmanFrame frame(state);
    std::vector<uint32_t> picture = pattern(state, 0x010203);
    pixman_image_t *source = frame.wrap(picture.data());
    frame.run(state, [&] { frame.composite(PIXMAN_OP_SRC, source, nullptr); });
    pixman_image_unref(source);
}

void pixmanCrossFade(benchmark::State &state)
{
    PixmanFrame frame(state);
    std::vector<uint32_t> from = pattern(state, 0x010203), to = pattern(state, 0x0A0B0C);
    pixman_image_t *fromImage = frame.wrap(from.data());
    pixman_image_t *toImage = frame.wrap(to.data());
    int step = 0;
    frame.run(state, [&] {
        const pixman_color_t alpha = {0, 0, 0, uint16_t(step * 0xFFFF / 16)};
        pixman_image_t *mask = pixman_image_create_solid_fill(&alpha);
        frame.composite(PIXMAN_OP_SRC, fromImage, nullptr);
        frame.composite(PIXMAN_OP_OVER, toImage, mask);
        pixman_image_unref(mask);
        step = (step + 1) & 15;
    });
    pixman_image_unref(fromImage);
    pixman_image_unref(toImage);
}

void pixmanDimFrame(benchmark::State &state)
{
    PixmanFrame frame(state);
    frame.run(state, [&] { frame.fill(PIXMAN_OP_OVER, pixmanColour(0x80000000)); });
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
BENCHMARK(pixmanFill)->Apply(panelSizes);
BENCHMARK(pixmanBlendedFill)->Apply(panelSizes);
BENCHMARK(pixmanBlit)->Apply(panelSizes);
BENCHMARK(pixmanCrossFade)->Apply(panelSizes);
BENCHMARK(pixmanDimFrame)->Apply(panelSizes);
