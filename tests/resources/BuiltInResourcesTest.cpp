// The generated pictures and the licence page as the program finds them in
// its resources: sizes the windows and dialogs rely on, the display opening
// of the device picture and the colour key of the clock face.
#include "DeviceFrames.h"
#include "package/PanelSettings.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

// Outside any namespace: the macro declares the collection's init function.
static void initResources()
{
    Q_INIT_RESOURCE(vela);
}

namespace {

class BuiltInResources : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initResources(); }
};

// Decoded as the picture loader does: 0xAARRGGBB words, not premultiplied.
QImage argb(const char *path)
{
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32);
}

int brightness(QRgb word)
{
    return (qRed(word) + qGreen(word) + qBlue(word)) / 3;
}

} // namespace

TEST_F(BuiltInResources, PicturesHaveTheSizesTheirUsersExpect)
{
    const struct {
        const char *path;
        int width, height;
    } cases[] = {
        {":/new/prefix1/resources/velaframe.png", 715, 1042},
        {":/vela/resources/clock.dat", 320, 320},
        {":/new/prefix1/resources/VELAPlay.png", 64, 64},   // about dialog label 64 x 64
        {":/new/prefix1/resources/qtlogo.png", 64, 64},     // about dialog label 64 x 64
        {":/new/prefix1/resources/about.png", 64, 64},
        {":/vela/resources/makerlogo.png", 256, 40},
        {":/new/prefix1/resources/screw.png", 32, 32},
        {":/new/prefix1/resources/bug.png", 128, 128},      // hidden dialog label 136 x 151
    };
    for (const auto &c : cases) {
        const QImage picture(QString::fromLatin1(c.path));
        ASSERT_FALSE(picture.isNull()) << c.path;
        EXPECT_EQ(picture.width(), c.width) << c.path;
        EXPECT_EQ(picture.height(), c.height) << c.path;
        EXPECT_TRUE(picture.hasAlphaChannel()) << c.path;
    }
}

TEST_F(BuiltInResources, DeviceFrameHasAnOpaqueBlackOpeningForTheDisplay)
{
    const QImage frame = argb(":/new/prefix1/resources/velaframe.png");
    ASSERT_EQ(frame.size(), QSize(715, 1042));
    // The 7-inch model's frame buffer, 480 x 800 at (120, 121), covers
    // exactly this; what a smaller display leaves uncovered must read as an
    // unlit screen.
    const QRect display(120, 121, 480, 800);
    for (int y = display.top(); y <= display.bottom(); ++y)
        for (int x = display.left(); x <= display.right(); ++x)
            ASSERT_EQ(frame.pixel(x, y), 0xFF000000u) << x << ", " << y;
    // The bezel beside the opening is opaque metal, the picture's corner
    // outside the rounded body is see-through.
    for (QPoint bezel : {QPoint(60, 521), QPoint(655, 521), QPoint(360, 60), QPoint(360, 1000)}) {
        EXPECT_EQ(qAlpha(frame.pixel(bezel)), 255) << bezel.x() << ", " << bezel.y();
        EXPECT_GT(brightness(frame.pixel(bezel)), 100) << bezel.x() << ", " << bezel.y();
    }
    EXPECT_EQ(qAlpha(frame.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(frame.pixel(714, 0)), 0);
}

// Every model in each orientation has a picture whose display opening, at
// the model table's offsets, holds the model's whole display: opaque black,
// with opaque metal bezels on all four sides and see-through corners.
TEST_F(BuiltInResources, EveryDevicePictureHoldsItsModelsDisplayAtTheModelsOffsets)
{
    for (const vela::DeviceFrame &device : vela::deviceFrames) {
        const QImage frame = argb(device.resource);
        ASSERT_FALSE(frame.isNull()) << device.resource;
        vela::PanelSettings settings;
        settings.setModelCode(device.modelCode);
        settings.setPanelFlags(device.turned ? vela::PanelFlag::swapOffsets : 0);
        const vela::DeviceModel model = vela::chooseModel(settings);
        const QRect display(model.displayOffsetX, model.displayOffsetY, device.displayWidth, device.displayHeight);
        ASSERT_TRUE(frame.rect().contains(display)) << device.resource;
        EXPECT_EQ(device.turned, device.displayWidth > device.displayHeight) << device.resource;
        for (int y = display.top(); y <= display.bottom(); ++y)
            for (int x = display.left(); x <= display.right(); ++x)
                ASSERT_EQ(frame.pixel(x, y), 0xFF000000u) << device.resource << " at " << x << ", " << y;
        // Halfway between the picture's edge and the glass on each side,
        // clear of the sensor and the brand.
        const int left = display.left() / 2, top = display.top() / 2;
        const int right = frame.width() - 1 - (frame.width() - 1 - display.right()) / 2;
        const int bottom = frame.height() - 1 - (frame.height() - 1 - display.bottom()) / 2;
        const int quarterX = display.left() + display.width() / 4, middleY = display.center().y();
        for (QPoint bezel : {QPoint(left, middleY), QPoint(right, middleY), QPoint(quarterX, top),
                             QPoint(quarterX, bottom)}) {
            EXPECT_EQ(qAlpha(frame.pixel(bezel)), 255) << device.resource << " at " << bezel.x() << ", " << bezel.y();
            EXPECT_GT(brightness(frame.pixel(bezel)), 100) << device.resource << " at " << bezel.x() << ", " << bezel.y();
        }
        for (QPoint corner : {QPoint(0, 0), QPoint(frame.width() - 1, 0), QPoint(0, frame.height() - 1),
                              QPoint(frame.width() - 1, frame.height() - 1)})
            EXPECT_EQ(qAlpha(frame.pixel(corner)), 0) << device.resource << " at " << corner.x() << ", " << corner.y();
    }
}

TEST_F(BuiltInResources, ClockFaceCornersAreTheColourKeyAndTheDialIsDark)
{
    const QImage face = argb(":/vela/resources/clock.dat");
    ASSERT_EQ(face.size(), QSize(320, 320));
    // The saver copies the face word for word, alpha ignored, skipping words
    // equal to the top-left one: every see-through pixel must be that word,
    // or it would show as a coloured speck.
    const QRgb key = face.pixel(0, 0);
    EXPECT_EQ(key, 0u);
    int keyed = 0;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const QRgb word = face.pixel(x, y);
            if (qAlpha(word) == 0) {
                ASSERT_EQ(word, key) << x << ", " << y;
            }
            keyed += word == key;
        }
    }
    // The corners outside the round face: 320² − π·158.5² ≈ 23 500 pixels.
    EXPECT_GT(keyed, 22000);
    EXPECT_LT(keyed, 25000);
    for (QPoint corner : {QPoint(319, 0), QPoint(0, 319), QPoint(319, 319)})
        EXPECT_EQ(face.pixel(corner), key);
    // White hands are drawn from the centre pixel (160, 160): the dial under
    // them is opaque and dark.
    for (QPoint dial : {QPoint(160, 160), QPoint(160, 100), QPoint(215, 160), QPoint(120, 200)}) {
        EXPECT_EQ(qAlpha(face.pixel(dial)), 255) << dial.x() << ", " << dial.y();
        EXPECT_LT(brightness(face.pixel(dial)), 80) << dial.x() << ", " << dial.y();
    }
}

TEST_F(BuiltInResources, LicencePageNamesOurLicenceAndEveryShippedComponent)
{
    QFile file(QStringLiteral(":/new/prefix1/resources/license.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray page = file.readAll();
    // The licence window shows the page up to its first zero byte.
    EXPECT_EQ(page.indexOf('\0'), -1);
    EXPECT_FALSE(page.contains("@LICENSE_TEXTS@"));
    for (const char *text : {"MIT licence", "the VELAPlay developers", "Qt 5", "FFmpeg",
                             "Terminus Font", "SIL OPEN FONT LICENSE Version 1.1",
                             "GNU LESSER GENERAL PUBLIC LICENSE", "Version 2.1, February 1999",
                             "Version 3, 29 June 2007", "GNU GENERAL PUBLIC LICENSE"})
        EXPECT_TRUE(page.contains(text)) << text;
}
