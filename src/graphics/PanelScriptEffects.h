// The script engine's effects on the panel: sounds through the mixer and
// background changes through the context's settings and background picture;
// the navigation tells which screen a background change redraws.
#pragma once

#include "audio/SoundClass.h"
#include "data/ScriptEffects.h"
#include "graphics/PanelContext.h"
#include "graphics/Navigation.h"

namespace vela {

class PanelScriptEffects : public ScriptEffects {
public:
    PanelScriptEffects(PanelContext &context, const Navigation &navigation, SoundClass &mixer)
        : context(context), navigation(navigation), mixer(mixer)
    {
    }

    void playTone(uint32_t frequencyHz, uint32_t durationMs) override;
    void playProjectSound(uint32_t slot) override;
    void playMemberSound(const std::string &name) override;
    void stopAllSounds() override;
    int32_t selectBackground(uint8_t number) override;

private:
    PanelContext &context;
    const Navigation &navigation;
    SoundClass &mixer;
};

} // namespace vela
