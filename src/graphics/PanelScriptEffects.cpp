/*
 * Passes script sound requests to the mixer and swaps the background in the shared context,
 * answering with the layer to redraw.
 */
#include "graphics/PanelScriptEffects.h"

#include "data/ScriptEngine.h"

namespace vela {

void PanelScriptEffects::playTone(uint32_t frequencyHz, uint32_t durationMs)
{
    mixer.playTone(frequencyHz, durationMs);
}

void PanelScriptEffects::playProjectSound(uint32_t slot)
{
    mixer.playProjectSound(int32_t(slot));
}

void PanelScriptEffects::playMemberSound(const std::string &name)
{
    const MemberView member = context.archive.findMember(QString::fromStdString(name));
    if (member.found())
        mixer.playOnDemand(reinterpret_cast<const char *>(member.data), int64_t(member.size));
}

void PanelScriptEffects::stopAllSounds()
{
    mixer.stopAllSounds();
}

int32_t PanelScriptEffects::selectBackground(uint8_t number)
{
    // The number is stored even when no such background exists; loadBackground then just empties
    // the picture.
    context.settings.setBackgroundNumber(number);
    loadBackground(context.archive, number, context.settings.backgroundCount(), &context.backgroundPicture);
    if (navigation.popupShown())
        return 0;
    // Renderer::enterScriptLayer subtracts layerRequest from such a result and draws that layer in
    // full; 0 requests no layer.
    return int32_t(ScriptEngine::layerRequest + navigation.currentLayer());
}

} // namespace vela
