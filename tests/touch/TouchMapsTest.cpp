// The finger as the host publishes it and the touch task samples it.
#include "touch/TouchMaps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace vela;

namespace {

// The host (another thread) presses, moves and releases along positions with
// y = x + 1 while the worker samples and now and then cancels the touch.
// Every sample must be a finger that was published: one of the host's
// positions, the cancelled finger (up at (-1, -1)) or the first one.
TEST(TouchMapsTest, TheTouchTaskSamplesOnlyPublishedFingers)
{
    SystemBlock block;
    TouchMaps touch(block, 1024, 1024);
    std::atomic<bool> started{false}, done{false};
    std::thread host([&] {
        started = true;
        for (int i = 0; !done; ++i) {
            const int p = i % 1000;
            touch.pressTouch(QPoint(p, p + 1));
            touch.moveTouch(QPoint(p + 2, p + 3));
            touch.releaseTouch();
        }
    });
    while (!started)
        std::this_thread::yield();
    int torn = 0;
    Finger first;
    for (int k = 0; k < 8000000; ++k) {
        const Finger s = touch.finger();
        const QPoint p = s.position;
        const bool published = p.y() == p.x() + 1 || (!s.down && (p == QPoint(-1, -1) || p == QPoint(0, 0)));
        if (!published && torn++ == 0)
            first = s;
        if (k % 1024 == 0)
            touch.cancelTouch();
    }
    done = true;
    host.join();
    EXPECT_EQ(torn, 0) << "first: " << (first.down ? "down" : "up") << " at " << first.position.x() << ","
                       << first.position.y();
}

// The host's calls and the worker's cancel in the order they reach the
// finger: a cancel ends the press before it, a press after it starts a new
// touch, and a move or a release after it does not bring the finger back.
TEST(TouchMapsTest, ACancelEndsThePressBeforeItAndNoneAfter)
{
    enum Op { press, move, release, cancel };
    struct Step {
        Op op;
        QPoint position;
    };
    const struct {
        const char *what;
        std::vector<Step> steps;
        bool down;
        QPoint position;
    } cases[] = {
        {"press, cancel", {{press, {10, 20}}, {cancel, {}}}, false, {-1, -1}},
        {"cancel, press", {{cancel, {}}, {press, {10, 20}}}, true, {10, 20}},
        {"press, cancel, move", {{press, {10, 20}}, {cancel, {}}, {move, {30, 40}}}, false, {30, 40}},
        {"press, cancel, release, press",
         {{press, {10, 20}}, {cancel, {}}, {release, {}}, {press, {50, 60}}}, true, {50, 60}},
        {"press, move, release", {{press, {10, 20}}, {move, {30, 40}}, {release, {}}}, false, {30, 40}},
        {"press, cancel, press outside", {{press, {10, 20}}, {cancel, {}}, {press, {100, 5}}}, false, {-1, -1}},
    };
    for (const auto &c : cases) {
        SystemBlock block;
        TouchMaps touch(block, 100, 80);
        for (const Step &step : c.steps) {
            switch (step.op) {
            case press: touch.pressTouch(step.position); break;
            case move: touch.moveTouch(step.position); break;
            case release: touch.releaseTouch(); break;
            case cancel: touch.cancelTouch(); break;
            }
        }
        EXPECT_EQ(touch.finger().down, c.down) << c.what;
        EXPECT_EQ(touch.finger().position, c.position) << c.what;
    }
}

} // namespace
