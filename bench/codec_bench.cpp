// Block codec ratio and speed on two corpora, beside memcpy and liblz4 (its
// default compressor and its HC compressor at level 9, each decoded with
// LZ4_decompress_safe) in the same run:
//   - "bintext": binaries and text from a Debian machine;
//   - "mixed": binaries, text and already-compressed pictures (PNG, JPEG)
//     interleaved in 1 MiB pieces, as a project package mixes them.
//
//   build/bench/codec_bench --benchmark_min_time=0.5
//
// Every benchmark reports the compression ratio and MB/s (10^6 bytes of
// input per second). Ours also report their ratios to the peers run before
// them on the same corpus: ratio/lz4, ratio/hc9 (compression ratio),
// enc/hc9 (encoder speed), dec/lz4, dec/hc9 (decoder speed on each peer's
// own stream) and dec/memcpy.
#include "package/BlockCodec.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lz4hc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Corpus sources: these files and folders, in this order, each up to its
// byte limit; a folder contributes its regular files (those `wanted` accepts)
// in sorted path order. Missing entries are skipped, so the figures are
// comparable between machines with the same packages (those of
// scripts/setup.sh).
struct CorpusSource {
    const char *path;
    size_t limit;
};

constexpr size_t MiB = 1 << 20;
const CorpusSource binarySources[] = {
    {"/usr/lib/x86_64-linux-gnu/libQt5Core.so.5", 16 * MiB},
    {"/usr/lib/x86_64-linux-gnu/libQt5Gui.so.5", 16 * MiB},
    {"/usr/lib/x86_64-linux-gnu/libstdc++.so.6", 16 * MiB},
    {"/usr/lib/x86_64-linux-gnu/libc.so.6", 16 * MiB},
};
const CorpusSource textSources[] = {
    {"/usr/share/perl/5.36", 8 * MiB},
    {"/usr/share/cmake-3.25", 6 * MiB},
    {"/usr/lib/x86_64-linux-gnu/perl-base", 2 * MiB},
    {"/usr/share/common-licenses", 1 * MiB},
};
const CorpusSource pictureSources[] = {
    {"/usr/share/icons", 8 * MiB},
    {"/usr/share/doc", 2 * MiB},
    {"/usr/share/qt5", 1 * MiB},
};

bool hasExtension(const fs::path &path, std::initializer_list<const char *> extensions)
{
    const std::string ext = path.extension().string();
    return std::any_of(extensions.begin(), extensions.end(),
                       [&ext](const char *e) { return ext == e; });
}

bool notCompressed(const fs::path &path)
{
    return !hasExtension(path, {".gz", ".xz", ".bz2", ".zst", ".png", ".jpg", ".jpeg", ".zip"});
}

bool isPicture(const fs::path &path)
{
    return hasExtension(path, {".png", ".jpg", ".jpeg"});
}

// Appends the first `limit` bytes of the file (all of a shorter one).
void appendFile(const fs::path &path, size_t limit, std::vector<uint8_t> *out)
{
    std::error_code error;
    const size_t size = std::min<size_t>(limit, fs::file_size(path, error));
    if (error)
        return;
    std::ifstream file(path, std::ios::binary);
    const size_t at = out->size();
    out->resize(at + size);
    file.read(reinterpret_cast<char *>(out->data() + at), std::streamsize(size));
    out->resize(at + size_t(file.gcount()));
}

template <size_t N>
std::vector<uint8_t> gather(const CorpusSource (&sources)[N],
                            const std::function<bool(const fs::path &)> &wanted)
{
    std::vector<uint8_t> corpus;
    for (const CorpusSource &source : sources) {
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
            if (it->is_regular_file(error) && !it->is_symlink(error) && wanted(it->path()))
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

// Binaries then text: about 34 MB, half of each.
std::vector<uint8_t> binaryTextCorpus()
{
    std::vector<uint8_t> corpus = gather(binarySources, notCompressed);
    const std::vector<uint8_t> text = gather(textSources, notCompressed);
    corpus.insert(corpus.end(), text.begin(), text.end());
    return corpus;
}

// A binary piece, a text piece, a picture piece, ... while all three kinds
// last (the pictures run out first, near 6 MiB).
std::vector<uint8_t> mixedCorpus()
{
    const std::vector<uint8_t> kinds[3] = {gather(binarySources, notCompressed),
                                           gather(textSources, notCompressed),
                                           gather(pictureSources, isPicture)};
    std::vector<uint8_t> corpus;
    for (size_t at = 0;; at += MiB) {
        for (const std::vector<uint8_t> &kind : kinds) {
            if (at >= kind.size())
                return corpus;
        }
        for (const std::vector<uint8_t> &kind : kinds)
            corpus.insert(corpus.end(), kind.begin() + long(at),
                          kind.begin() + long(std::min(kind.size(), at + MiB)));
    }
}

const char *const corpusNames[] = {"bintext", "mixed"};

const std::vector<uint8_t> &corpus(int64_t which)
{
    static const std::vector<uint8_t> corpora[2] = {binaryTextCorpus(), mixedCorpus()};
    return corpora[which];
}

// Compresses with ours or a peer: returns the stream.
using Compressor = std::vector<char> (*)(const std::vector<uint8_t> &);

std::vector<char> velaCompress(const std::vector<uint8_t> &input)
{
    const QByteArray stream = vela::BlockCodec::compress(input.data(), input.size());
    return std::vector<char>(stream.begin(), stream.end());
}

std::vector<char> lz4Compress(const std::vector<uint8_t> &input)
{
    std::vector<char> out(size_t(LZ4_compressBound(int(input.size()))));
    const int n = LZ4_compress_default(reinterpret_cast<const char *>(input.data()), out.data(),
                                       int(input.size()), int(out.size()));
    out.resize(size_t(std::max(n, 0)));
    return out;
}

std::vector<char> lz4HcCompress(const std::vector<uint8_t> &input)
{
    std::vector<char> out(size_t(LZ4_compressBound(int(input.size()))));
    const int n = LZ4_compress_HC(reinterpret_cast<const char *>(input.data()), out.data(),
                                  int(input.size()), int(out.size()), 9);
    out.resize(size_t(std::max(n, 0)));
    return out;
}

// Each codec's stream of each corpus, made once.
const std::vector<char> &streamOf(Compressor compress, int64_t which)
{
    static std::map<std::pair<Compressor, int64_t>, std::vector<char>> streams;
    auto it = streams.find({compress, which});
    if (it == streams.end())
        it = streams.emplace(std::make_pair(compress, which), compress(corpus(which))).first;
    return it->second;
}

size_t velaDecompress(const std::vector<char> &stream, std::vector<uint8_t> *out)
{
    return vela::BlockCodec::decompress(reinterpret_cast<const uint8_t *>(stream.data()),
                                        stream.size(), out->data(), out->size());
}

size_t lz4Decompress(const std::vector<char> &stream, std::vector<uint8_t> *out)
{
    const int n = LZ4_decompress_safe(stream.data(), reinterpret_cast<char *>(out->data()),
                                      int(stream.size()), int(out->size()));
    return size_t(std::max(n, 0));
}

void finish(benchmark::State &state, size_t streamSize)
{
    const std::vector<uint8_t> &input = corpus(state.range(0));
    state.SetLabel(corpusNames[state.range(0)]);
    state.counters["ratio"] = double(input.size()) / double(streamSize);
    state.counters["MB/s"] = benchmark::Counter(double(input.size()) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void compressBench(benchmark::State &state, Compressor compress)
{
    const std::vector<uint8_t> &input = corpus(state.range(0));
    size_t streamSize = 0;
    for (auto _ : state) {
        const std::vector<char> stream = compress(input);
        streamSize = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    if (streamSize == 0)
        state.SkipWithError("compression failed");
    finish(state, streamSize);
}

void decompressBench(benchmark::State &state, Compressor compress,
                     size_t (*decompress)(const std::vector<char> &, std::vector<uint8_t> *))
{
    const std::vector<uint8_t> &input = corpus(state.range(0));
    const std::vector<char> &stream = streamOf(compress, state.range(0));
    std::vector<uint8_t> out(input.size());
    for (auto _ : state) {
        const size_t n = decompress(stream, &out);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    if (out != input)
        state.SkipWithError("decoded bytes differ from the corpus");
    finish(state, stream.size());
}

void BM_Memcpy(benchmark::State &state)
{
    const std::vector<uint8_t> &input = corpus(state.range(0));
    std::vector<uint8_t> out(input.size());
    for (auto _ : state) {
        std::memcpy(out.data(), input.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    finish(state, input.size());
}

void BM_Lz4Compress(benchmark::State &state) { compressBench(state, lz4Compress); }
void BM_Lz4Decompress(benchmark::State &state) { decompressBench(state, lz4Compress, lz4Decompress); }
void BM_Lz4Hc9Compress(benchmark::State &state) { compressBench(state, lz4HcCompress); }
void BM_Lz4Hc9Decompress(benchmark::State &state)
{
    decompressBench(state, lz4HcCompress, lz4Decompress);
}
void BM_VelaCompress(benchmark::State &state) { compressBench(state, velaCompress); }
void BM_VelaDecompress(benchmark::State &state) { decompressBench(state, velaCompress, velaDecompress); }

// Peers first: the reporter compares ours with the figures reported before.
BENCHMARK(BM_Memcpy)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Compress)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Decompress)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Hc9Compress)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Hc9Decompress)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelaCompress)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelaDecompress)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The console table, where each of our benchmarks also gets its ratios to
// the peers measured earlier in the run on the same corpus.
class PeerReporter : public benchmark::ConsoleReporter {
public:
    PeerReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> shown = runs;
        for (Run &run : shown) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name;
            const std::string corpus = run.report_label;
            figures_[{name, corpus}] = {run.counters["ratio"].value, run.counters["MB/s"].value};
            if (name == "BM_VelaCompress") {
                compare(&run, "ratio/lz4", {"BM_Lz4Compress", corpus}, true);
                compare(&run, "ratio/hc9", {"BM_Lz4Hc9Compress", corpus}, true);
                compare(&run, "enc/hc9", {"BM_Lz4Hc9Compress", corpus}, false);
            } else if (name == "BM_VelaDecompress") {
                compare(&run, "dec/memcpy", {"BM_Memcpy", corpus}, false);
                compare(&run, "dec/lz4", {"BM_Lz4Decompress", corpus}, false);
                compare(&run, "dec/hc9", {"BM_Lz4Hc9Decompress", corpus}, false);
            }
        }
        ConsoleReporter::ReportRuns(shown);
    }

private:
    struct Figures {
        double ratio;
        double speed;
    };
    using Key = std::pair<std::string, std::string>;

    // Adds ours / the peer's ratio (or speed) as a counter, if the peer ran.
    void compare(Run *run, const char *counter, const Key &peer, bool byRatio) const
    {
        const auto it = figures_.find(peer);
        if (it == figures_.end())
            return;
        const Figures &ours = figures_.at({run->run_name.function_name, run->report_label});
        const double theirs = byRatio ? it->second.ratio : it->second.speed;
        if (theirs > 0)
            run->counters[counter] = (byRatio ? ours.ratio : ours.speed) / theirs;
    }

    std::map<Key, Figures> figures_;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (int64_t which = 0; which < 2; ++which) {
        if (corpus(which).empty()) {
            std::fprintf(stderr, "codec_bench: no files for the %s corpus\n", corpusNames[which]);
            return 1;
        }
        std::printf("corpus %s: %zu bytes\n", corpusNames[which], corpus(which).size());
    }
    PeerReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
