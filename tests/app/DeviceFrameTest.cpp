// The main window and velarun's device shots frame every panel whole: for
// each model, orientation flag and panel size the panel's whole frame buffer
// shows inside the device picture that holds it, or inside a plain bezel.
#include "AboutDialogClass.h"
#include "DrawViewClass.h"
#include "FrameHandOver.h"
#include "ModalScript.h"
#include "ProjectCompiler.h"
#include "VELAPlayClass.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

using vela::AboutDialogClass;
using vela::DrawViewClass;
using vela::VELAPlayClass;

namespace {

constexpr QRgb panelColour = 0xFF2E8B57;   // the one screen's clear colour

// A package of one plain screen for the given model, orientation and panel.
bool writePanelPackage(const QString &path, uint32_t modelCode, uint32_t panelFlags, QSize panel)
{
    const QString json = QStringLiteral(
        R"({"settings": {"panelWidth": %1, "panelHeight": %2, "modelCode": %3, "panelFlags": %4},
            "layers": [{"name": "home", "layerFlags": "0x03", "clearColour": "0xFF2E8B57"}]})")
                             .arg(panel.width()).arg(panel.height()).arg(modelCode).arg(panelFlags);
    vela::CompiledProject project;
    QString error;
    if (!vela::compileProject(json.toUtf8(), path, QString(), &project, &error)) {
        ADD_FAILURE() << qPrintable(error);
        return false;
    }
    const QByteArray package = vela::packageFile(project, &error);
    QFile file(path);
    return !package.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(package) == package.size();
}

// The panel shows whole in `shown`: its colour fills exactly one rectangle
// of the panel's size, and nothing outside it has that colour.
void expectWholePanel(const QImage &shown, QSize panel, const std::string &where)
{
    QRect box;
    int64_t count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((shown.pixel(x, y) | 0xFF000000) == panelColour) {
                box |= QRect(x, y, 1, 1);
                ++count;
            }
    EXPECT_EQ(box.size(), panel) << where;
    EXPECT_EQ(count, int64_t(panel.width()) * panel.height()) << where;
}

// velarun's device shot of the package after its first full draw.
QImage velarunDeviceShot(const QString &package, const QString &shot)
{
    QProcess velarun;
    velarun.start(QStringLiteral(VELA_VELARUN), {package, QStringLiteral("--script"), QStringLiteral("-")});
    velarun.write(QStringLiteral("wait 300\nshot --device %1\n").arg(shot).toUtf8());
    velarun.closeWriteChannel();
    if (!velarun.waitForFinished(60000) || velarun.exitCode() != 0)
        ADD_FAILURE() << "velarun: " << velarun.readAllStandardError().toStdString();
    return QImage(shot);
}

// Each model's picture is chosen by the opening that holds the panel as the
// settings give it, upright or turned, whatever bit 6 of panelFlags (0x40)
// says; the offsets are that opening's. A panel that no picture of its model
// holds gets a plain bezel around it. The player's window and velarun's
// device shot both show every panel pixel.
TEST(DeviceFrame, EveryPanelShowsWholeInThePictureThatHoldsIt)
{
    const char *bezel = nullptr;
    const struct {
        uint32_t modelCode;
        uint32_t panelFlags;
        QSize panel;
        const char *picture;   // the resource, or a plain bezel
    } cases[] = {
        {8, 0x00, {240, 320}, ":/vela/resources/device-035-portrait.png"},
        {8, 0x40, {320, 240}, ":/vela/resources/device-035-landscape.png"},
        {4, 0x00, {480, 640}, ":/vela/resources/device-057-portrait.png"},
        {4, 0x40, {640, 480}, ":/vela/resources/device-057-landscape.png"},
        {6, 0x00, {480, 800}, ":/new/prefix1/resources/velaframe.png"},
        {6, 0x40, {800, 480}, ":/vela/resources/device-070-landscape.png"},
        {2, 0x00, {768, 1024}, ":/vela/resources/device-150-portrait.png"},
        {2, 0x40, {1024, 768}, ":/vela/resources/device-150-landscape.png"},
        // The panel's size decides, not bit 6.
        {2, 0x00, {1024, 768}, ":/vela/resources/device-150-landscape.png"},
        {2, 0x40, {768, 1024}, ":/vela/resources/device-150-portrait.png"},
        {6, 0x40, {480, 800}, ":/new/prefix1/resources/velaframe.png"},
        {2, 0x00, {600, 1000}, ":/vela/resources/device-150-portrait.png"},
        // Sizes no picture of the model holds.
        {6, 0x00, {600, 1000}, bezel},
        {8, 0x40, {1024, 768}, bezel},
        // Code 0 and the codes outside the table: the original picture while
        // it holds the panel.
        {0, 0x00, {480, 800}, ":/new/prefix1/resources/velaframe.png"},
        {5, 0x00, {1024, 768}, bezel},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &c : cases) {
        const std::string name = "model " + std::to_string(c.modelCode) + " flags " + std::to_string(c.panelFlags)
            + " panel " + std::to_string(c.panel.width()) + " x " + std::to_string(c.panel.height());
        const QString path = dir.filePath(QStringLiteral("panel.dat"));
        ASSERT_TRUE(writePanelPackage(path, c.modelCode, c.panelFlags, c.panel)) << name;
        ModalScript script;
        script.on(isA<AboutDialogClass>(), [](QDialog *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("buttonOK"))->click();
        });
        VELAPlayClass window(path);
        window.start();
        ASSERT_NE(window.driver.get(), nullptr) << name;
        DrawViewClass *view = qobject_cast<DrawViewClass *>(window.centralWidget());
        ASSERT_NE(view, nullptr) << name;

        const QSize picture = c.picture ? QImage(QString::fromLatin1(c.picture)).size()
                                        : c.panel + QSize(2 * vela::plainBezelWidth, 2 * vela::plainBezelWidth);
        EXPECT_EQ(window.devicePicture.size(), picture) << name;
        EXPECT_EQ(window.size(), picture) << name;
        ASSERT_TRUE(processEventsUntil([&] {
            const QImage frame = view->frames->latest();
            return !frame.isNull() && frame.pixel(0, 0) == panelColour;
        })) << name;
        expectWholePanel(view->grab().toImage().convertToFormat(QImage::Format_RGB32), c.panel, name + " (player)");
        window.close();

        const QImage shot = velarunDeviceShot(path, dir.filePath(QStringLiteral("device.png")));
        EXPECT_EQ(shot.size(), picture) << name;
        expectWholePanel(shot, c.panel, name + " (velarun)");
    }
}

} // namespace
