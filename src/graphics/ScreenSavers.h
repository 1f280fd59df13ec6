// The screen savers: while the panel idles on its standby layer, the
// screen-saver task (task type 4) draws one of four effects straight into the
// frame, one step every 50 ms: a bouncing clock, a rotating cube, a slide
// show with cross-fades, and a magnifier lens that wanders over the standby
// layer. The system tick starts a saver by setting the idle state's
// screenSaverMode (the settings' screen-saver kind + 1); a touch, the alarm
// bar or a script's screen change sets it back to 0, and the next run frees
// what the effect allocated and ends the task.
#pragma once

#include "data/IdleState.h"
#include "graphics/PanelContext.h"
#include "graphics/PanelPicture.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vela {

// The built-in clock face, a 320 x 320 picture whose top-left word is its
// colour key.
extern const char clockFacePath[];   // ":/vela/resources/clock.dat"

// screenSaverMode values: 0 off, 2 the cube, 3 the slide show, 5 the lens;
// 1, 4, 6, 7 and 8 the clock; from 9 on nothing.
namespace SaverMode {
constexpr uint32_t off = 0;
constexpr uint32_t cube = 2;
constexpr uint32_t slides = 3;
constexpr uint32_t lens = 5;
constexpr uint32_t firstUnknown = 9;
} // namespace SaverMode

// The savers' random numbers: a multiply-with-carry generator on 32 bits.
// The same seed gives the same slides and clock positions on every run.
struct SaverRandom {
    static constexpr uint32_t defaultSeed = 69;
    uint32_t state = defaultSeed;

    uint32_t next()
    {
        state = (state >> 16) + (state & 0xFFFF) * 18000u;
        return state;
    }
    // The next number modulo n; 0 (after the step) when n is 0.
    uint32_t below(uint32_t n)
    {
        const uint32_t r = next();
        return n == 0 ? 0 : r % n;
    }
};

class ScreenSavers {
public:
    static constexpr int lensSize = 128;   // [px] side of the lens box
    static constexpr uint32_t slideSteps = 256;   // runs per slide, the fade's 16 among them

    // `slideCount` is the number of ".tsc" members (scr00.tsc, scr01.tsc, ...).
    ScreenSavers(PanelContext &context, const IdleState &idle, uint32_t slideCount);

    // One run of the screen-saver task (runScreenSaver). Returns false when
    // the saver is off: its buffers are freed and its position and counters
    // reset, and the caller stops the task and gives the redraw task its
    // normal pace again.
    bool runScreenSaver();
    void seedRandom(uint32_t seed) { saverRandom.state = seed; }

    // What the tests look at.
    int32_t x() const { return saverX; }   // [px] the clock face's top-left, the cube's or lens's centre
    int32_t y() const { return saverY; }
    bool holdsResources() const { return cubeActive || lensActive || slidesActive || clockActive; }
    const std::string &slideName() const { return saverFileName; }   // the slide loaded last

private:
    struct Point {
        int32_t x, y;
    };
    void endSaver();
    void runClock();
    void drawClock();
    void runCube();
    void turnCube();
    void drawCube();
    void runSlides();
    void loadSlide();
    void runLens();
    void buildLensTables();
    void moveLens();
    void drawLens();
    void copyFrame();
    void restoreFrame();

    PanelContext &context;
    const IdleState &idle;
    const uint32_t saverFileCount;

    // Each effect's resources are allocated on its first run and freed when
    // the saver ends; the four flags say which are there.
    bool cubeActive = false;
    bool lensActive = false;
    bool slidesActive = false;
    bool clockActive = false;
    std::vector<uint32_t> frameCopy;           // the frame when the cube or lens began, or before a slide
    std::vector<int32_t> lensColumnTable;      // per lens pixel: source column offset, or rim or outside
    std::vector<int32_t> lensRowTable;         // per lens pixel: source row offset
    PanelPicture saverPicture;                 // the clock face, or the current slide

    SaverRandom saverRandom;
    std::string saverFileName = "scr01.tsc";
    int32_t saverX;                            // [px]
    int32_t saverY;
    uint32_t saverFlags = 0;                   // direction bits, the clock's runs, or the slide's step
    uint32_t saverCounter = 0;                 // the cube's frame number
    std::array<Point, 8> cubePoints{};         // the cube's corners as the last frame projected them
};

} // namespace vela
