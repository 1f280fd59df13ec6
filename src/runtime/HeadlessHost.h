// A host without a window, for velarun, the tests, the benchmarks and the
// fuzz targets: it keeps what the runtime asks of it and, when asked to,
// prints errors to stderr.
#pragma once

#include "runtime/PanelHost.h"

#include <QStringList>
#include <cstdio>

namespace vela {

class HeadlessHost : public PanelHost {
public:
    explicit HeadlessHost(bool printErrors = false) : printErrors(printErrors) {}

    void reportError(const QString &title, const QString &text) override
    {
        errors << title + QStringLiteral(": ") + text;
        if (printErrors)
            std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    void setWindowTitle(const QString &title) override { windowTitle = title; }
    QSize availableArea() const override { return QSize(1920, 1040); }
    void showWindow(const QRect &geometry) override { windowGeometry = geometry, windowShown = true; }
    void createView(const QImage *, const QPoint &, const QSize &size) override { viewSize = size; }
    void resizeView(const QSize &size, double zoom) override { viewSize = size, viewZoom = zoom; }
    void requestViewUpdate(const QRegion &) override { ++updateRequests; }

    const bool printErrors;
    QStringList errors;                        // "title: text"
    QString windowTitle = QStringLiteral("VELAPlay");
    QRect windowGeometry;
    bool windowShown = false;
    QSize viewSize;
    double viewZoom = 1.0;
    int updateRequests = 0;
};

} // namespace vela
