// Arbitrary bytes as scripts: a few script headers, their commands and the
// first bytes of the system block. The engine primes them and offers every
// script a few runs, the clock moving between offers; the sanitizers watch
// every read and write, and the results must be those the engine can give.
//
// Input: byte 0 (low 3 bits the script count; bit 7 keeps the command
// ranges as they are, otherwise they are folded into the commands present so
// that most inputs run code), 64 bytes of the system block from address 0,
// the headers (192 bytes each, zero-padded), then the commands.
#include "data/ScriptEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t blockSeedBytes = 64;
constexpr int offers = 3;

struct CountingEffects : vela::ScriptEffects {
    void playTone(uint32_t hz, uint32_t ms) override
    {
        if (hz < 20 || hz > 4000 || (ms != 0 && ms != 0xFFFFFFFF && (ms < 10 || ms > 15000)))
            std::abort();   // the engine plays only tones in range
    }
    void playProjectSound(uint32_t slot) override
    {
        if (slot > 31)
            std::abort();
    }
    void playMemberSound(const std::string &name) override
    {
        if (name.size() != 11 || name.compare(0, 3, "snd") != 0)
            std::abort();
    }
    void stopAllSounds() override {}
    int32_t selectBackground(uint8_t) override { return 0x10000003; }
};

// Folds a header's command range into the `count` commands present.
void foldRange(uint8_t *header, uint32_t count)
{
    const vela::ScriptRecord script(header);
    script.setFirstCommand(script.firstCommand() % (count + 1));
    script.setCommandCount(script.commandCount() % (count + 2));
    script.setTriggerKind(script.triggerKind() % 7);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t scripts = data[0] & 7;
    const bool rawRanges = data[0] & 0x80;
    size_t at = 1;
    static vela::SystemBlock block;
    std::memset(block.data(), 0, vela::SystemBlock::size);
    const size_t seed = std::min(blockSeedBytes, size - at);
    if (seed > 0)
        std::memcpy(block.data(), data + at, seed);
    at += seed;

    std::vector<uint8_t> headers(scripts * vela::scriptRecordSize, 0);
    const size_t headerBytes = std::min(headers.size(), size - at);
    if (headerBytes > 0)
        std::memcpy(headers.data(), data + at, headerBytes);
    at += headerBytes;
    // The commands in a buffer of their own, so that a read past them is seen.
    const std::vector<uint8_t> commands(data + at, data + size);
    const uint32_t commandCount = uint32_t(commands.size() / vela::scriptCommandSize);
    if (!rawRanges)
        for (uint32_t k = 0; k < scripts; ++k)
            foldRange(headers.data() + k * vela::scriptRecordSize, commandCount);

    CountingEffects effects;
    vela::ScriptEngine engine(headers.data(), headers.size(), commands.data(), commands.size(), block, effects,
                              nullptr);
    engine.primeScripts();
    for (int offer = 0; offer < offers; ++offer) {
        block.setU32(vela::SystemAddress::clockSecond, uint32_t(offer * 7) % 60);
        for (uint32_t k = 0; k <= scripts; ++k) {
            const int32_t result = engine.runScript(k);
            if (k == scripts && result != vela::ScriptEngine::notFired)
                std::abort();   // past the table nothing fires
        }
    }
    return 0;
}
