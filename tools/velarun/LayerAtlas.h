// The atlas drawing of a layer: each layer drawn in full on its own, the way
// `velarun --atlas` writes it and `velapack diff` compares it.
#pragma once

#include "runtime/ProjectClass.h"

#include <QImage>
#include <cstdint>

// Layer `layer` of a started project drawn in full on a frame cleared to
// black, every access level granted; the frame in panel pixels, which the
// next draw overwrites (copy it to keep it).
const QImage &drawAtlasLayer(vela::ProjectClass *project, uint32_t layer);
