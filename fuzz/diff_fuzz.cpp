// velapack diff between the base project (fuzz/base.json) and an unpacked
// archive, both ways, on record-aware mutations (RecordMutator) as for
// records_fuzz: the member and record comparison, the reports, and the
// layers of both drawn and compared. Hostile counts, indexes and offsets
// must not lead the diff outside its tables (the sanitizers watch).
#include "DiffReport.h"
#include "RecordMutator.h"
#include "package/BlockCodec.h"

#include <QFile>
#include <cstring>
#include <random>

static void registerBaseProject()
{
    Q_INIT_RESOURCE(fuzzbase);
}

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {

// The panel's clock for the pictures: 2026-05-14 10:09:36 UTC.
constexpr int64_t clockSeconds = 1778753376;

void diffBothWays(const vela::ProjectArchive &base, const QByteArray &basePackage, const vela::ProjectArchive &other,
                  const QByteArray &otherPackage)
{
    for (const bool forward : {true, false}) {
        velapack::DiffResult result;
        result.records = forward ? velapack::diffArchives(base, other) : velapack::diffArchives(other, base);
        QString error;
        velapack::compareLayers(forward ? basePackage : otherPackage, forward ? otherPackage : basePackage,
                                clockSeconds, result.records.layers, velapack::LayerChoice::Changed, &result.layers,
                                &error);
        velapack::textReport(result);
        velapack::jsonReport(result);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray basePackage = [] {
        registerBaseProject();
        QFile file(QStringLiteral(":/fuzz/base.dat"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    static vela::ProjectArchive base;
    if (base.memberCount == 0)
        base.parse(vela::BlockCodec::unpackBlock(basePackage));
    const QByteArray archive(reinterpret_cast<const char *>(data), int(size));
    vela::ProjectArchive other;
    if (other.parse(archive) == vela::PackageStatus::Broken)
        return 0;
    diffBothWays(base, basePackage, other, vela::BlockCodec::packBlock(archive));
    return 0;
}

// As records_fuzz: one to four record changes per call; one call in eight,
// and every archive the mutator cannot read, goes to libFuzzer's own byte
// mutations.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed)
{
    std::mt19937 random(seed);
    vela::RecordMutator mutator;
    if (random() % 8 == 0 || !mutator.load(QByteArray(reinterpret_cast<const char *>(data), int(size))))
        return LLVMFuzzerMutate(data, size, maxSize);
    for (uint32_t n = 1 + random() % 4; n > 0; --n)
        mutator.mutate(random);
    const QByteArray mutated = mutator.archive(maxSize);
    if (mutated.isNull() || size_t(mutated.size()) > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, mutated.constData(), size_t(mutated.size()));
    return size_t(mutated.size());
}
