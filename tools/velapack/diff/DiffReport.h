// The report of `velapack diff`: text lines for a review, JSON for tools,
// and a page with the layers' pictures.
#pragma once

#include "LayerPictures.h"
#include "PackageDiff.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace velapack {

struct DiffResult {
    PackageDiff records;
    QList<LayerPicture> layers;   // the layers drawn (changed, or all)

    // True when the player would behave the same: no member it reads and no
    // drawing of a layer differs.
    bool same() const;
};

// The text report: one change per line, members and records first, then the
// layers whose drawing changed.
QStringList textReport(const DiffResult &result);

// The same as a JSON document: {"same", "changes": [...], "layers": [...]}.
QByteArray jsonReport(const DiffResult &result);

// Writes DIR/index.html, a page without scripts or outside references, and
// beside it the three pictures of each layer drawn (layerNNN-old.png,
// layerNNN-new.png, layerNNN-difference.png). False, with `error`, when a
// file cannot be written.
bool writeHtmlReport(const DiffResult &result, const QString &oldName, const QString &newName, const QString &directory,
                     QString *error);

// The files writeHtmlReport writes into DIR, by name.
QStringList htmlReportFiles(const DiffResult &result);

} // namespace velapack
