// A runtime over packages built in the test: a host that records what the
// runtime asks of it, members for settings, preload lists and pictures.
#pragma once

#include "package/BlockCodec.h"
#include "runtime/ProjectClass.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace vela;

// Resources in a static library are registered by hand, outside any namespace.
inline void initResources()
{
    Q_INIT_RESOURCE(vela);
}


struct RecordingHost : PanelHost {
    QStringList errors;
    QString title = QStringLiteral("VELAPlay");
    QRect geometry;
    bool shown = false;
    QSize viewSize;
    double viewZoom = 1.0;
    int updates = 0;

    void reportError(const QString &t, const QString &text) override { errors << t + ": " + text; }
    void setWindowTitle(const QString &t) override { title = t; }
    QSize availableArea() const override { return QSize(1920, 1040); }
    void showWindow(const QRect &g) override { geometry = g, shown = true; }
    void createView(const QImage *, const QPoint &, const QSize &size) override { viewSize = size; }
    void resizeView(const QSize &size, double zoom) override { viewSize = size, viewZoom = zoom; }
    void requestViewUpdate() override { ++updates; }
};

inline QByteArray settingsMember(uint32_t model = 6, uint32_t panelFlags = 0x80, int size = 5120)
{
    std::vector<char> bytes(size_t(std::max(size, 5120)), '\0');
    char *s = bytes.data();
    qToLittleEndian<uint32_t>(160, s + 4);       // a small panel keeps the tests fast
    qToLittleEndian<uint32_t>(120, s + 8);
    qToLittleEndian<uint32_t>(model, s + 12);
    qToLittleEndian<uint32_t>(panelFlags, s + 20);
    qToLittleEndian<uint32_t>(7, s + 56);
    qToLittleEndian<uint32_t>(9, s + 60);
    qToLittleEndian<uint32_t>(1, s + 64);
    qstrcpy(s + 144, "Test hall");
    return QByteArray(bytes.data(), size);
}

inline QByteArray preloadMember(const QList<QByteArray> &fonts, const QList<QByteArray> &pictures)
{
    QByteArray bytes(12, '\0');
    qToLittleEndian<uint32_t>(uint32_t(fonts.size()), bytes.data());
    qToLittleEndian<uint32_t>(uint32_t(pictures.size()), bytes.data() + 4);
    for (const QByteArray &name : fonts + pictures)
        bytes += name + '\0';
    return bytes;
}

inline QByteArray pngMember(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(0xFF336699);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        initResources();
        ASSERT_TRUE(dir.isValid());
    }

    // Writes a package of these members and constructs a runtime over it.
    std::unique_ptr<ProjectClass> make(const QList<ArchiveMember> &members)
    {
        QString error;
        const QByteArray archive = writeArchive({}, members, &error);
        EXPECT_FALSE(archive.isNull()) << error.toStdString();
        return makeFromBlock(BlockCodec::packBlock(archive));
    }

    std::unique_ptr<ProjectClass> makeFromBlock(const QByteArray &block)
    {
        const QString path = dir.filePath("package.dat");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(block);
        file.close();
        return std::make_unique<ProjectClass>(&host, &devicePicture, &clock,
                                              ProjectClass::Drive::Lockstep, path);
    }

    QTemporaryDir dir;
    RecordingHost host;
    QImage devicePicture{715, 1042, QImage::Format_ARGB32};
    ManualClock clock{1765711800};   // 2025-12-14 11:30:00 UTC, a Sunday
};

