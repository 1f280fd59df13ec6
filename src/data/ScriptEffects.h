// What the script engine asks of the units above the data layer: sounds and
// the background. The graphics layer implements it over the panel context
// (PanelScriptEffects); tests and fuzz targets record the calls.
#pragma once

#include <cstdint>
#include <string>

namespace vela {

class ScriptEffects {
public:
    virtual ~ScriptEffects() = default;
    // A tone of `frequencyHz` for `durationMs` (-1 wraps to the longest).
    virtual void playTone(uint32_t frequencyHz, uint32_t durationMs) = 0;
    // Project sound slot 0..31, tracked (the sound-active bit follows it).
    virtual void playProjectSound(uint32_t slot) = 0;
    // The archive member `name`, decoded, played tracked and released.
    virtual void playMemberSound(const std::string &name) = 0;
    virtual void stopAllSounds() = 0;
    // Makes `number` the background (0 or above the project's count: none)
    // and returns the run's result: 0x10000000 + the current layer, or 0 on
    // a pop-up layer.
    virtual int32_t selectBackground(uint8_t number) = 0;
};

} // namespace vela
