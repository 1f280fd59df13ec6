/*
 * Drives a real VELAPlayClass window with Qt events and checks what comes out of it: its size and
 * zoom, the frames its view holds, its message boxes, the stored settings and the exit status. A
 * test that calls start() first gives a ModalScript its handlers, because modal dialogs open
 * inside that call and it returns only once they are closed. After that the panel is drawn on a
 * worker behind window.driver, so a test waits for a colour with processEventsUntil instead of
 * reading it at once. Tests that call useSettings() share one settings store and clear it first.
 */
#include "AboutDialogClass.h"
#include "DrawViewClass.h"
#include "FrameHandOver.h"
#include "ModalScript.h"
#include "ProjectCompiler.h"
#include "VELAPlayClass.h"
#include "package/BlockCodec.h"
#include "package/ProjectArchive.h"
#include "runtime/ProjectClass.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMessageBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QUrl>
#include <QWheelEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using vela::AboutDialogClass;
using vela::DrawViewClass;
using vela::VELAPlayClass;

namespace {

// Delivers a key press straight to the target, whatever widget has the focus. No release follows,
// so only what the window does on the press is tested.
void sendKey(QWidget *target, int key, const QString &text = QString(),
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // sendEvent calls the handler before it returns and does not take the event over, so the event
    // can live on the stack and callers can check the result on the next line.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
}

// Has to be called before start(), which opens the about dialog and would otherwise wait for a
// user.
void closeAbout(ModalScript *script)
{
    script->on(isA<AboutDialogClass>(), [](QDialog *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("buttonOK"))->click();
    });
}

// The player's settings, in the tests' scratch home, start empty.
void clearSettings()
{
    QSettings(QStringLiteral("velaplay"), QStringLiteral("velaplay")).clear();
}

// Makes a new QSettings for each read. Objects of the same organisation and application share
// their values within a process, so this sees what the window wrote without a sync. A missing key
// gives an invalid QVariant.
QVariant setting(const char *key)
{
    return QSettings(QStringLiteral("velaplay"), QStringLiteral("velaplay")).value(QLatin1String(key));
}

// The file is closed when this function returns, so its bytes are on disk before a window loads
// the path. The path stays good only as long as `dir` lives, since the folder is removed with it.
QString writePackage(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The package of an end-to-end case (docs/e2e.md): its project compiled, and
// the files of its members/ folder added as they are.
QByteArray casePackage(const char *name)
{
    const QDir dir(QStringLiteral(VELA_E2E_CASES "/") + QLatin1String(name));
    QFile json(dir.filePath(QStringLiteral("project.json")));
    vela::CompiledProject project;
    QString error;
    // The project is compiled only if its file opened. Either failure is recorded here and gives
    // an empty package.
    if (!json.open(QIODevice::ReadOnly)
        || !vela::compileProject(json.readAll(), json.fileName(), dir.path(), &project, &error)) {
        ADD_FAILURE() << qPrintable(error);
        return QByteArray();
    }
    // A case without a members folder gives an empty list and adds nothing. Sorting by name keeps
    // the order of the added members the same on each run.
    const QDir members(dir.filePath(QStringLiteral("members")));
    for (const QString &name : members.entryList(QDir::Files, QDir::Name)) {
        QFile member(members.filePath(name));
        EXPECT_TRUE(member.open(QIODevice::ReadOnly));
        project.members.append({name, member.readAll()});
    }
    return vela::packageFile(project, &error);
}

// The colour at the middle of the frame that the view paints now.
QRgb shownColour(const VELAPlayClass &window)
{
    const DrawViewClass *view = qobject_cast<const DrawViewClass *>(window.centralWidget());
    // Without a DrawViewClass as central widget, or before the first frame, the result is 0.
    // Callers use that as "nothing shown yet"; the screen colours they wait for have alpha 0xFF
    // and so differ from it.
    const QImage frame = view ? view->frames->latest() : QImage();
    return frame.isNull() ? 0 : frame.pixel(frame.width() / 2, frame.height() / 2);
}

TEST(MainWindow, FollowsItsForm)
{
    // start() is not called, so the values below come from construction alone.
    VELAPlayClass window;
    EXPECT_EQ(window.objectName(), QStringLiteral("MainClass"));
    EXPECT_EQ(window.size(), QSize(1261, 700));
    EXPECT_EQ(window.minimumSize(), QSize(700, 450));
    EXPECT_EQ(window.sizePolicy(), QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VELAPlay"));
    EXPECT_FALSE(window.hasMouseTracking());
    ASSERT_NE(window.centralWidget(), nullptr);
    EXPECT_EQ(window.centralWidget()->objectName(), QStringLiteral("centralwidget"));
    EXPECT_EQ(window.centralWidget()->layout()->objectName(), QStringLiteral("gridLayout"));
    EXPECT_FALSE(window.isVisible());   // the runtime shows it
}

TEST(MainWindow, ZoomKeysWaitForTheRuntimeAndEscapeCloses)
{
    // There is no project to zoom before start(), so the plus and minus keys must leave the size
    // alone, while Escape has to work already. The window is shown by hand because start() is what
    // normally does it.
    VELAPlayClass window;
    window.show();
    sendKey(&window, Qt::Key_Plus, QStringLiteral("+"));
    sendKey(&window, Qt::Key_Minus, QStringLiteral("-"));
    sendKey(&window, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(window.size(), QSize(1261, 700));
    EXPECT_TRUE(window.isVisible());
    sendKey(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// Runs the event loop until the exit timer ends it, and returns the loop's
// exit status; the guard only keeps a broken timer from hanging the test.
int exitStatusOfLoop()
{
    QTimer guard;
    guard.setSingleShot(true);
    // -1 differs from the status 1 that the callers expect, so a timer that does not fire fails
    // the test. The guard is destroyed on return and cannot end a later loop.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    guard.start(patienceMs);
    return QApplication::exec();
}

// Returns void because a gtest ASSERT leaves its function with a plain return. A failure here ends
// only this helper, and the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(MainWindow, FailedLoadShowsTheMessageWithTheReasonAndEndsWithStatusOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray demo = vela::ProjectArchive::readPackedFile(QString::fromLatin1(vela::defaultPackagePath));
    // Half of this packed block becomes truncated.dat: it begins like a proper package but cannot
    // be unpacked whole.
    const QByteArray packed = vela::BlockCodec::packBlock(demo);
    const QString picture = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(picture));
    QByteArray noise(4096, '\0');
    // The noise is computed, so it is the same on each run: byte 0 is 13, byte 1 is 7932 % 251 =
    // 151, and the values stay within 0 to 250.
    for (int k = 0; k < noise.size(); ++k)
        noise[k] = char((k * 7919 + 13) % 251);
    writeFile(dir.filePath(QStringLiteral("empty.dat")), QByteArray());
    writeFile(dir.filePath(QStringLiteral("truncated.dat")), packed.left(packed.size() / 2));
    writeFile(dir.filePath(QStringLiteral("noise.dat")), noise);
    // This block is packed properly but holds 64 letters x instead of an archive. It gets past
    // unpacking and fails one stage later, which is why it alone expects "Project broken!".
    writeFile(dir.filePath(QStringLiteral("junk.dat")), vela::BlockCodec::packBlock(QByteArray(64, 'x')));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.dat")));

    const struct {
        QString path;
        QString message;
        QString reason;   // a word of the reason that the detail and stderr give
    } cases[] = {
        {QStringLiteral("/nonexistent/VELAPlay.dat"), QStringLiteral("Project file not found!"),
         QStringLiteral("No such file")},
        {dir.filePath(QStringLiteral("empty.dat")), QStringLiteral("Project file not found!"), QStringLiteral("empty")},
        {dir.filePath(QStringLiteral("truncated.dat")), QStringLiteral("Project file not found!"),
         QStringLiteral("not a project package")},
        {dir.filePath(QStringLiteral("noise.dat")), QStringLiteral("Project file not found!"),
         QStringLiteral("not a project package")},
        {picture, QStringLiteral("Project file not found!"), QStringLiteral("not a project package")},
        {dir.filePath(QStringLiteral("folder.dat")), QStringLiteral("Project file not found!"),
         QStringLiteral("directory")},
        {dir.filePath(QStringLiteral("junk.dat")), QStringLiteral("Project broken!"),
         QStringLiteral("archive is broken")},
    };
    // Each case has its own script and window, so the strings checked below can come only from
    // this case's box.
    for (const auto &c : cases) {
        ModalScript script;
        QString title, message, detail;
        script.on(isA<QMessageBox>(), [&](QDialog *dialog) {
            QMessageBox *box = static_cast<QMessageBox *>(dialog);
            title = box->windowTitle();
            message = box->text();
            // The texts are copied out before the click, because the box is gone once start()
            // returns.
            detail = box->detailedText();
            box->button(QMessageBox::Ok)->click();
        });
        VELAPlayClass window(c.path);
        window.start();
        EXPECT_EQ(title, QStringLiteral("VELAPlay Error")) << qPrintable(c.path);
        EXPECT_EQ(message, c.message) << qPrintable(c.path);
        EXPECT_TRUE(detail.startsWith(c.path + QStringLiteral(": "))) << qPrintable(detail);
        EXPECT_TRUE(detail.contains(c.reason, Qt::CaseInsensitive)) << qPrintable(detail);
        EXPECT_FALSE(window.isVisible());
        // A failed load leaves no driver, so no worker runs. The exit timer takes its place and
        // ends the program.
        EXPECT_EQ(window.driver.get(), nullptr);
        ASSERT_NE(window.exitTimer, nullptr);
        EXPECT_EQ(window.exitTimer->interval(), 200);
        // The timer can fire only while an event loop runs, so the status is known only after
        // running one here.
        EXPECT_EQ(exitStatusOfLoop(), 1) << qPrintable(c.path);
    }
}

TEST(MainWindow, WithoutADisplayAFailedLoadShowsNoBoxAndEndsWithStatusOne)
{
    ModalScript script;
    bool boxShown = false;
    // The box is not expected, but the handler closes it all the same, so a wrong box fails the
    // test below instead of blocking start().
    script.on(isA<QMessageBox>(), [&](QDialog *dialog) {
        boxShown = true;
        dialog->close();
    });
    VELAPlayClass window(QStringLiteral("/nonexistent/VELAPlay.dat"));
    // Has to come before start(), which is where the load fails and the box would open.
    window.runWithoutDisplay();
    window.start();
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(exitStatusOfLoop(), 1);
}

TEST(MainWindow, RunsThePanelAfterTheAboutDialogZoomsAndShutsDownOnEscape)
{
    ModalScript script;
    bool aboutWhileHidden = false;
    // Runs while start() is still waiting on the dialog, the one moment when the order of window
    // and dialog can be seen.
    script.on(isA<AboutDialogClass>(), [&](QDialog *dialog) {
        aboutWhileHidden = !dialog->parentWidget()->isVisible();
        dialog->findChild<QPushButton *>(QStringLiteral("buttonOK"))->click();
    });
    VELAPlayClass window;
    window.start();
    EXPECT_FALSE(script.timedOut);
    EXPECT_FALSE(aboutWhileHidden);   // the runtime showed the window first
    ASSERT_NE(window.project.get(), nullptr);
    ASSERT_TRUE(window.project->isReady());
    EXPECT_TRUE(window.project->running());
    EXPECT_EQ(window.exitTimer, nullptr);
    EXPECT_TRUE(window.isVisible());
    // The size at zoom 1, from which the sizes below are worked out.
    EXPECT_EQ(window.size(), QSize(715, 1042));
    DrawViewClass *view = qobject_cast<DrawViewClass *>(window.centralWidget());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(window.driver.get(), nullptr);
    EXPECT_TRUE(window.driver->driving());

    sendKey(&window, Qt::Key_Plus, QStringLiteral("+"));
    EXPECT_EQ(window.size(), QSize(786, 1146));   // 1.1 x 715 x 1042, truncated
    EXPECT_EQ(view->size(), QSize(786, 1146));
    EXPECT_EQ(view->zoom, 1.1);
    // Three presses lead from 1.1 down to 0.8. Both sides are cut to whole pixels, not rounded:
    // 0.8 x 1042 = 833.6 gives 833.
    sendKey(&window, Qt::Key_Minus, QStringLiteral("-"));
    sendKey(&window, Qt::Key_Minus, QStringLiteral("-"));
    sendKey(&window, Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_EQ(window.size(), QSize(572, 833));   // 0.8 x 715 x 1042, truncated
    EXPECT_EQ(view->zoom, 0.8);

    sendKey(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.driver.get(), nullptr);   // stopped before the window closed
    // The project outlives the driver, so it can still be asked whether it runs.
    EXPECT_FALSE(window.project->running());
}

// The broken_sound case: its first script plays a sound member that does not
// decode, on the worker; a second script changes the screen from the first
// (0xFF1A2430) to the second (0xFF49C77F) at its fifth run. The decoder's
// message is one box on the GUI thread, and the worker goes on meanwhile.
TEST(MainWindow, AScriptsBrokenSoundIsReportedOnTheGuiThreadWhileThePanelRuns)
{
    constexpr QRgb firstScreen = 0xFF1A2430, secondScreen = 0xFF49C77F;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("broken_sound.dat"));
    // This object lives until the test ends, so it is closed by hand below; otherwise bytes still
    // in its buffer might be missing when the window loads the path.
    QFile package(path);
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write(casePackage("broken_sound"));
    package.close();

    ModalScript script;
    script.on(isA<AboutDialogClass>(), [](QDialog *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("buttonOK"))->click();
    });
    VELAPlayClass window(path);
    // What the handler saw while the box was open. It is kept for checking later, because by then
    // the box is closed and the screen has changed.
    struct ShownBox {
        QString text;
        bool onGuiThread;
        QRgb screenWhenOpened;
        bool screenChangedWhileOpen;
    };
    std::vector<ShownBox> shown;
    script.on(isA<QMessageBox>(), [&](QDialog *dialog) {
        QMessageBox *box = static_cast<QMessageBox *>(dialog);
        // Read before the wait below: the first colour shows that the box opened before the second
        // script changed the screen.
        const QRgb opened = shownColour(window);
        // Handles events while the box is still open. If the worker were waiting for the box, the
        // second colour could not come, the wait would run out and `changed` would be false.
        const bool changed = processEventsUntil([&] { return shownColour(window) == secondScreen; });
        shown.push_back({box->text(), QThread::currentThread() == qApp->thread(), opened, changed});
        box->button(QMessageBox::Ok)->click();
    });
    window.start();
    ASSERT_NE(window.driver.get(), nullptr);

    bool offThread = false;
    EXPECT_TRUE(processEventsUntil([&] {
        // The call stands left of the || so that it runs on each pass, even after a dialog was
        // found. A find stays recorded in `offThread`.
        offThread = closeDialogsOfOtherThreads() || offThread;
        return shownColour(window) == secondScreen;
    })) << "the panel stopped";
    window.close();   // stops the worker; a message it left queued shows now
    // Handling one queued event may post another, so a single pass might miss a late second box;
    // the count below has to see it.
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();

    EXPECT_FALSE(offThread) << "the box was opened on the worker";
    EXPECT_FALSE(script.timedOut);
    // An ASSERT, because the lines below read shown[0], which does not exist if no box opened.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("AudioDecoder: Error opening data!"));
    EXPECT_TRUE(shown[0].onGuiThread);
    EXPECT_EQ(shown[0].screenWhenOpened, firstScreen);
    EXPECT_TRUE(shown[0].screenChangedWhileOpen) << "the worker waited for the box";
}

// The built-in demo has no folder of its own: its shots go to the user's
// Pictures folder (the tests' scratch home), and the status line says where.
TEST(MainWindow, F3SaysWhereItSavedAndTheDemosShotsGoToPictures)
{
    ModalScript script;
    script.on(isA<AboutDialogClass>(), [](QDialog *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("buttonOK"))->click();
    });
    VELAPlayClass window;
    window.start();
    // Waits for the first frame, so that F3 has a picture to save.
    ASSERT_TRUE(processEventsUntil([&] { return shownColour(window) != 0; }));
    sendKey(&window, Qt::Key_F3);
    const QDir pictures(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    const QStringList shots = pictures.entryList({QStringLiteral("VELAPlay-*.png")}, QDir::Files);
    // One press of F3 saves two files. The count takes in each matching file in the folder, so it
    // also relies on no earlier shots lying there.
    EXPECT_EQ(shots.size(), 2);
    ASSERT_NE(window.statusLine, nullptr);
    EXPECT_TRUE(window.statusLine->isVisible());
    EXPECT_TRUE(window.statusLine->text().startsWith(QStringLiteral("Saved ") + QDir::toNativeSeparators(pictures.path())))
        << qPrintable(window.statusLine->text());
    EXPECT_LE(window.statusLine->geometry().bottom(), window.height()) << "inside the window";
    window.close();
}

TEST(MainWindow, TheFittingZoomIsTheLargestStepThatFitsTheScreen)
{
    // In the first row the height decides: 728 / 1042 is about 0.699, so 0.67 fits and 0.75 does
    // not. For 8192 x 8192 the quotient 800 / 8192 is about 0.098 and is raised to 0.1. In the
    // last row the width decides: 1358 / 3000 is about 0.453, below the first step of 0.5, so it
    // is used unrounded; 1358 is 8 less than the available 1366.
    const struct {
        QSize available, picture;
        double zoom;
    } cases[] = {
        {{1366, 728}, {715, 1042}, 0.67},   // a laptop: the 7-inch device fits at 0.67
        {{1920, 1160}, {715, 1042}, 1},
        {{3840, 2120}, {715, 1042}, 2},
        {{800, 600}, {715, 1042}, 0.5},
        {{800, 600}, {8192, 8192}, 0.1},    // below the steps: the zoom that fits, at least 0.1
        {{1366, 728}, {2000, 1300}, 0.5},
        {{1366, 728}, {3000, 1400}, 1358.0 / 3000},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(VELAPlayClass::fittingZoom(c.available, c.picture), c.zoom)
            << c.available.width() << "x" << c.available.height();
}

// With the settings (as velaplay runs): the first start fits the offscreen
// screen (800 x 600), the zoom keys and the wheel move through the steps, and
// the next start takes the zoom and place of the last.
TEST(MainWindow, OpensAtAFittingZoomAndRemembersZoomAndPlacePerDevice)
{
    // A zoom or place kept from an earlier test would be used instead of the fitting zoom.
    clearSettings();
    ModalScript script;
    closeAbout(&script);
    // Declared outside the block because it is compared after the first window is destroyed.
    QPoint place;
    {
        // The block destroys this window before the next one starts, so the second can know the
        // zoom and place only from the settings.
        VELAPlayClass window;
        window.useSettings();
        window.start();
        ASSERT_NE(window.driver.get(), nullptr);
        const double fitting = VELAPlayClass::fittingZoom(QGuiApplication::primaryScreen()->availableGeometry().size(),
                                                          window.devicePicture.size());
        // Below 1, Ctrl+0 has to change the zoom visibly, and Ctrl+F has to bring it back.
        ASSERT_LT(fitting, 1) << "the offscreen screen is smaller than the device";
        EXPECT_EQ(window.project->zoomFactor(), fitting);
        sendKey(&window, Qt::Key_0, QStringLiteral("0"), Qt::ControlModifier);
        EXPECT_EQ(window.project->zoomFactor(), 1);
        sendKey(&window, Qt::Key_F, QStringLiteral("f"), Qt::ControlModifier);
        EXPECT_EQ(window.project->zoomFactor(), fitting) << "fit to screen";
        // Starts from a known step, so that the next one up is 0.67 whatever the screen's fitting
        // zoom was.
        window.project->setZoom(0.5);
        sendKey(&window, Qt::Key_Equal, QStringLiteral("="), Qt::ControlModifier);
        EXPECT_EQ(window.project->zoomFactor(), 0.67);
        // An angle of 120 is one notch of a common wheel, so the zoom goes up one step, from 0.67
        // to 0.75.
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        // Sent to the window: Qt passes only real wheel events from the view
        // on to its parent.
        QApplication::sendEvent(&window, &wheel);
        EXPECT_EQ(window.project->zoomFactor(), 0.75) << "Ctrl and the wheel";
        window.project->setZoom(0.5);
        sendKey(&window, Qt::Key_Minus, QStringLiteral("-"), Qt::ControlModifier);
        EXPECT_EQ(window.project->zoomFactor(), 0.5) << "the first step stays";
        // Plain plus keys take the same steps as those with Ctrl: 0.5, 0.67, 0.75. The last one is
        // what the next start must find.
        sendKey(&window, Qt::Key_Plus, QStringLiteral("+"));
        sendKey(&window, Qt::Key_Plus, QStringLiteral("+"));
        EXPECT_EQ(window.project->zoomFactor(), 0.75);
        window.move(40, 50);
        // Read back instead of taken as (40, 50), since the window system may place a window
        // elsewhere than asked.
        place = window.pos();
        window.close();
    }
    VELAPlayClass again;
    again.useSettings();
    again.start();
    EXPECT_EQ(again.project->zoomFactor(), 0.75);
    // 0.75 x 715 = 536.25 and 0.75 x 1042 = 781.5, both cut to whole pixels.
    EXPECT_EQ(again.size(), QSize(536, 781));
    EXPECT_EQ(again.pos(), place);
    again.close();
}

TEST(MainWindow, TheAboutBoxCanBeLeftOut)
{
    clearSettings();
    // An invalid QVariant stands for a setting that was never stored, and the box then shows by
    // default. Either skipAbout() or a stored false is enough to leave it out.
    const struct {
        bool skip;              // velaplay --no-about
        QVariant setting;       // the context menu's choice
        bool shown;
    } cases[] = {{false, QVariant(), true}, {true, QVariant(), false}, {false, false, false}, {false, true, true}};
    for (const auto &c : cases) {
        // Needed in each round, or the showAbout value of the round before would still be there
        // for a case that stores none.
        clearSettings();
        if (c.setting.isValid())
            QSettings(QStringLiteral("velaplay"), QStringLiteral("velaplay")).setValue(QStringLiteral("showAbout"), c.setting);
        ModalScript script;
        bool shown = false;
        script.on(isA<AboutDialogClass>(), [&](QDialog *dialog) {
            shown = true;
            dialog->close();
        });
        VELAPlayClass window;
        window.useSettings();
        if (c.skip)
            window.skipAbout();
        window.start();
        EXPECT_EQ(shown, c.shown) << c.skip << " " << c.setting.toString().toStdString();
        // The panel has to start whether or not the box was shown.
        EXPECT_NE(window.driver.get(), nullptr);
        window.close();
    }
}

// Open (the file dialog's path), a drop and the recent list run another
// package in the same window; one that does not load leaves the panel.
TEST(MainWindow, OpenDropAndRecentRunAnotherPackage)
{
    clearSettings();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray json = R"({"settings": {"panelWidth": 480, "panelHeight": 800, "modelCode": 6},
                                "layers": [{"name": "home", "layerFlags": "0x03", "clearColour": "0xFF49C77F"}]})";
    vela::CompiledProject project;
    QString error;
    ASSERT_TRUE(vela::compileProject(json, QStringLiteral("green.json"), dir.path(), &project, &error))
        << qPrintable(error);
    const QString conditions = writePackage(dir, "green.dat", vela::packageFile(project, &error));
    // The built-in demo is unpacked and packed again into a file of its own, which gives it a
    // local path that can be dropped and found in the recent list.
    const QString demo = writePackage(dir, "demo.dat", vela::BlockCodec::packBlock(
        vela::ProjectArchive::readPackedFile(QString::fromLatin1(vela::defaultPackagePath))));
    ModalScript script;
    closeAbout(&script);
    QString problem;
    // Needed for missing.dat below: its message box would otherwise hold up openPackage().
    script.on(isA<QMessageBox>(), [&](QDialog *dialog) {
        problem = static_cast<QMessageBox *>(dialog)->text();
        dialog->close();
    });
    VELAPlayClass window(demo);
    window.useSettings();
    window.start();
    ASSERT_NE(window.driver.get(), nullptr);
    // The lambda runs at once: it waits for the first frame and keeps its colour, by which the
    // demo is recognised after the drop.
    const QRgb demoColour = [&] {
        processEventsUntil([&] { return shownColour(window) != 0; });
        return shownColour(window);
    }();

    EXPECT_FALSE(window.openPackage(dir.filePath(QStringLiteral("missing.dat"))));
    EXPECT_TRUE(problem.contains(QStringLiteral("did not open"))) << qPrintable(problem);
    EXPECT_TRUE(window.driver->driving()) << "the running panel stays";

    ASSERT_TRUE(window.openPackage(conditions));
    // The test against 0 matters: while there is no frame, shownColour() gives 0, which also
    // differs from the demo's colour and would pass for the new panel.
    EXPECT_TRUE(processEventsUntil([&] { return shownColour(window) != demoColour && shownColour(window) != 0; }));
    // The newest package comes first. The one given to the constructor is listed too, and
    // missing.dat, which did not load, is not.
    EXPECT_EQ(setting("recentPackages").toStringList(), (QStringList{conditions, demo}));

    // A package dropped on the window.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(demo)});
    // A real drag enters before it drops, and Qt offers the drop only where the enter was
    // accepted, so both events are sent in that order.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(processEventsUntil([&] { return shownColour(window) == demoColour; }));
    // Opening a listed package again moves it to the front and does not list it twice.
    EXPECT_EQ(setting("recentPackages").toStringList(), (QStringList{demo, conditions}));
    window.close();
}

TEST(MainWindow, ClicksOnTheViewReachThePanelAtTheViewsZoom)
{
    ModalScript script;
    script.on(isA<AboutDialogClass>(), [](QDialog *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("buttonOK"))->click();
    });
    VELAPlayClass window;
    window.start();
    ASSERT_NE(window.driver.get(), nullptr);
    DrawViewClass *view = qobject_cast<DrawViewClass *>(window.centralWidget());
    ASSERT_NE(view, nullptr);
    window.project->setZoom(2);
    // Without the worker no full draw can cancel the touch under the test.
    window.driver->stop();

    // The panel point (10, 20) in view pixels: the panel's offset in the picture is added first,
    // then the sum is scaled by the zoom. The view has to undo both, halving the position and then
    // taking off the offset.
    const QPoint at(2 * (window.project->displayOffsetX() + 10), 2 * (window.project->displayOffsetY() + 20));
    QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    // A reference, so the same name shows the finger's state after the release as well.
    const vela::TouchMaps &touch = window.project->touch();
    EXPECT_TRUE(touch.finger().down);
    EXPECT_EQ(touch.finger().position, QPoint(10, 20));
    // The button let go is still named, but the set of buttons held is now empty, as in a real
    // release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(view, &release);
    EXPECT_FALSE(touch.finger().down);

    // The driver was already stopped by hand above, and Escape must still remove it and end the
    // project's run.
    sendKey(&window, Qt::Key_Escape);
    EXPECT_EQ(window.driver.get(), nullptr);
    EXPECT_FALSE(window.project->running());
}

} // namespace
