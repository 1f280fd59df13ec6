/*
 * Turns encoded sounds into sample records and mixes the playing ones into blocks of output.
 * Loading runs the bytes through the shared decoder and copies the result into a stored record;
 * playing copies that record into a free voice, which fillStep then advances and releases at its
 * end. voiceLock covers the voices and the setting and clearing of soundActive_, but not the
 * stored records or the decoder, so load and play calls must not overlap. A tracked start also
 * updates the status word at once, while its clearing waits for the next mirrorSoundActive.
 */
#include "audio/SoundClass.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vela {

namespace {

// The panel's own pi, 3.14153 as the float 0x40490ED3 (the literal 3.14153f
// rounds to 0x40490ED4 and would change about half of a tone's samples).
const float tonePi = floatFromBits(0x40490ED3);
// Below 32767, the largest 16-bit sample, so the cast in playTone cannot overflow.
constexpr float toneAmplitude = 24000.0f;

// The first click decoded in the process, shared by every mixer: written
// once under the lock, never changed after.
struct DecodedClick {
    QByteArray encoded;
    std::vector<int16_t> samples;
};
std::mutex decodedClickLock;
std::unique_ptr<const DecodedClick> decodedClick;

} // namespace

// The decoder is set to the mixer's rate and one channel, so records can be summed without
// conversion. mixSum gets its full size here, which spares the fill step an allocation.
SoundClass::SoundClass(SystemBlock &systemBlock, PanelTrace *trace, AudioDecoder::ReportError reportError)
    : systemBlock(systemBlock), trace(trace), decoder(sampleRate, 1, std::move(reportError)),
      mixSum(maxFillSamples)
{
}

int SoundClass::loadSound(const char *data, int64_t size, SoundRecord *record)
{
    if (!data || size <= 0 || size > INT32_MAX)
        return -1;
    const QByteArray encoded(data, int(size));
    const QByteArray *decoded = decoder.decode(&encoded);
    // Fewer than two bytes do not make one 16-bit sample.
    if (!decoded || decoded->size() < 2)
        return -1;
    const auto *samples = reinterpret_cast<const int16_t *>(decoded->constData());
    // The decoder owns these bytes, so they are copied before its reset below. 96000 bytes become
    // 48000 samples, one second.
    record->samples.assign(samples, samples + decoded->size() / 2);
    record->position = 0;
    decoder.reset();   // the decoded copy is not needed any more
    return 0;
}

int SoundClass::loadSound(const char *data, int64_t size, int slot)
{
    if (slot == clickSlot)
        return loadSound(data, size, &clickSound);
    if (slot < 0 || slot >= projectSoundCount)
        return -1;
    return loadSound(data, size, &projectSounds[slot]);
}

int SoundClass::loadClick(const QByteArray &encoded)
{
    // Held during decoding too: a second mixer loading the same click meanwhile waits, then copies
    // the finished samples.
    const std::lock_guard<std::mutex> guard(decodedClickLock);
    if (decodedClick && decodedClick->encoded == encoded) {
        clickSound.samples = decodedClick->samples;
        clickSound.position = 0;
        return 0;
    }
    if (loadSound(encoded.constData(), encoded.size(), &clickSound) != 0)
        return -1;
    if (!decodedClick)
        decodedClick = std::make_unique<const DecodedClick>(DecodedClick{encoded, clickSound.samples});
    return 0;
}

void SoundClass::playSound(int32_t slot)
{
    if (slot < clickSlot || slot >= projectSoundCount)
        return;
    traceEvent("sound " + std::to_string(slot));
    // The click is picked before indexing, since slot -1 lies outside projectSounds.
    playRecord(slot == clickSlot ? clickSound : projectSounds[slot], false);
}

void SoundClass::playProjectSound(int32_t slot)
{
    if (slot < 0 || slot >= projectSoundCount)
        return;
    traceEvent("sound " + std::to_string(slot));
    playRecord(projectSounds[slot], true);
}

void SoundClass::playRecord(const SoundRecord &record, bool track)
{
    if (!(systemBlock.u32(SystemAddress::statusFlags) & StatusFlag::soundEnabled) || record.empty())
        return;
    // The samples are copied for the by-value parameter before startVoice takes the lock, so a
    // long copy does not hold up the fill step.
    if (startVoice(record.samples, track) && track)
        mirrorSoundActive();   // play calls run on the worker, like the tasks
}

void SoundClass::playOnDemand(const char *data, int64_t size)
{
    SoundRecord record;
    if (loadSound(data, size, &record) == 0)
        playRecord(record, true);
    // The voice has its own copy, so the record can go while the sound still plays.
    freeSoundRecord(&record);
}

void SoundClass::playTone(uint32_t frequencyHz, uint32_t durationMs)
{
    traceEvent("tone " + std::to_string(frequencyHz) + ' ' + std::to_string(durationMs));
    // The period in whole samples; a frequency of 0 or above the sample rate
    // has none and would divide by zero.
    const uint32_t period = frequencyHz ? uint32_t(sampleRate) / frequencyHz : 0;
    // Whole-sample periods shift the pitch: 1000 Hz gives exactly 48 samples, but 7000 Hz gives 6
    // and sounds at 8000 Hz.
    if (period == 0)
        return;
    const uint32_t ms = std::max(durationMs, minToneMs);
    const uint32_t count = ms * uint32_t(sampleRate) / 1000;   // 32-bit: a duration of -1 wraps to 89.5 s
    std::vector<int16_t> samples(count);
    const float periodF = float(period);
    for (uint32_t j = 0; j < count; ++j)
        samples[j] = int16_t(toneAmplitude * std::sin(float(2 * j) * tonePi / periodF));
    startVoice(std::move(samples), false);
}

void SoundClass::stopAllSounds()
{
    traceEvent("stopsounds");
    // soundActive_ stays set here; the next fill step that finds no voice clears it.
    const std::lock_guard<std::mutex> lock(voiceLock);
    for (SoundRecord &voice : voices)
        freeSoundRecord(&voice);
}

void SoundClass::freeSoundRecord(SoundRecord *record)
{
    // Swapping releases the memory, which clear() would keep. For a voice, the caller must hold
    // voiceLock.
    std::vector<int16_t>().swap(record->samples);
    record->position = 0;
}

// `samples` must not be empty, because a voice without samples counts as free.
bool SoundClass::startVoice(std::vector<int16_t> samples, bool track)
{
    {
        const std::lock_guard<std::mutex> lock(voiceLock);
        SoundRecord *voice = std::find_if(std::begin(voices), std::end(voices),
                                          [](const SoundRecord &v) { return v.empty(); });
        if (voice == std::end(voices))
            return false;   // dropped: playing sounds are never cut off
        voice->samples = std::move(samples);
        voice->position = 0;
        if (track)
            soundActive_ = true;
    }
    // Called after the lock's scope ends; otherwise a fill step started by the callback could not
    // take the voices.
    if (wakeUp_)
        wakeUp_();
    return true;
}

int SoundClass::activeVoices()
{
    const std::lock_guard<std::mutex> lock(voiceLock);
    return int(std::count_if(std::begin(voices), std::end(voices), [](const SoundRecord &v) { return !v.empty(); }));
}

int SoundClass::fillStep(int16_t *out, int maxSamples)
{
    const int n = std::clamp(maxSamples, 0, maxFillSamples);
    std::unique_lock<std::mutex> lock(voiceLock, std::try_to_lock);
    if (!lock.owns_lock()) {
        const int silence = std::min(n, busySilenceSamples);
        std::fill_n(out, silence, int16_t(0));
        return silence;
    }
    // Counted before mixing, because voices that end in this block are freed in the loop yet still
    // belong in the divisor. Three samples of 30000 sum to 90000, too much for 16 bits, and
    // average to 30000.
    const int active = int(std::count_if(std::begin(voices), std::end(voices),
                                         [](const SoundRecord &v) { return !v.empty(); }));
    if (active == 0) {
        soundActive_ = false;
        return 0;
    }
    std::fill_n(mixSum.begin(), n, 0);
    for (SoundRecord &voice : voices) {
        if (voice.empty())
            continue;
        // A voice with 100 samples left in a block of 512 adds only those; the other 412 sums get
        // nothing from it.
        const int take = int(std::min<uint32_t>(voice.sampleCount() - voice.position, uint32_t(n)));
        const int16_t *from = voice.samples.data() + voice.position;
        for (int i = 0; i < take; ++i)
            mixSum[size_t(i)] += from[i];
        voice.position += uint32_t(take);
        // Freed as soon as it is used up, so a voice that holds samples has at least one left to
        // play.
        if (voice.position == voice.sampleCount())
            freeSoundRecord(&voice);
    }
    // The mix is the average of the voices that were playing, so it never clips.
    for (int i = 0; i < n; ++i)
        out[i] = int16_t(mixSum[size_t(i)] / active);
    return n;
}

void SoundClass::traceEvent(const std::string &event)
{
    if (trace)
        trace->traceEvent(TraceKind::sounds, event);
}

bool SoundClass::mirrorSoundActive()
{
    const uint32_t flags = systemBlock.u32(SystemAddress::statusFlags);
    // Only the soundActive bit can differ from the word just read; the other status bits are
    // written back as they were.
    const uint32_t mirrored = soundActive_ ? flags | StatusFlag::soundActive : flags & ~StatusFlag::soundActive;
    if (mirrored == flags)
        return false;
    systemBlock.setU32(SystemAddress::statusFlags, mirrored);
    return true;
}

} // namespace vela
