/*
 * Turns one DiffResult into text lines, a JSON document or a folder with an HTML page and PNG
 * pictures. The three forms word a record change through lineOf, so its text agrees between them,
 * and they list record changes before layers. In the HTML report the picture files, the section
 * ids and the links from the list are derived from fileStem, which ties them together. The result
 * is read and not altered, and the report functions can be called in any order.
 */
#include "DiffReport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace velapack {

namespace {

// The layer a picture stands for: its new index, or the old one for a
// removed layer.
QString layerName(const LayerPicture &picture)
{
    return picture.newLayer >= 0 ? QStringLiteral("layers[%1]").arg(picture.newLayer)
                                 : QStringLiteral("removed layers[%1]").arg(picture.oldLayer);
}

QString fileStem(const LayerPicture &picture)
{
    // The number is padded to three digits so that names sort in layer order: layer 7 gives
    // layer007, and a removed layer 7 gives removed-layer007. The prefix keeps the two apart,
    // since an old and a new index can be the same number.
    return picture.newLayer >= 0 ? QStringLiteral("layer%1").arg(picture.newLayer, 3, 10, QLatin1Char('0'))
                                 : QStringLiteral("removed-layer%1").arg(picture.oldLayer, 3, 10, QLatin1Char('0'));
}

QString anchorOf(const LayerPicture &picture)
{
    // Serves both as a section's id and as the target of the links to it, so the two have to come
    // from here.
    return QStringLiteral("pictures-") + fileStem(picture);
}

QString boxText(const QRect &box)
{
    // QRect's right() and bottom() are the last pixels inside the box, so a box 8 pixels wide from
    // x = 3 prints 10 as its right edge.
    return QStringLiteral("(%1, %2)-(%3, %4)").arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom());
}

QString drawingLine(const LayerPicture &picture)
{
    // Needed for the section headings, which also cover layers kept without a changed pixel; the
    // lists leave such layers out.
    if (picture.changedPixels == 0)
        return layerName(picture) + QStringLiteral(" drawing: same");
    return QStringLiteral("%1 drawing: %2 pixels changed in %3")
        .arg(layerName(picture))
        .arg(picture.changedPixels)
        .arg(boxText(picture.box));
}

// The picture section that a change links to: its layer's, or none.
const LayerPicture *pictureOf(const DiffResult &result, int layer)
{
    // A change without a layer carries -1, and so does the newLayer of a removed layer. Without
    // the test for layer >= 0 such a change would link to the first removed layer.
    for (const LayerPicture &picture : result.layers)
        if (layer >= 0 && picture.newLayer == layer)
            return &picture;
    return nullptr;
}

QString listItem(const QString &line, const LayerPicture *picture)
{
    // The line can hold texts and names taken from the packages, so markup characters in it are
    // escaped before it enters the page.
    const QString text = line.toHtmlEscaped();
    if (!picture)
        return QStringLiteral("<li>%1</li>\n").arg(text);
    // Both values go into one arg call, which replaces in a single pass: a "%1" inside the text
    // stays as it is.
    return QStringLiteral("<li><a href=\"#%1\">%2</a></li>\n").arg(anchorOf(*picture), text);
}

QString figure(const QString &file, const QString &caption)
{
    // Inserts both values unescaped, so callers pass plain names; here they are a file stem with a
    // suffix and a fixed word.
    return QStringLiteral("<figure><img src=\"%1\" alt=\"%2\"><figcaption>%2</figcaption></figure>\n").arg(file, caption);
}

// The pictures stay side by side however narrow the window is, and pixelated scaling keeps single
// pixels sharp when the page is zoomed.
const char pageStyle[] =
    "body { font: 14px sans-serif; margin: 16px; background: #f4f4f4; color: #222; }\n"
    "ul { font: 13px monospace; padding-left: 20px; }\n"
    "section { margin-top: 24px; }\n"
    ".pictures { display: flex; flex-wrap: nowrap; gap: 16px; align-items: flex-start; }\n"
    "figure { margin: 0; }\n"
    "img { display: block; image-rendering: pixelated; }\n"
    "figcaption { font-size: 12px; margin-top: 4px; }\n";

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile replaces the target at commit, so a write that fails leaves an earlier file of
    // that name untouched.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = QStringLiteral("%1: cannot write the file").arg(path);
    return false;
}

bool writePicture(const QImage &image, const QString &path, QString *error)
{
    // A null image counts as success and leaves no file: a new layer has no old picture and a
    // removed layer no new one.
    if (image.isNull() || image.save(path, "PNG"))
        return true;
    *error = QStringLiteral("%1: cannot write the picture").arg(path);
    return false;
}

} // namespace

bool DiffResult::same() const
{
    // The list of record changes is not consulted: a member the player does not read can be listed
    // as changed while the result is still the same.
    for (const LayerPicture &picture : layers)
        if (picture.changedPixels > 0)
            return false;
    return !records.playerReadsChange;
}

QStringList textReport(const DiffResult &result)
{
    QStringList lines;
    for (const Change &change : result.records.changes)
        lines << lineOf(change);
    for (const LayerPicture &picture : result.layers)
        if (picture.changedPixels > 0)
            lines << drawingLine(picture);
    return lines;
}

QByteArray jsonReport(const DiffResult &result)
{
    QJsonArray changes;
    for (const Change &change : result.records.changes) {
        // An empty note stands for a value changed in place and is written as "changed", so that
        // tools find a word under this key in every change.
        QJsonObject object{{QStringLiteral("path"), change.path},
                           {QStringLiteral("change"), change.note.isEmpty() ? QStringLiteral("changed") : change.note},
                           {QStringLiteral("line"), lineOf(change)}};
        // Empty values, an empty remark and a layer of -1 are left out, so a reader of the JSON
        // has to treat these keys as optional.
        if (!change.oldValue.isEmpty())
            object.insert(QStringLiteral("old"), change.oldValue);
        if (!change.newValue.isEmpty())
            object.insert(QStringLiteral("new"), change.newValue);
        if (!change.remark.isEmpty())
            object.insert(QStringLiteral("remark"), change.remark);
        if (change.layer >= 0)
            object.insert(QStringLiteral("layer"), change.layer);
        changes.append(object);
    }
    QJsonArray layers;
    for (const LayerPicture &picture : result.layers) {
        QJsonObject object{{QStringLiteral("oldLayer"), picture.oldLayer},
                           {QStringLiteral("newLayer"), picture.newLayer},
                           {QStringLiteral("changedPixels"), picture.changedPixels}};
        // The size counts pixels: a box from x = 3 to x = 10 has width 8. Without a changed pixel
        // the key is missing.
        if (!picture.box.isEmpty())
            object.insert(QStringLiteral("box"), QJsonObject{{QStringLiteral("x"), picture.box.x()},
                                                             {QStringLiteral("y"), picture.box.y()},
                                                             {QStringLiteral("width"), picture.box.width()},
                                                             {QStringLiteral("height"), picture.box.height()}});
        layers.append(object);
    }
    const QJsonObject report{{QStringLiteral("same"), result.same()},
                             {QStringLiteral("changes"), changes},
                             {QStringLiteral("layers"), layers}};
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

QStringList htmlReportFiles(const DiffResult &result)
{
    // These names must match the suffixes in writeHtmlReport. Layer 7 gives layer007-old.png,
    // layer007-new.png and layer007-difference.png.
    QStringList files = {QStringLiteral("index.html")};
    for (const LayerPicture &picture : result.layers)
        for (const char *side : {"old", "new", "difference"})
            files << QStringLiteral("%1-%2.png").arg(fileStem(picture), QLatin1String(side));
    return files;
}

bool writeHtmlReport(const DiffResult &result, const QString &oldName, const QString &newName, const QString &directory,
                     QString *error)
{
    const QDir dir(directory);
    // mkpath also succeeds when the folder exists already, so a report can be written over an
    // earlier one.
    if (!QDir().mkpath(directory)) {
        *error = QStringLiteral("%1: cannot make the folder").arg(directory);
        return false;
    }
    const QString title = QStringLiteral("%1 -> %2").arg(oldName, newName).toHtmlEscaped();
    QString page = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>%1</title>\n"
                                  "<style>\n%2</style></head>\n<body>\n<h1>%1</h1>\n")
                       .arg(title, QLatin1String(pageStyle));
    page += result.same() ? QStringLiteral("<p>The player behaves the same.</p>\n") : QString();
    page += QStringLiteral("<ul>\n");
    for (const Change &change : result.records.changes)
        page += listItem(lineOf(change), pictureOf(result, change.layer));
    // The picture is passed directly rather than looked up with pictureOf, so a removed layer's
    // line gets its link too.
    for (const LayerPicture &picture : result.layers)
        if (picture.changedPixels > 0)
            page += listItem(drawingLine(picture), &picture);
    page += QStringLiteral("</ul>\n");
    for (const LayerPicture &picture : result.layers) {
        const QString stem = fileStem(picture);
        page += QStringLiteral("<section id=\"%1\">\n<h2>%2</h2>\n<div class=\"pictures\">\n")
                    .arg(anchorOf(picture), drawingLine(picture).toHtmlEscaped());
        page += figure(stem + QStringLiteral("-old.png"), QStringLiteral("old"));
        page += figure(stem + QStringLiteral("-new.png"), QStringLiteral("new"));
        page += figure(stem + QStringLiteral("-difference.png"), QStringLiteral("difference"));
        page += QStringLiteral("</div>\n</section>\n");
        // Stops at the first picture that cannot be written, with its path in the error; the page
        // is then not written either.
        if (!writePicture(picture.oldImage, dir.filePath(stem + QStringLiteral("-old.png")), error)
            || !writePicture(picture.newImage, dir.filePath(stem + QStringLiteral("-new.png")), error)
            || !writePicture(picture.difference, dir.filePath(stem + QStringLiteral("-difference.png")), error))
            return false;
    }
    page += QStringLiteral("</body></html>\n");
    return writeFile(dir.filePath(QStringLiteral("index.html")), page.toUtf8(), error);
}

} // namespace velapack
