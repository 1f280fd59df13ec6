#include "LayerAtlas.h"

#include "graphics/DialogPreparation.h"

const QImage &drawAtlasLayer(vela::ProjectClass *project, uint32_t layer)
{
    // Every layer shows itself, whatever access level it asks for. A value
    // entry shows its work area as it is (zero): prepared without an opener
    // its display would take the formats of object 0. Dialogs of a kind
    // (time, date, editors, ...) are prepared from their own record.
    project->navigator().login(255);
    project->context().canvas.clear(0xFF000000);
    const vela::ConstLayerRecord record = *project->tables().screens().layer(layer);
    const bool valueEntry = (record.layerFlags() & vela::LayerFlag::dialog) && vela::isValueEntry(record.dialogFlags());
    project->navigator().gotoLayer(layer, valueEntry ? vela::DrawMode::enterNoDialog : vela::DrawMode::full);
    return project->frameImage();
}
