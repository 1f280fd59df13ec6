// imgdiff: compares a screenshot with its golden picture pixel by pixel.
//
//   imgdiff ACTUAL.png GOLDEN.png DIFF.png
//
// Both pictures are compared as opaque RGB words (screenshots are opaque).
// Exit status 0 when they are equal; 1 when they differ, with one line on
// stderr saying how, and DIFF.png written: the golden picture dimmed to a
// quarter, every differing pixel in pure red; 2 usage error or a picture that
// cannot be read.
//
// VELA_IMGDIFF_TOLERANCE=COUNT,LEVEL lets up to COUNT pixels differ by up to
// LEVEL in each channel and still count as equal. Only the Qt 6 build sets
// it: Qt 6 antialiases a few edge pixels of the build-time pictures
// differently from Qt 5, which drew the goldens.
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr QRgb marker = 0xFFFF0000;

// The golden pixel at a quarter of its brightness, so the red marks stand out.
QRgb dimmed(QRgb pixel)
{
    return qRgb(qRed(pixel) / 4, qGreen(pixel) / 4, qBlue(pixel) / 4);
}

// The largest difference of one channel between two pixels.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: imgdiff ACTUAL.png GOLDEN.png DIFF.png\n");
        return 2;
    }
    const QImage actual = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    const QImage golden = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
    if (actual.isNull() || golden.isNull()) {
        std::fprintf(stderr, "imgdiff: cannot read %s\n", actual.isNull() ? argv[1] : argv[2]);
        return 2;
    }
    if (actual.size() != golden.size()) {
        std::fprintf(stderr, "imgdiff: %s is %dx%d, the golden picture %dx%d\n", argv[1], actual.width(),
                     actual.height(), golden.width(), golden.height());
        return 1;
    }
    QImage diff(golden.size(), QImage::Format_RGB32);
    long differing = 0;
    int largest = 0;   // the largest channel difference seen
    for (int y = 0; y < golden.height(); ++y) {
        const QRgb *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        const QRgb *g = reinterpret_cast<const QRgb *>(golden.constScanLine(y));
        QRgb *d = reinterpret_cast<QRgb *>(diff.scanLine(y));
        for (int x = 0; x < golden.width(); ++x) {
            const bool same = (a[x] | 0xFF000000) == (g[x] | 0xFF000000);
            differing += !same;
            largest = std::max(largest, channelDistance(a[x], g[x]));
            d[x] = same ? dimmed(g[x]) : marker;
        }
    }
    long allowedCount = 0;
    int allowedLevel = 0;
    if (const char *tolerance = std::getenv("VELA_IMGDIFF_TOLERANCE"))
        std::sscanf(tolerance, "%ld,%d", &allowedCount, &allowedLevel);
    if (differing == 0 || (differing <= allowedCount && largest <= allowedLevel))
        return 0;
    std::fprintf(stderr, "imgdiff: %s: %ld pixels differ from the golden picture (by up to %d), see %s\n", argv[1],
                 differing, largest, argv[3]);
    if (!diff.save(QString::fromLocal8Bit(argv[3]), "PNG"))
        std::fprintf(stderr, "imgdiff: cannot write %s\n", argv[3]);
    return 1;
}
