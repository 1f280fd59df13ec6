// The page of `velapack diff --html` in a real browser (Debian's chromium,
// headless): its screenshot shows the old, the new and the difference picture
// of the changed layer, side by side in that order.
#include "DemoPairs.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>

using namespace velapack;

namespace {

// Channels may differ by this much between the PNG and the screenshot
// (the browser's decoding and compositing) [levels of 255].
constexpr int tolerance = 2;

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

bool shownAt(const QImage &shot, const QImage &picture, int x0, int y0, int step)
{
    for (int y = 0; y < picture.height(); y += step)
        for (int x = 0; x < picture.width(); x += step)
            if (!near(shot.pixel(x0 + x, y0 + y), picture.pixel(x, y)))
                return false;
    return true;
}

// Where `picture` appears pixel for pixel in `shot`.
std::optional<QPoint> find(const QImage &shot, const QImage &picture)
{
    for (int y = 0; y + picture.height() <= shot.height(); ++y)
        for (int x = 0; x + picture.width() <= shot.width(); ++x)
            if (shownAt(shot, picture, x, y, 37) && shownAt(shot, picture, x, y, 1))
                return QPoint(x, y);
    return std::nullopt;
}

TEST(DiffPage, ChromiumShowsTheThreePicturesOfTheChangedLayer)
{
    const QJsonObject demo = demoProject();
    QJsonObject edited = demo;
    QJsonArray layers = demo.value(QLatin1String("layers")).toArray();
    QJsonObject home = layers[0].toObject();
    QJsonArray objects = home.value(QLatin1String("objects")).toArray();
    QJsonObject line = objects[1].toObject();
    line[QStringLiteral("colour")] = QStringLiteral("0xFFFF0000");
    objects[1] = line;
    home[QStringLiteral("objects")] = objects;
    layers[0] = home;
    edited[QStringLiteral("layers")] = layers;

    DiffResult result;
    QString error;
    ASSERT_TRUE(diffPackages(buildProject(demo), buildProject(edited), LayerChoice::Changed, &result, &error))
        << error.toStdString();
    ASSERT_EQ(result.layers.size(), 1);
    QTemporaryDir page, profile;
    ASSERT_TRUE(writeHtmlReport(result, QStringLiteral("old.dat"), QStringLiteral("new.dat"), page.path(), &error))
        << error.toStdString();

    const QString shotPath = page.filePath(QStringLiteral("screenshot.png"));
    QProcess chromium;
    chromium.start(QStringLiteral("chromium"),
                   {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                    QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
                    QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                    QStringLiteral("--disable-sync"), QStringLiteral("--user-data-dir=") + profile.path(),
                    QStringLiteral("--force-device-scale-factor=1"), QStringLiteral("--hide-scrollbars"),
                    QStringLiteral("--window-size=1600,1300"), QStringLiteral("--screenshot=") + shotPath,
                    QUrl::fromLocalFile(page.filePath(QStringLiteral("index.html"))).toString()});
    // A bound for a browser that hangs, not a wait for anything to happen.
    ASSERT_TRUE(chromium.waitForFinished(120000)) << "chromium did not end";
    ASSERT_EQ(chromium.exitCode(), 0) << chromium.readAllStandardError().toStdString();
    const QImage shot = QImage(shotPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull()) << "no screenshot";

    const LayerPicture &layer = result.layers.first();
    const std::optional<QPoint> old = find(shot, layer.oldImage.convertToFormat(QImage::Format_RGB32));
    const std::optional<QPoint> neu = find(shot, layer.newImage.convertToFormat(QImage::Format_RGB32));
    const std::optional<QPoint> difference = find(shot, layer.difference.convertToFormat(QImage::Format_RGB32));
    ASSERT_TRUE(old && neu && difference) << "old " << bool(old) << ", new " << bool(neu) << ", difference "
                                          << bool(difference);
    EXPECT_EQ(old->y(), neu->y());
    EXPECT_EQ(old->y(), difference->y());
    EXPECT_LT(old->x() + layer.oldImage.width(), neu->x());
    EXPECT_LT(neu->x() + layer.newImage.width(), difference->x());
    // The highlight of the changed line shows in the difference picture.
    const QPoint changed = *difference + layer.box.center();
    EXPECT_EQ(shot.pixel(changed) & 0xFFFFFF, 0xFF00FFu);
}

} // namespace
