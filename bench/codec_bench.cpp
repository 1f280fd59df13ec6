// Block codec speed and ratio on a mixed corpus of binaries and text from a
// Debian machine, beside liblz4's decoder (each on its own format) and memcpy.
//
//   build/bench/codec_bench --benchmark_min_time=0.1
//
// Prints the usual table (bytes_per_second, the compression ratio as a
// counter) and then the decoder's speed relative to memcpy and to LZ4.
#include "package/BlockCodec.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The corpus: these files and folders, in this order, each up to its byte
// limit; a folder contributes its regular files in sorted path order.
// Missing entries are skipped, so the figures are comparable between
// machines with the same packages (those of scripts/setup.sh).
struct CorpusSource {
    const char *path;
    size_t limit;
};

constexpr size_t MiB = 1 << 20;
const CorpusSource corpusSources[] = {
    {"/usr/lib/x86_64-linux-gnu/libQt5Core.so.5", 16 * MiB},
    {"/usr/lib/x86_64-linux-gnu/libQt5Gui.so.5", 16 * MiB},
    {"/usr/lib/x86_64-linux-gnu/libstdc++.so.6", 16 * MiB},
    {"/usr/lib/x86_64-linux-gnu/libc.so.6", 16 * MiB},
    {"/usr/share/perl/5.36", 8 * MiB},
    {"/usr/share/cmake-3.25", 6 * MiB},
    {"/usr/lib/x86_64-linux-gnu/perl-base", 2 * MiB},
    {"/usr/share/common-licenses", 1 * MiB},
};

bool alreadyCompressed(const fs::path &path)
{
    static const char *const extensions[] = {".gz", ".xz", ".bz2", ".zst", ".png", ".jpg", ".zip"};
    const std::string ext = path.extension().string();
    return std::find_if(std::begin(extensions), std::end(extensions),
                        [&ext](const char *e) { return ext == e; })
        != std::end(extensions);
}

void appendFile(const fs::path &path, size_t limit, std::vector<uint8_t> *out)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> buffer(limit);
    file.read(buffer.data(), std::streamsize(limit));
    out->insert(out->end(), buffer.begin(), buffer.begin() + file.gcount());
}

std::vector<uint8_t> buildCorpus()
{
    std::vector<uint8_t> corpus;
    for (const CorpusSource &source : corpusSources) {
        std::error_code error;
        const fs::path root(source.path);
        const size_t start = corpus.size();
        if (fs::is_regular_file(root, error)) {
            appendFile(root, source.limit, &corpus);
            continue;
        }
        if (!fs::is_directory(root, error))
            continue;
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::end(it);
             it.increment(error)) {
            if (it->is_regular_file(error) && !it->is_symlink(error) && !alreadyCompressed(it->path()))
                files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path &file : files) {
            const size_t used = corpus.size() - start;
            if (used >= source.limit)
                break;
            appendFile(file, source.limit - used, &corpus);
        }
    }
    return corpus;
}

const std::vector<uint8_t> &corpus()
{
    static const std::vector<uint8_t> bytes = buildCorpus();
    return bytes;
}

const QByteArray &velaStream()
{
    static const QByteArray stream = vela::BlockCodec::compress(corpus().data(), corpus().size());
    return stream;
}

const std::vector<char> &lz4Block()
{
    static const std::vector<char> block = [] {
        std::vector<char> out(size_t(LZ4_compressBound(int(corpus().size()))));
        const int n = LZ4_compress_default(reinterpret_cast<const char *>(corpus().data()),
                                           out.data(), int(corpus().size()), int(out.size()));
        out.resize(size_t(n));
        return out;
    }();
    return block;
}

void finish(benchmark::State &state, double compressedSize)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
    state.counters["ratio"] = double(corpus().size()) / compressedSize;
}

void BM_VelaCompress(benchmark::State &state)
{
    size_t compressed = 0;
    for (auto _ : state) {
        const QByteArray stream = vela::BlockCodec::compress(corpus().data(), corpus().size());
        compressed = size_t(stream.size());
        benchmark::DoNotOptimize(stream.constData());
    }
    finish(state, double(compressed));
}

void BM_VelaDecompress(benchmark::State &state)
{
    const QByteArray &stream = velaStream();
    std::vector<uint8_t> out(corpus().size());
    for (auto _ : state) {
        const size_t n = vela::BlockCodec::decompress(
            reinterpret_cast<const uint8_t *>(stream.constData()), size_t(stream.size()),
            out.data(), out.size());
        benchmark::DoNotOptimize(n);
    }
    if (out != corpus())
        state.SkipWithError("decoded bytes differ from the corpus");
    finish(state, double(stream.size()));
}

void BM_Lz4Decompress(benchmark::State &state)
{
    const std::vector<char> &block = lz4Block();
    std::vector<char> out(corpus().size());
    for (auto _ : state) {
        const int n = LZ4_decompress_safe(block.data(), out.data(), int(block.size()), int(out.size()));
        benchmark::DoNotOptimize(n);
    }
    if (std::memcmp(out.data(), corpus().data(), out.size()) != 0)
        state.SkipWithError("LZ4 decoded bytes differ from the corpus");
    finish(state, double(block.size()));
}

void BM_Memcpy(benchmark::State &state)
{
    std::vector<uint8_t> out(corpus().size());
    for (auto _ : state) {
        std::memcpy(out.data(), corpus().data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    finish(state, double(corpus().size()));
}

BENCHMARK(BM_VelaCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelaDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Decompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// The console table, then the decoder's speed relative to the references.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end() && !run.error_occurred)
                speed_[run.benchmark_name()] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        const double ours = lookup("BM_VelaDecompress");
        if (ours <= 0)
            return;
        std::printf("corpus %zu bytes\n", corpus().size());
        for (const char *reference : {"BM_Memcpy", "BM_Lz4Decompress"}) {
            const double other = lookup(reference);
            if (other > 0)
                std::printf("decoder speed / %s speed: %.3f\n", reference + 3, ours / other);
        }
    }

private:
    double lookup(const std::string &name) const
    {
        const auto it = speed_.find(name);
        return it == speed_.end() ? 0 : it->second;
    }

    std::map<std::string, double> speed_;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (corpus().empty()) {
        std::fprintf(stderr, "codec_bench: none of the corpus files exist\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
