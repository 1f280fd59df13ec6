/*
 * Loads pictures by name and puts them on the canvas. Resources and archive members both pass
 * through decodeInto, which limits the size and leaves a plain word array in the record. Drawing
 * takes that array from a preloaded slot or decodes it on the spot, and skips a picture that does
 * not fit. Failures are silent: the record stays empty, and the drawing functions test for null
 * pixels.
 */
#include "graphics/PanelPicture.h"

#include "graphics/PanelCanvas.h"
#include "package/ProjectArchive.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstring>

namespace vela {
namespace {

bool sizeAllowed(const QSize &size)
{
    // Both sides must be positive before the casts to unsigned. The total is a separate limit:
    // 8192 x 2048 just passes with 16777216 pixels, while 8192 x 8192 is refused although each
    // side is allowed.
    return size.width() > 0 && size.height() > 0 && uint32_t(size.width()) <= maxPictureSide
        && uint32_t(size.height()) <= maxPictureSide
        && uint64_t(size.width()) * uint64_t(size.height()) <= maxPicturePixels;
}

// Decodes from the reader's device; checks the size the header states before
// the decoder allocates the image, and the decoded size again after.
void decodeInto(QImageReader *reader, PanelPicture *picture)
{
    const QSize stated = reader->size();
    // An invalid size means the reader could not tell it before decoding; the check after read()
    // then decides alone.
    if (stated.isValid() && !sizeAllowed(stated))
        return;
    QImage image = reader->read();
    if (image.isNull() || !sizeAllowed(image.size()))
        return;
    image = image.convertToFormat(QImage::Format_ARGB32);
    const uint32_t width = uint32_t(image.width());
    const uint32_t height = uint32_t(image.height());
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[size_t(width) * height]);
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(pixels.get() + size_t(row) * width, image.constScanLine(int(row)), size_t(width) * 4);
    // The record is first touched here, so each early return above leaves it as empty as
    // loadPicture made it.
    picture->width = width;
    picture->height = height;
    picture->pixels = std::move(pixels);
}

void drawIfFits(PanelCanvas &canvas, const PanelPicture &picture, int x, int y, uint32_t flags)
{
    if (pictureFits(canvas, picture, x, y))
        canvas.blit(x, y, int(picture.width), int(picture.height), picture.pixels.get(), flags);
}

} // namespace

void loadPicture(const ProjectArchive &archive, const QString &name, PanelPicture *picture)
{
    freePicture(picture);
    if (name.isEmpty())
        return;
    if (name.startsWith(QLatin1Char(':'))) {
        QImageReader reader(name);
        decodeInto(&reader, picture);
        return;
    }
    const MemberView member = archive.findMember(name);
    if (member.size == 0)
        return;
    // Read in place: the member table keeps the bytes for the runtime's life.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(member.data), int(member.size));
    // The buffer refers to `bytes` and the reader to the buffer, so both are declared before the
    // reader and outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    decodeInto(&reader, picture);
}

void freePicture(PanelPicture *picture)
{
    picture->pixels.reset();
    picture->width = 0;
    picture->height = 0;
}

QString onDemandPictureName(uint32_t reference)
{
    if (reference >> 16 != onDemandMarker)
        return {};
    QString name = QStringLiteral("pic");
    // Groups above 9 do not become hex letters: 0x4649012A gives "pic012:.qvp", since '0' + 10 is
    // ':'.
    for (int shift = 12; shift >= 0; shift -= 4)
        name += QLatin1Char(char('0' + ((reference >> shift) & 0xF)));
    return name + QStringLiteral(".qvp");
}

QString backgroundName(uint32_t number)
{
    return QString::asprintf("back%02u.tbg", number);
}

void loadBackground(const ProjectArchive &archive, uint32_t number, uint32_t count, PanelPicture *picture)
{
    // The old background goes even when the number is out of range, so number 0 leaves the panel
    // without one.
    freePicture(picture);
    if (number >= 1 && number <= count)
        loadPicture(archive, backgroundName(number), picture);
}

bool pictureFits(const PanelCanvas &canvas, const PanelPicture &picture, int x, int y)
{
    // Negative positions do not fit either: no picture is ever drawn in part.
    return picture.pixels != nullptr && x >= 0 && y >= 0
        && int64_t(x) + picture.width <= canvas.width && int64_t(y) + picture.height <= canvas.height;
}

void drawPictureObject(PanelCanvas &canvas, const PictureTable &pictures, const ProjectArchive &archive,
                       int x, int y, uint32_t reference, uint32_t flags)
{
    if (flags & pictureBySlot) {
        // The on-demand slot passes this test too, but it holds no pixels, so drawIfFits draws
        // nothing for it.
        if (reference < pictureSlotCount)
            drawIfFits(canvas, pictures[reference], x, y, flags);
        return;
    }
    const QString name = onDemandPictureName(reference);
    if (name.isEmpty())
        return;
    // The local record frees its pixels on return, so each draw of such an object searches the
    // archive and decodes again.
    PanelPicture picture;
    loadPicture(archive, name, &picture);
    drawIfFits(canvas, picture, x, y, flags);
}

bool copyBackground(PanelCanvas &canvas, const PanelPicture &background)
{
    // The sizes must match exactly because one memcpy moves the whole frame: a smaller picture
    // would be read past its end, and another width would shift the rows.
    if (background.pixels == nullptr || background.width != canvas.width || background.height != canvas.height)
        return false;
    std::memcpy(canvas.frameBuffer(), background.pixels.get(), size_t(canvas.width) * canvas.height * 4);
    return true;
}

} // namespace vela
