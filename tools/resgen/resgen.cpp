// resgen: draws the built-in pictures and assembles the licence page.
//
//   resgen OUTDIR PAGE [LICENSE_TEXT...]
//   resgen --demo OUTDIR
//   resgen --icons OUTDIR
//
// The first form writes into OUTDIR: the device pictures (velaframe.png and
// the device-*.png of src/app/DeviceFrames.h), clock.png, VELAPlay.png,
// about.png, qtlogo.png, makerlogo.png, screw.png, bug.png and license.html
// (PAGE with the licence texts added); see docs/resources.md. The second
// writes the pictures of the demo project (docs/demo.md), the third the
// program's desktop icons in the icon theme's layout (SIZExSIZE/apps/
// velaplay.png), which the build installs. The
// build runs all three.
#include "DeviceFrames.h"
#include "Pictures.h"
#include "package/PanelSettings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <cstring>

namespace {

bool writePicture(const QDir &dir, const char *name, const QImage &picture)
{
    const QString path = dir.filePath(QLatin1String(name));
    if (picture.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(path));
    return false;
}

bool writeFile(const QDir &dir, const char *name, const QByteArray &content)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    if (!content.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(content) == content.size())
        return true;
    std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(path));
    return false;
}

// Where the model table puts the frame's display in its picture.
QRect displayOpening(const vela::DeviceFrame &frame)
{
    vela::PanelSettings settings;
    settings.setModelCode(frame.modelCode);
    settings.setPanelFlags(frame.turned ? vela::PanelFlag::swapOffsets : 0);
    const vela::DeviceModel model = vela::chooseModel(settings);
    return QRect(model.displayOffsetX, model.displayOffsetY, frame.displayWidth, frame.displayHeight);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: resgen OUTDIR PAGE [LICENSE_TEXT...] | resgen --demo OUTDIR | resgen --icons OUTDIR\n");
        return 2;
    }
    const bool demo = std::strcmp(argv[1], "--demo") == 0;
    const bool icons = std::strcmp(argv[1], "--icons") == 0;
    const QDir dir(QString::fromLocal8Bit(argv[demo || icons ? 2 : 1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "resgen: cannot create %s\n", qPrintable(dir.path()));
        return 1;
    }
    if (demo) {
        bool ok = true;
        for (const resgen::NamedPicture &entry : resgen::demoPictures())
            ok = writePicture(dir, entry.name, entry.picture) && ok;
        return ok ? 0 : 1;
    }
    if (icons) {
        bool ok = true;
        for (const int size : resgen::iconSizes) {
            const QByteArray folder = QByteArray::number(size) + 'x' + QByteArray::number(size) + "/apps";
            ok = dir.mkpath(QString::fromLatin1(folder))
                 && writePicture(dir, (folder + "/velaplay.png").constData(), resgen::programIcon(size)) && ok;
        }
        return ok ? 0 : 1;
    }
    QStringList texts;
    for (int i = 3; i < argc; ++i)
        texts << QString::fromLocal8Bit(argv[i]);

    bool ok = true;
    for (const vela::DeviceFrame &frame : vela::deviceFrames)
        ok = writePicture(dir, frame.fileName, resgen::devicePicture(displayOpening(frame))) && ok;
    ok = writePicture(dir, "clock.png", resgen::clockFace()) && ok;
    ok = writePicture(dir, "VELAPlay.png", resgen::programIcon()) && ok;
    ok = writePicture(dir, "about.png", resgen::aboutIcon()) && ok;
    ok = writePicture(dir, "qtlogo.png", resgen::builtWithQt()) && ok;
    ok = writePicture(dir, "makerlogo.png", resgen::makerLogo()) && ok;
    ok = writePicture(dir, "screw.png", resgen::screwHead()) && ok;
    ok = writePicture(dir, "bug.png", resgen::bugPicture()) && ok;
    ok = writeFile(dir, "license.html",
                   resgen::licensePage(QString::fromLocal8Bit(argv[2]), texts)) && ok;
    return ok ? 0 : 1;
}
