// A whole start-up on project archives whose records are mutated through the
// record tables (RecordMutator): hostile coordinates, slots, indexes and
// addresses reach the renderer and the runtime, which must neither crash nor
// touch memory outside their buffers (the sanitizers watch). The input is the
// unpacked archive, as for startup_fuzz; archives the mutator cannot read are
// mutated as plain bytes.
#include "PanelRun.h"
#include "RecordMutator.h"

#include <cstring>

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vela::runWholeStartup(data, size);
    return 0;
}

// One to four record changes per call; one call in eight, and every archive
// the mutator cannot read, goes to libFuzzer's own byte mutations.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed)
{
    std::mt19937 random(seed);
    vela::RecordMutator mutator;
    if (random() % 8 == 0 || !mutator.load(QByteArray(reinterpret_cast<const char *>(data), int(size))))
        return LLVMFuzzerMutate(data, size, maxSize);
    for (uint32_t n = 1 + random() % 4; n > 0; --n)
        mutator.mutate(random);
    const QByteArray archive = mutator.archive(maxSize);
    if (archive.isNull() || size_t(archive.size()) > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, archive.constData(), size_t(archive.size()));
    return size_t(archive.size());
}
