// The host of a headless run: errors go to stderr, the window is imaginary.
#pragma once

#include "runtime/PanelHost.h"

#include <cstdio>

// Calls that would change a real window only leave their last value or a count in the public
// fields, where the owner of the host can read them.
class HeadlessHost : public vela::PanelHost {
public:
    void reportError(const QString &title, const QString &text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        ++errorCount;
    }
    void setWindowTitle(const QString &title) override { windowTitle = title; }
    // A fixed size keeps the layout independent of the machine's screen.
    QSize availableArea() const override { return QSize(1920, 1040); }
    void showWindow(const QRect &geometry) override { windowGeometry = geometry; }
    void createView(const QImage *, const QPoint &, const QSize &size) override { viewSize = size; }
    // The scale factor is dropped; only the size is kept.
    void resizeView(const QSize &size, double) override { viewSize = size; }
    void requestViewUpdate() override { ++updateRequests; }

    QString windowTitle = QStringLiteral("VELAPlay");
    QRect windowGeometry;
    QSize viewSize;
    int errorCount = 0;
    int updateRequests = 0;
};
