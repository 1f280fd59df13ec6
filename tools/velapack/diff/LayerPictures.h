// The layers of two packages drawn as `velarun --atlas` draws them (the same
// clock, every access level granted) and compared pixel by pixel.
#pragma once

#include "Alignment.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <cstdint>

namespace velapack {

enum class LayerChoice { Changed, All };

struct LayerPicture {
    int oldLayer = -1;      // -1: the layer is new
    int newLayer = -1;      // -1: the layer was removed
    QImage oldImage;        // null for a new layer
    QImage newImage;        // null for a removed one
    QImage difference;      // the new picture dimmed, the changed pixels highlighted, the box framed
    QRect box;              // the changed pixels' bounding box [panel pixels]; empty when none changed
    int changedPixels = 0;
};

// Starts both packages headless at `clockSeconds` (seconds since the epoch),
// draws every layer of each and pairs them as `layers` says; keeps the
// changed pairs, or all with LayerChoice::All. False, with one line in
// `error`, when a panel does not start.
bool compareLayers(const QByteArray &oldPackage, const QByteArray &newPackage, int64_t clockSeconds,
                   const QList<RecordPair> &layers, LayerChoice choice, QList<LayerPicture> *pictures,
                   QString *error);

// The difference picture of two frames and its box: the changed pixels (or
// those only one picture has) highlighted over the new picture dimmed.
void compareFrames(LayerPicture *picture);

} // namespace velapack
