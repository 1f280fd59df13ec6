// velaplay --watch: the window runs the package anew when its file changes,
// and a file that does not load leaves the running panel alone and says why.
#include "AboutDialogClass.h"
#include "DrawViewClass.h"
#include "FrameHandOver.h"
#include "ModalScript.h"
#include "ProjectCompiler.h"
#include "VELAPlayClass.h"
#include "package/BlockCodec.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vela::AboutDialogClass;
using vela::DrawViewClass;
using vela::VELAPlayClass;

namespace {

// A package of one screen cleared to `colour`, for a model and orientation.
QByteArray screenPackage(QRgb colour, uint32_t modelCode, uint32_t panelFlags, QSize panel)
{
    const QString json = QStringLiteral(
        R"({"settings": {"panelWidth": %1, "panelHeight": %2, "modelCode": %3, "panelFlags": %4},
            "layers": [{"name": "home", "layerFlags": "0x03", "clearColour": %5}]})")
                             .arg(panel.width()).arg(panel.height()).arg(modelCode).arg(panelFlags).arg(colour);
    vela::CompiledProject project;
    QString error;
    if (!vela::compileProject(json.toUtf8(), QStringLiteral("reload.json"), QString(), &project, &error)) {
        ADD_FAILURE() << qPrintable(error);
        return QByteArray();
    }
    return vela::packageFile(project, &error);
}

// Overwrites the file in place, as a plain copy does.
bool overwrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Writes a new file and renames it over the old one, as editors and velapack do.
bool replace(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QRgb shownColour(const VELAPlayClass &window)
{
    const DrawViewClass *view = qobject_cast<const DrawViewClass *>(window.centralWidget());
    const QImage frame = view ? view->frames->latest() : QImage();
    return frame.isNull() ? 0 : frame.pixel(0, 0);
}

// A package of two screens, "home" (the start screen) and "second", cleared
// to their colours, for a model.
QByteArray twoScreenPackage(QRgb home, QRgb second, uint32_t modelCode)
{
    const QString json = QStringLiteral(
        R"({"settings": {"panelWidth": 480, "panelHeight": 800, "modelCode": %1, "startScreen": "home"},
            "layers": [{"name": "home", "layerFlags": "0x03", "clearColour": %2},
                       {"name": "second", "layerFlags": "0x03", "clearColour": %3}]})")
                             .arg(modelCode).arg(home).arg(second);
    vela::CompiledProject project;
    QString error;
    if (!vela::compileProject(json.toUtf8(), QStringLiteral("reload.json"), QString(), &project, &error)) {
        ADD_FAILURE() << qPrintable(error);
        return QByteArray();
    }
    return vela::packageFile(project, &error);
}

bool problemShown(const VELAPlayClass &window, const char *text)
{
    return window.reloadProblem && window.reloadProblem->isVisible()
        && window.reloadProblem->text().contains(QLatin1String(text));
}

TEST(Reload, TheWindowRunsTheChangedPackageAndKeepsThePanelWhenTheFileIsBroken)
{
    constexpr QRgb first = 0xFF1A2430, second = 0xFF49C77F, third = 0xFFC04020;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("panel.dat"));
    ASSERT_TRUE(overwrite(path, screenPackage(first, 6, 0x00, {480, 800})));

    ModalScript script;
    int aboutShown = 0;
    script.on(isA<AboutDialogClass>(), [&](QDialog *dialog) {
        ++aboutShown;
        dialog->findChild<QPushButton *>(QStringLiteral("buttonOK"))->click();
    });
    VELAPlayClass window(path);
    window.watchPackage();
    window.start();
    ASSERT_NE(window.driver.get(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return shownColour(window) == first; }));
    EXPECT_EQ(window.size(), QSize(715, 1042));

    // A new package renamed over the old file: another model, turned, runs
    // in the same window, sized by its own picture.
    ASSERT_TRUE(replace(path, screenPackage(second, 2, 0x40, {1024, 768})));
    EXPECT_TRUE(processEventsUntil([&] { return shownColour(window) == second; }));
    EXPECT_EQ(window.size(), window.devicePicture.size());
    EXPECT_NE(window.size(), QSize(715, 1042));
    EXPECT_TRUE(window.isVisible());
    ASSERT_NE(window.driver.get(), nullptr);
    EXPECT_TRUE(window.driver->driving());

    // Broken and missing files: the panel runs on, a box that does not
    // block says why.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *why;
    } broken[] = {
        {"not a package", vela::BlockCodec::packBlock(QByteArray(64, 'x')), "Project broken!"},
        {"not a packed block", QByteArray("junk"), "Project file not found!"},
    };
    for (const auto &b : broken) {
        ASSERT_TRUE(overwrite(path, b.bytes)) << b.name;
        EXPECT_TRUE(processEventsUntil([&] { return problemShown(window, b.why); })) << b.name;
        EXPECT_FALSE(window.reloadProblem->isModal()) << b.name;
        EXPECT_EQ(shownColour(window), second) << b.name;
        ASSERT_NE(window.driver.get(), nullptr) << b.name;
        EXPECT_TRUE(window.driver->driving()) << b.name;
    }

    // Mended in place: the box goes, the new panel runs; the about dialog
    // came only at the start.
    ASSERT_TRUE(overwrite(path, screenPackage(third, 6, 0x00, {480, 800})));
    EXPECT_TRUE(processEventsUntil([&] { return shownColour(window) == third; }));
    EXPECT_FALSE(window.reloadProblem && window.reloadProblem->isVisible());
    EXPECT_EQ(window.size(), QSize(715, 1042));
    EXPECT_EQ(aboutShown, 1);
    EXPECT_FALSE(script.timedOut);

    window.close();
    EXPECT_EQ(window.driver.get(), nullptr);
    EXPECT_FALSE(window.project->running());
}

// The window at the second screen of a running package: the driver stops, so
// that the GUI thread may enter the screen as the panel would.
void enterSecondScreen(VELAPlayClass &window)
{
    window.driver->stop();
    window.project->navigator().gotoLayer(1, vela::DrawMode::full);
}

TEST(Reload, ReturnsToTheShownLayerAndTitlesTheWindowAnew)
{
    constexpr QRgb home = 0xFF1A2430, second = 0xFF49C77F, newHome = 0xFFC04020, newSecond = 0xFF2040C0;
    const struct {
        VELAPlayClass::ReloadStart start;
        QRgb shownAfter;
    } cases[] = {{VELAPlayClass::ReloadStart::shownLayer, newSecond},
                 {VELAPlayClass::ReloadStart::startScreen, newHome}};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("panel.dat"));
        ASSERT_TRUE(overwrite(path, twoScreenPackage(home, second, 6)));
        ModalScript script;
        script.on(isA<AboutDialogClass>(), [](QDialog *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("buttonOK"))->click();
        });
        VELAPlayClass window(path);
        window.watchPackage(c.start);
        window.start();
        ASSERT_NE(window.driver.get(), nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return shownColour(window) == home; }));
        EXPECT_NE(window.windowTitle(), QStringLiteral("VELAPlay"));   // the model's title
        enterSecondScreen(window);
        ASSERT_TRUE(processEventsUntil([&] { return shownColour(window) == second; }));

        // A model outside the table: the plain title, not the last package's.
        ASSERT_TRUE(replace(path, twoScreenPackage(newHome, newSecond, 5)));
        EXPECT_TRUE(processEventsUntil([&] { return shownColour(window) == c.shownAfter; }));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("VELAPlay"));
        window.close();
    }
}

// With the settings (as velaplay runs) a reload takes the zoom of its device
// picture: on the small offscreen screen the fitting one, not 1.
TEST(Reload, AReloadTakesTheZoomOfItsDevicePicture)
{
    QSettings(QStringLiteral("velaplay"), QStringLiteral("velaplay")).clear();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("panel.dat"));
    ASSERT_TRUE(overwrite(path, screenPackage(0xFF1A2430, 6, 0x00, {480, 800})));
    ModalScript script;
    script.on(isA<AboutDialogClass>(), [](QDialog *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("buttonOK"))->click();
    });
    VELAPlayClass window(path);
    window.useSettings();
    window.watchPackage();
    window.start();
    ASSERT_NE(window.driver.get(), nullptr);
    ASSERT_LT(window.project->zoomFactor(), 1);
    ASSERT_TRUE(replace(path, screenPackage(0xFF49C77F, 6, 0x00, {480, 800})));
    ASSERT_TRUE(processEventsUntil([&] { return shownColour(window) == 0xFF49C77F; }));
    EXPECT_EQ(window.project->zoomFactor(), VELAPlayClass::fittingZoom(
        QGuiApplication::primaryScreen()->availableGeometry().size(), window.devicePicture.size()));
    const double zoom = window.project->zoomFactor();
    EXPECT_EQ(window.size(), QSize(int(window.devicePicture.width() * zoom), int(window.devicePicture.height() * zoom)));
    window.close();
}

TEST(Reload, TheBoxClosesWhenTheFileComesBackWithTheSameBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("panel.dat"));
    const QByteArray package = screenPackage(0xFF1A2430, 6, 0x00, {480, 800});
    ASSERT_TRUE(overwrite(path, package));
    ModalScript script;
    script.on(isA<AboutDialogClass>(), [](QDialog *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("buttonOK"))->click();
    });
    VELAPlayClass window(path);
    window.watchPackage();
    window.start();
    ASSERT_NE(window.driver.get(), nullptr);

    ASSERT_TRUE(overwrite(path, QByteArray("junk")));
    ASSERT_TRUE(processEventsUntil([&] { return problemShown(window, "Project file not found!"); }));
    ASSERT_TRUE(overwrite(path, package));
    EXPECT_TRUE(processEventsUntil([&] { return !window.reloadProblem || !window.reloadProblem->isVisible(); }));
    EXPECT_TRUE(window.driver->driving());
    window.close();
}

} // namespace
