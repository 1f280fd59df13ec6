// The sound mixer: holds the decoded click and project sounds, plays up to
// eight of them (and generated tones) at once and mixes them into one mono
// stream of 48 kHz signed 16-bit samples. It knows no audio device: the
// desktop player feeds the stream to its audio output on the output's
// progress signal, velarun pulls it every 25 ms of panel time (fillStep).
//
// Play calls come from the scheduler thread, the fill step from the output's
// thread: voiceLock guards the voices. Play calls wait for it; the fill step
// only tries it, so the output never waits for the panel logic. The fill
// step never writes the system block: the worker changes the same status
// word (scripts write soundEnabled as any other project value, not with
// atomic bit operations), so one thread's update would be lost. It clears
// the mixer's own soundActive flag instead, which the worker copies into
// the status word (mirrorSoundActive).
#pragma once

#include "audio/AudioDecoder.h"
#include "data/PanelTrace.h"
#include "data/SystemBlock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace vela {

// A stored sound or a playing voice: its samples and the next one to play.
// A record without samples is empty (a free voice).
struct SoundRecord {
    std::vector<int16_t> samples;
    uint32_t position = 0;

    uint32_t sampleCount() const { return uint32_t(samples.size()); }
    bool empty() const { return samples.empty(); }
};

class SoundClass {
public:
    static constexpr int sampleRate = 48000;            // [Hz], one channel, signed 16-bit
    static constexpr int voiceCount = 8;
    static constexpr int projectSoundCount = 32;
    static constexpr int clickSlot = -1;
    static constexpr int busySilenceSamples = 64;        // written while a play call holds the voices
    static constexpr int maxFillSamples = 8192;          // the largest block one fill step mixes
    static constexpr uint32_t minToneMs = 256;

    // `systemBlock` gives the soundEnabled and soundActive bits; `trace` (may
    // be null) gets "sound SLOT", "tone HZ MS" and "stopsounds";
    // `reportError` the decoder's failures.
    SoundClass(SystemBlock &systemBlock, PanelTrace *trace, AudioDecoder::ReportError reportError);

    // Decodes the Ogg file of `size` bytes at `data` into `record`. Returns 0,
    // or -1 when the decode failed or gave no samples (`record` unchanged).
    int loadSound(const char *data, int64_t size, SoundRecord *record);
    // Into the click or into project slot 0..31.
    int loadSound(const char *data, int64_t size, int slot);
    // Into the click, as loadSound(..., clickSlot); the first click that
    // decodes is kept for the whole process, so that every later mixer
    // given the same bytes (the built-in click, once per start) copies its
    // samples instead of decoding it again. Other bytes are decoded as usual.
    int loadClick(const QByteArray &encoded);
    // -1 the click, 0..31 a project sound; other slots do nothing. Silent
    // while soundEnabled is clear. Every call with a slot of -1..31 is
    // traced ("sound SLOT"), also when the sound stays silent.
    void playSound(int32_t slot);
    // Project sound 0..31 played tracked, so that soundActive follows it (a
    // script's sound); traced as playSound.
    void playProjectSound(int32_t slot);
    // Starts a copy of `record` in a free voice (dropped when all are busy);
    // `track` also sets soundActive, in the mixer and in the status word.
    void playRecord(const SoundRecord &record, bool track);
    // A sound loaded on demand (a script's): decoded into a record of its
    // own, played tracked and released, so that no project slot changes.
    void playOnDemand(const char *data, int64_t size);
    // A sine tone of at least 256 ms; plays whatever soundEnabled says. A
    // frequency of 0 or above 48000 Hz has no period and plays nothing.
    void playTone(uint32_t frequencyHz, uint32_t durationMs);
    void stopAllSounds();
    void freeSoundRecord(SoundRecord *record);

    // The fill step: mixes up to `maxSamples` (at most maxFillSamples)
    // samples into `out` and returns how many it wrote. While a play call
    // holds the voices it writes busySilenceSamples of silence; with no
    // voice left it clears the mixer's soundActive and writes nothing, so
    // that an output can run dry and stop.
    int fillStep(int16_t *out, int maxSamples);
    // Copies the mixer's soundActive into the status word. Called on the
    // thread that runs the tasks (the only one that writes the system
    // block), before each task run. True when the word changed.
    bool mirrorSoundActive();
    // Called (outside the lock, on the playing thread) after a voice starts,
    // so that a stopped output starts again; the desktop output sets it.
    void setWakeUp(std::function<void()> wakeUp) { wakeUp_ = std::move(wakeUp); }
    // Voices playing now.
    int activeVoices();

private:
    // Takes the first free voice for `samples`; false when all are busy.
    // A tracked voice sets soundActive_.
    bool startVoice(std::vector<int16_t> samples, bool track);
    void traceEvent(const std::string &event);

    SystemBlock &systemBlock;
    PanelTrace *const trace;
    AudioDecoder decoder;
    SoundRecord clickSound;
    SoundRecord projectSounds[projectSoundCount];
    SoundRecord voices[voiceCount];
    std::vector<int32_t> mixSum;                         // maxFillSamples, for several voices
    std::mutex voiceLock;
    // Set when a tracked voice starts, cleared by a fill step that finds no
    // voice; both under voiceLock, so a clear never hides a voice that
    // started. Read without the lock by mirrorSoundActive.
    std::atomic<bool> soundActive_{false};
    std::function<void()> wakeUp_;
};

} // namespace vela
