// The main window frames every device model whole: for each model and
// orientation the window shows the panel's whole frame buffer inside the
// model's device picture.
#include "AboutDialogClass.h"
#include "DrawViewClass.h"
#include "FrameHandOver.h"
#include "ModalScript.h"
#include "ProjectCompiler.h"
#include "VELAPlayClass.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST(DeviceFrame, EveryModelShowsItsWholePanelInItsOwnPicture)
{
    // The models' displays: bit 6 of panelFlags (0x40) turns them to landscape.
    const struct {
        const char *model;
        uint32_t modelCode;
        uint32_t panelFlags;
        QSize panel;
    } cases[] = {
        {"VELA-035 portrait", 8, 0x00, {240, 320}},   {"VELA-035 landscape", 8, 0x40, {320, 240}},
        {"VELA-057 portrait", 4, 0x00, {480, 640}},   {"VELA-057 landscape", 4, 0x40, {640, 480}},
        {"VELA-070 portrait", 6, 0x00, {480, 800}},   {"VELA-070 landscape", 6, 0x40, {800, 480}},
        {"VELA-150 portrait", 2, 0x00, {768, 1024}},  {"VELA-150 landscape", 2, 0x40, {1024, 768}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("panel.dat"));
        ASSERT_TRUE(writePanelPackage(path, c.modelCode, c.panelFlags, c.panel)) << c.model;
        ModalScript script;
        script.on(isA<AboutDialogClass>(), [](QDialog *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("buttonOK"))->click();
        });
        VELAPlayClass window(path);
        window.start();
        ASSERT_NE(window.driver.get(), nullptr) << c.model;
        DrawViewClass *view = qobject_cast<DrawViewClass *>(window.centralWidget());
        ASSERT_NE(view, nullptr) << c.model;

        const QRect picture(QPoint(0, 0), window.devicePicture.size());
        const QRect panel(QPoint(window.project->displayOffsetX(), window.project->displayOffsetY()), c.panel);
        EXPECT_EQ(window.size(), picture.size()) << c.model;
        EXPECT_TRUE(picture.contains(panel)) << c.model;
        // Only the upright 7-inch model keeps the original 715 x 1042 picture.
        EXPECT_EQ(picture.size() == QSize(715, 1042), c.modelCode == 6 && c.panelFlags == 0) << c.model;

        // What the window shows: the panel's colour right to each corner of
        // the frame buffer, the device picture just outside it.
        ASSERT_TRUE(processEventsUntil([&] {
            const QImage frame = view->frames->latest();
            return !frame.isNull() && frame.pixel(0, 0) == panelColour;
        })) << c.model;
        const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), picture.size()) << c.model;
        for (QPoint corner : {panel.topLeft(), panel.topRight(), panel.bottomLeft(), panel.bottomRight()})
            EXPECT_EQ(shown.pixel(corner), panelColour) << c.model << " at " << corner.x() << ", " << corner.y();
        for (QPoint outside : {panel.topLeft() - QPoint(1, 1), panel.bottomRight() + QPoint(1, 1)})
            EXPECT_NE(shown.pixel(outside), panelColour) << c.model << " at " << outside.x() << ", " << outside.y();
        window.close();
    }
}

} // namespace
