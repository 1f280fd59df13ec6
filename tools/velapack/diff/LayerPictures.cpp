/*
 * Draws the paired layers of two packages and measures how their pixels differ. compareLayers
 * starts one panel for each package at the same clock, draws both layers of a pair and drops equal
 * frames early with sameFrames; the others go as ARGB32 copies to compareFrames, which fills in
 * the difference picture, the box and the count. The panels live as long as the call, and the kept
 * pictures are copies that outlast them.
 */
#include "LayerPictures.h"

#include "LayerAtlas.h"
#include "data/HostClock.h"
#include "runtime/HeadlessHost.h"

#include <QPainter>
#include <cstring>

// The built-in resources (the system font, the dialogs' pictures) live in a
// static library; its initialiser has to be named outside any namespace.
static void initialiseResources()
{
    Q_INIT_RESOURCE(vela);
}

namespace velapack {

namespace {

constexpr QRgb highlight = 0xFFFF00FF;   // a changed pixel
constexpr QRgb boxColour = 0xFFFFFF00;   // the frame around the changed pixels
constexpr int dimming = 3;               // the new picture's channels are divided by this

// A package started headless, as velarun starts it, ready to draw layers.
class StartedPanel {
public:
    StartedPanel(const QByteArray &package, int64_t clockSeconds)
        : clock(clockSeconds), project(&host, &clock, QSize(), package)
    {
        // A package that is not ready is never started; running() then tells the caller, since a
        // constructor has no result to return.
        if (project.isReady())
            project.start();
    }
    ~StartedPanel()
    {
        if (project.running())
            project.shutdown();
    }
    bool running() const { return project.running(); }

    // The project gets pointers to the host and the clock, so these two must be declared before
    // it: they are then built first and destroyed last.
    vela::HeadlessHost host;
    vela::ManualClock clock;
    vela::ProjectClass project;
};

} // namespace

bool sameFrames(const QImage &a, const QImage &b)
{
    // Expects 32-bit pixels, as the row length is counted in QRgb. Two null images have equal size
    // and format and no rows, and so count as the same.
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * sizeof(QRgb)) != 0)
            return false;
    return true;
}

void compareFrames(LayerPicture *picture)
{
    const QImage &a = picture->oldImage, &b = picture->newImage;
    // Covers both pictures, so pixels that one of them lacks are compared too. A null image has
    // size 0 x 0 and adds nothing.
    const QSize size = a.size().expandedTo(b.size());
    QImage difference(size, QImage::Format_ARGB32);
    difference.fill(0xFF000000);
    // The box starts inside out, so the first changed pixel sets all four edges; right stays -1
    // when no pixel changed.
    int left = size.width(), top = size.height(), right = -1, bottom = -1;
    picture->changedPixels = 0;
    for (int y = 0; y < size.height(); ++y) {
        const bool inA = y < a.height(), inB = y < b.height();
        const auto *rowA = inA ? reinterpret_cast<const QRgb *>(a.constScanLine(y)) : nullptr;
        const auto *rowB = inB ? reinterpret_cast<const QRgb *>(b.constScanLine(y)) : nullptr;
        auto *out = reinterpret_cast<QRgb *>(difference.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const bool hasA = inA && x < a.width(), hasB = inB && x < b.width();
            const QRgb pixelB = hasB ? rowB[x] : 0xFF000000;
            // Alpha is masked out, so two pixels with the same colour and different alpha are
            // equal here. Both images must be ARGB32 or null, because their rows are read as QRgb.
            if (hasA && hasB && (rowA[x] | 0xFF000000) == (pixelB | 0xFF000000)) {
                // Unchanged parts stay recognisable but dark, so the highlight stands out: a
                // channel of 200 becomes 66.
                out[x] = qRgb(qRed(pixelB) / dimming, qGreen(pixelB) / dimming, qBlue(pixelB) / dimming);
                continue;
            }
            // Also reached where one picture has no pixel: 100 x 50 against 100 x 60 gives 1000
            // changed pixels for the ten extra rows.
            out[x] = highlight;
            ++picture->changedPixels;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    picture->box = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    if (!picture->box.isEmpty()) {
        QPainter painter(&difference);
        painter.setPen(QColor::fromRgba(boxColour));
        // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle. For
        // changed columns 9 to 14 the frame lies on columns 8 and 15, so it covers no changed
        // pixel; at the picture's edge it is clipped.
        painter.drawRect(picture->box.adjusted(-1, -1, 0, 0));
    }
    picture->difference = difference;
}

bool compareLayers(const QByteArray &oldPackage, const QByteArray &newPackage, int64_t clockSeconds,
                   const QList<RecordPair> &layers, LayerChoice choice, QList<LayerPicture> *pictures,
                   QString *error)
{
    // Has to come before the panels start, as they may need the built-in resources.
    initialiseResources();
    StartedPanel before(oldPackage, clockSeconds), after(newPackage, clockSeconds);
    // When neither panel runs, the message names the old package.
    if (!before.running() || !after.running()) {
        *error = QStringLiteral("the %1 package's panel did not start").arg(before.running() ? "new" : "old");
        return false;
    }
    const uint32_t oldCount = before.project.tables().screens().layerCount();
    const uint32_t newCount = after.project.tables().screens().layerCount();
    // Each panel draws into its own frame: a pair is compared in place, and
    // copied only when it is kept.
    const QImage none;
    for (const RecordPair &pair : layers) {
        // An index of -1 or one beyond the panel's own layer count gives the null image instead of
        // a drawing.
        const bool hasOld = pair.oldIndex >= 0 && uint32_t(pair.oldIndex) < oldCount;
        const bool hasNew = pair.newIndex >= 0 && uint32_t(pair.newIndex) < newCount;
        const QImage &oldFrame = hasOld ? drawAtlasLayer(&before.project, uint32_t(pair.oldIndex)) : none;
        const QImage &newFrame = hasNew ? drawAtlasLayer(&after.project, uint32_t(pair.newIndex)) : none;
        const bool same = sameFrames(oldFrame, newFrame);
        if (same && choice == LayerChoice::Changed)
            continue;
        LayerPicture picture;
        picture.oldLayer = pair.oldIndex;
        picture.newLayer = pair.newIndex;
        // compareFrames needs this format; a null image stays null.
        picture.oldImage = oldFrame.convertToFormat(QImage::Format_ARGB32);
        picture.newImage = newFrame.convertToFormat(QImage::Format_ARGB32);
        compareFrames(&picture);
        // Checked again because sameFrames is stricter: frames that differ in alpha or format
        // alone get this far with no changed pixel.
        if (picture.changedPixels > 0 || choice == LayerChoice::All)
            pictures->append(picture);
    }
    return true;
}

} // namespace velapack
