// The fonts and pictures the start-up loads: the system font and the font and
// picture slots that the preload list fills, slot i from its i-th name. From
// then on only the renderer reads them.
#pragma once

#include "graphics/PanelFont.h"
#include "graphics/PanelPicture.h"

#include <memory>
#include <vector>

namespace vela {

struct PreloadedGraphics {
    PanelFont systemFont;
    std::vector<PanelFont> fontTable = std::vector<PanelFont>(fontSlotCount);
    std::unique_ptr<PictureTable> pictureTable = std::make_unique<PictureTable>();
};

} // namespace vela
