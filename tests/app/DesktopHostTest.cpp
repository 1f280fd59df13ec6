#include "DesktopHost.h"
#include "DrawViewClass.h"
#include "FrameHandOver.h"
#include "ModalScript.h"

#include <QGridLayout>
#include <QMainWindow>
#include <QAbstractButton>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using vela::DesktopHost;
using vela::DrawViewClass;

namespace {

// Records what the view's mouse signals carry, in the order they come.
struct MouseRecord {
    QStringList kinds;
    QList<QPoint> positions;

    void listenTo(DrawViewClass *view)
    {
        const auto recorder = [this](const char *kind) {
            return [this, kind](QMouseEvent *event) {
                kinds << QString::fromLatin1(kind);
                positions << event->pos();
            };
        };
        QObject::connect(view, &DrawViewClass::m_mousePressed, recorder("press"));
        QObject::connect(view, &DrawViewClass::m_mouseReleased, recorder("release"));
        QObject::connect(view, &DrawViewClass::m_mouseMoved, recorder("move"));
    }
};

// Counts the paint events of one widget and the threads they ran on.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool allOnGuiThread = true;
    QRegion painted;   // every part painted, in view pixels

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent *>(event)->region();
            allOnGuiThread = allOnGuiThread && QThread::currentThread() == qApp->thread();
        }
        return false;
    }
};

// Every pixel differs from its neighbours, so a misplaced copy shows.
QImage pattern(int width, int height, uint32_t seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000 | (seed + uint32_t(x) * 0x010203 + uint32_t(y) * 0x302010));
    return image;
}

void sendMouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A main window with the form's placeholder and a host.
struct HostFixture : ::testing::Test {
    QImage device = pattern(40, 30, 0x112233);
    QImage frame = pattern(12, 8, 0x445566);
    QMainWindow window;
    QPointer<QWidget> placeholder = new QWidget(&window);
    DesktopHost host{&window, &device};

    HostFixture()
    {
        new QGridLayout(placeholder);
        window.setCentralWidget(placeholder);
    }
    DrawViewClass *makeView()
    {
        host.showWindow(QRect(32, 32, 40, 30));
        host.createView(&frame, QPoint(6, 5), QSize(40, 30));
        return host.panelView();
    }
};

TEST_F(HostFixture, ShowWindowGivesTheFixedGeometry)
{
    host.showWindow(QRect(50, 40, 40, 30));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), QRect(50, 40, 40, 30));
    EXPECT_EQ(window.minimumSize(), QSize(40, 30));
    EXPECT_EQ(window.maximumSize(), QSize(40, 30));
    EXPECT_EQ(window.sizePolicy(), QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
}

TEST_F(HostFixture, AvailableAreaIsThatOfTheScreen)
{
    EXPECT_EQ(host.availableArea(), QGuiApplication::primaryScreen()->availableGeometry().size());
}

TEST_F(HostFixture, CreateViewReplacesThePlaceholder)
{
    DrawViewClass *view = makeView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window.centralWidget(), view);
    EXPECT_EQ(view->parentWidget(), &window);
    EXPECT_TRUE(view->hasMouseTracking());
    EXPECT_EQ(view->zoom, 1.0);
    EXPECT_EQ(view->displayOffsetX, 6);
    EXPECT_EQ(view->displayOffsetY, 5);
    EXPECT_EQ(view->minimumSize(), QSize(40, 30));
    EXPECT_EQ(view->maximumSize(), QSize(40, 30));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(placeholder.isNull());
}

TEST_F(HostFixture, ViewPassesMouseEventsUnchanged)
{
    DrawViewClass *view = makeView();
    MouseRecord receiver;
    receiver.listenTo(view);
    host.resizeView(QSize(80, 60), 2.0);
    // At zoom 2 this is panel pixel (5, 2); converting is the touch slots' work.
    const QPoint at(2 * 6 + 10, 2 * 5 + 4);
    sendMouse(view, QEvent::MouseMove, QPoint(3, 3), Qt::NoButton, Qt::NoButton);
    sendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, at + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, at + QPoint(1, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(receiver.kinds, (QStringList{"move", "press", "move", "release"}));
    EXPECT_EQ(receiver.positions, (QList<QPoint>{QPoint(3, 3), at, at + QPoint(1, 0), at + QPoint(1, 0)}));
}

TEST_F(HostFixture, ViewPaintsThePictureAndTheFrameAtEachZoom)
{
    DrawViewClass *view = makeView();
    for (double zoom : {1.0, 2.0, 0.5}) {
        const QSize size(int(device.width() * zoom), int(device.height() * zoom));
        host.resizeView(size, zoom);
        EXPECT_EQ(window.size(), size);
        const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), size);
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                // Whole pixels, no smoothing: each shown pixel is one source pixel.
                const QPoint source(int(x / zoom), int(y / zoom));
                const QPoint inFrame = source - QPoint(6, 5);
                const QRgb expected = frame.rect().contains(inFrame) ? frame.pixel(inFrame) : device.pixel(source);
                wrong += shown.pixel(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << "zoom " << zoom;
    }
}

TEST_F(HostFixture, UpdateRequestFromAnotherThreadRepaintsOnTheGuiThread)
{
    DrawViewClass *view = makeView();
    PaintCounter counter;
    view->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;

    std::thread worker([this] {
        frame.setPixel(3, 4, 0xFF123456);   // the worker draws, then asks
        host.requestViewUpdate(QRect(3, 4, 1, 1));
    });
    worker.join();
    EXPECT_EQ(counter.paints, 0);   // deferred: nothing is painted from the worker
    for (int round = 0; round < 100 && counter.paints == 0; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_GE(counter.paints, 1);
    EXPECT_TRUE(counter.allOnGuiThread);
}

// The pixel the view shows at a panel pixel, at zoom 1.
QRgb shownPixel(DrawViewClass *view, QPoint panel)
{
    return view->grab().toImage().pixel(QPoint(view->displayOffsetX, view->displayOffsetY) + panel) | 0xFF000000;
}

TEST_F(HostFixture, UpdateRequestsPaintOnlyThePartThatChanged)
{
    DrawViewClass *view = makeView();
    PaintCounter counter;
    view->installEventFilter(&counter);
    const auto paintsAfterRequest = [&](const QRegion &changed) {
        counter.paints = 0;
        counter.painted = QRegion();
        host.requestViewUpdate(changed);
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return counter.paints;
    };
    paintsAfterRequest(frame.rect());
    EXPECT_EQ(paintsAfterRequest(frame.rect()), 0) << "the frame did not change";
    EXPECT_EQ(paintsAfterRequest(QRegion()), 0) << "nothing was drawn";
    frame.setPixel(3, 4, frame.pixel(3, 4));
    EXPECT_EQ(paintsAfterRequest(QRect(3, 4, 1, 1)), 0) << "drawn again with the same colour";

    // A pixel drawn anew: only the display pixels around it are painted, at
    // the zoom of the moment (the display opening starts at 6, 5).
    for (double zoom : {1.0, 2.0}) {
        host.resizeView(QSize(int(40 * zoom), int(30 * zoom)), zoom);
        QCoreApplication::processEvents();
        frame.setPixel(3, 4, frame.pixel(3, 4) ^ 0xFFFFFF);
        EXPECT_GE(paintsAfterRequest(QRect(3, 4, 1, 1)), 1) << "zoom " << zoom;
        const QRect shown(int((6 + 3) * zoom), int((5 + 4) * zoom), int(zoom), int(zoom));
        EXPECT_TRUE(counter.painted.contains(shown)) << "zoom " << zoom;
        EXPECT_LE(counter.painted.boundingRect().width(), int(zoom) + 2) << "zoom " << zoom;
        EXPECT_LE(counter.painted.boundingRect().height(), int(zoom) + 2) << "zoom " << zoom;
    }

    // Of two parts drawn, only the one whose pixels differ is painted.
    host.resizeView(QSize(40, 30), 1.0);
    QCoreApplication::processEvents();
    frame.setPixel(0, 0, frame.pixel(0, 0) ^ 0xFFFFFF);
    EXPECT_GE(paintsAfterRequest(QRegion(0, 0, 1, 1) + QRegion(10, 6, 2, 2)), 1);
    EXPECT_TRUE(counter.painted.contains(QRect(6, 5, 1, 1)));
    EXPECT_FALSE(counter.painted.intersects(QRect(16, 11, 2, 2))) << "drawn, but the same";
}

TEST_F(HostFixture, ViewShowsOnlyTheFramesHandedOver)
{
    DrawViewClass *view = makeView();
    const QRgb before = frame.pixel(3, 4);
    EXPECT_EQ(shownPixel(view, {3, 4}), before);
    frame.setPixel(3, 4, 0xFF123456);   // a task is drawing: the frame is not finished
    EXPECT_EQ(shownPixel(view, {3, 4}), before);
    host.requestViewUpdate(QRect(3, 4, 1, 1));   // its pass is done: the frame is handed over
    EXPECT_EQ(shownPixel(view, {3, 4}), 0xFF123456u);
    frame.setPixel(3, 4, before);
    EXPECT_EQ(shownPixel(view, {3, 4}), 0xFF123456u);
}

// A worker draws whole frames of one colour row by row, handing each over
// when it is done, for as long as the view paints; every paint shows one of
// them whole.
TEST_F(HostFixture, ViewNeverShowsAFrameBeingDrawn)
{
    frame = QImage(34, 25, QImage::Format_RGB32);   // the whole display opening
    frame.fill(0xFF000000);
    DrawViewClass *view = makeView();
    constexpr int paintCount = 50;
    std::atomic<int> paints{0};
    std::thread worker([&] {
        for (uint32_t k = 1; paints < paintCount; ++k) {
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    frame.setPixel(x, y, 0xFF000000 | k);
            host.requestViewUpdate(frame.rect());
        }
    });
    int mixed = 0;
    for (; paints < paintCount; ++paints) {
        const QImage shown = view->grab().toImage().copy(view->displayOffsetX, view->displayOffsetY,
                                                          frame.width(), frame.height());
        const QRgb first = shown.pixel(0, 0);
        bool whole = true;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                whole = whole && shown.pixel(x, y) == first;
        mixed += !whole;
    }
    worker.join();
    EXPECT_EQ(mixed, 0) << "of " << paintCount << " paints";
    EXPECT_EQ(shownPixel(view, {0, 0}), frame.pixel(0, 0)) << "the last frame";
}

// A frame a painter still holds keeps its pixels when a newer one is
// published; one that nobody holds is brought up to date in place.
TEST(FrameHandOver, APainterKeepsItsFrameWhileTheNextIsPublished)
{
    QImage drawn(8, 6, QImage::Format_RGB32);
    drawn.fill(0xFF000000);
    vela::FrameHandOver frames;
    EXPECT_EQ(frames.publish(drawn, drawn.rect()), QRegion(drawn.rect())) << "the first frame is new as a whole";

    drawn.setPixel(2, 3, 0xFF112233);
    EXPECT_EQ(frames.publish(drawn, QRect(0, 3, 8, 1)), QRegion(0, 3, 8, 1));
    EXPECT_EQ(frames.latest(), drawn) << "patched in place";

    const QImage painting = frames.latest();
    drawn.setPixel(5, 1, 0xFF445566);
    EXPECT_EQ(frames.publish(drawn, QRect(5, 1, 1, 1)), QRegion(5, 1, 1, 1));
    EXPECT_EQ(painting.pixel(5, 1), 0xFF000000u) << "the painter's frame changed under it";
    EXPECT_EQ(painting.pixel(2, 3), 0xFF112233u);
    EXPECT_EQ(frames.latest(), drawn);
}

TEST_F(HostFixture, ResizeWithoutAViewResizesTheWindowOnly)
{
    host.showWindow(QRect(32, 32, 40, 30));
    host.resizeView(QSize(20, 15), 0.5);
    host.requestViewUpdate(QRect(0, 0, 1, 1));
    EXPECT_EQ(window.size(), QSize(20, 15));
    EXPECT_EQ(host.panelView(), nullptr);
}

TEST_F(HostFixture, ReportErrorShowsACriticalBoxOverTheMainWindow)
{
    ModalScript script;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QWidget *parent = nullptr;
    script.on(isA<QMessageBox>(), [&](QDialog *dialog) {
        QMessageBox *box = static_cast<QMessageBox *>(dialog);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    host.reportError(QStringLiteral("VELAPlay Error"), QStringLiteral("Project broken!"));
    EXPECT_FALSE(script.timedOut);
    EXPECT_EQ(title, QStringLiteral("VELAPlay Error"));
    EXPECT_EQ(text, QStringLiteral("Project broken!"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(parent, &window);
}

// A box as the user saw it, and the thread it was opened on.
struct ShownBox {
    QMessageBox::Icon icon;
    QString text;
    bool onGuiThread;
};

// The worker reports all three messages before the GUI thread takes any, so
// the repeated error is certainly still waiting when it comes and folds into
// the first: which thread runs first decides nothing here.
TEST_F(HostFixture, AMessageStillWaitingIsNotQueuedTwice)
{
    ModalScript script;
    std::vector<ShownBox> shown;
    script.on(isA<QMessageBox>(), [&](QDialog *dialog) {
        QMessageBox *box = static_cast<QMessageBox *>(dialog);
        shown.push_back({box->icon(), box->text(), QThread::currentThread() == qApp->thread()});
        box->button(QMessageBox::Ok)->click();
    });
    const QString title = QStringLiteral("VELAPlay Error");
    // A reporter that waited for its box would never return here, since the
    // GUI thread runs no events until it has: the join would hang.
    std::thread worker([&] {
        host.reportError(title, QStringLiteral("AudioDecoder: Error opening data!"));
        host.reportError(title, QStringLiteral("AudioDecoder: Error opening data!"));   // still waiting: once
        host.reportWarning(title, QStringLiteral("Audio output not supported!"));
    });
    worker.join();
    EXPECT_TRUE(shown.empty()) << "a box opened before the GUI thread ran its events";
    bool offThread = false;
    processEventsUntil([&] {
        offThread = closeDialogsOfOtherThreads() || offThread;
        return shown.size() >= 2;
    });
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();

    EXPECT_FALSE(offThread) << "a box was opened off the GUI thread";
    EXPECT_FALSE(script.timedOut);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(shown[0].text, QStringLiteral("AudioDecoder: Error opening data!"));
    EXPECT_EQ(shown[1].icon, QMessageBox::Warning);
    EXPECT_EQ(shown[1].text, QStringLiteral("Audio output not supported!"));
    for (const ShownBox &box : shown)
        EXPECT_TRUE(box.onGuiThread);
}

// Once the first box is open, the same message reported again is a new one:
// it waits for the open box to close and shows after it, on the GUI thread,
// while the reporter goes on at once.
TEST_F(HostFixture, AMessageReportedWhileItsBoxIsOpenShowsAgainAfterIt)
{
    ModalScript script;
    std::vector<ShownBox> shown;
    std::atomic<bool> secondReturned{false};
    std::thread worker;
    const QString title = QStringLiteral("VELAPlay Error");
    const QString text = QStringLiteral("AudioDecoder: Error opening data!");
    script.on(isA<QMessageBox>(), [&](QDialog *dialog) {
        QMessageBox *box = static_cast<QMessageBox *>(dialog);
        shown.push_back({box->icon(), box->text(), QThread::currentThread() == qApp->thread()});
        if (shown.size() == 1) {
            // The box is open: the worker reports again and returns while it stays open.
            worker = std::thread([&] {
                host.reportError(title, text);
                secondReturned = true;
            });
            worker.join();
        }
        box->button(QMessageBox::Ok)->click();
    });
    std::thread([&] { host.reportError(title, text); }).join();
    processEventsUntil([&] { return shown.size() >= 2; });

    EXPECT_TRUE(secondReturned) << "the reporting thread waited for the box";
    EXPECT_FALSE(script.timedOut);
    ASSERT_EQ(shown.size(), 2u);
    for (const ShownBox &box : shown) {
        EXPECT_EQ(box.text, text);
        EXPECT_TRUE(box.onGuiThread);
    }
}

TEST_F(HostFixture, AWarningFromTheGuiThreadIsModalAtOnce)
{
    ModalScript script;
    QStringList shown;
    script.on(isA<QMessageBox>(), [&](QDialog *dialog) {
        QMessageBox *box = static_cast<QMessageBox *>(dialog);
        shown << box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        box->button(QMessageBox::Ok)->click();
    });
    host.reportWarning(QStringLiteral("VELAPlay Error"), QStringLiteral("Audio output not supported!"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Audio output not supported!")});
    EXPECT_FALSE(script.timedOut);
}

} // namespace
