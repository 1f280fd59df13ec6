// The golden-picture comparison of the graphics tests: a frame against a PNG
// in tests/graphics/golden, as the view shows it (RGB, top byte ignored). On
// a mismatch the actual image is written next to the test program as
// <name>.actual.png; VELA_REBASELINE=1 rewrites the golden file instead of
// comparing (see docs/canvas.md).
#pragma once

#include "graphics/PanelCanvas.h"

#include <QImage>
#include <QString>
#include <cstdio>
#include <gtest/gtest.h>

namespace vela {

inline void expectMatchesGolden(const PanelCanvas &canvas, const char *name)
{
    const QImage actual(reinterpret_cast<const uchar *>(canvas.frameBuffer()), int(canvas.width),
                        int(canvas.height), int(canvas.width) * 4, QImage::Format_RGB32);
    const QString golden = QString(VELA_GOLDEN_DIR "/%1.png").arg(name);
    if (qgetenv("VELA_REBASELINE") == "1") {
        ASSERT_TRUE(actual.save(golden, "PNG")) << golden.toStdString();
        std::printf("rewrote %s\n", qPrintable(golden));
        return;
    }
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "no golden image " << golden.toStdString()
                                    << " (VELA_REBASELINE=1 writes it)";
    ASSERT_EQ(expected.size(), actual.size()) << name;
    int mismatches = 0;
    QString first;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if ((actual.pixel(x, y) ^ expected.pixel(x, y)) & 0xFFFFFF) {
                if (mismatches++ == 0)
                    first = QString("first at %1,%2: %3, golden %4").arg(x).arg(y)
                                .arg(actual.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'))
                                .arg(expected.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'));
            }
    if (mismatches > 0) {
        const QString written = QString(VELA_ACTUAL_DIR "/%1.actual.png").arg(name);
        actual.save(written, "PNG");
        ADD_FAILURE() << name << ": " << mismatches << " pixels differ, " << first.toStdString()
                      << "; actual image: " << written.toStdString();
    }
}

} // namespace vela
