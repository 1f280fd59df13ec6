// The script engine's effects on the panel: sounds through the mixer and
// background changes through the context's settings and background picture.
#pragma once

#include "audio/SoundClass.h"
#include "data/ScriptEffects.h"
#include "graphics/PanelContext.h"
#include "graphics/Renderer.h"

namespace vela {

class PanelScriptEffects : public ScriptEffects {
public:
    // `renderer` tells whether a pop-up layer is shown.
    PanelScriptEffects(PanelContext &context, const Renderer &renderer, SoundClass &mixer)
        : context(context), renderer(renderer), mixer(mixer)
    {
    }

    void playTone(uint32_t frequencyHz, uint32_t durationMs) override;
    void playProjectSound(uint32_t slot) override;
    void playMemberSound(const std::string &name) override;
    void stopAllSounds() override;
    int32_t selectBackground(uint8_t number) override;

private:
    PanelContext &context;
    const Renderer &renderer;
    SoundClass &mixer;
};

} // namespace vela
