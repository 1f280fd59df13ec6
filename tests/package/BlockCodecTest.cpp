#include "package/BlockCodec.h"

#include "../../fuzz/ReferenceDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace vela;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const QByteArray &array)
{
    return Bytes(array.begin(), array.end());
}

Bytes bytesOf(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

void appendU32(Bytes *out, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        out->push_back(uint8_t(value >> (8 * k)));
}

// A compressed stream assembled item by item: literal bytes and
// back-references given in their raw stream bytes. Control words (31 flags,
// sentinel in bit 31) are placed as a writer places them.
struct StreamBuilder {
    Bytes payload;
    size_t control = 0;
    uint32_t word = 0;
    int flags = 0;

    StreamBuilder &literals(const std::string &text)
    {
        for (char c : text) {
            flag(0);
            payload.push_back(uint8_t(c));
        }
        return *this;
    }

    StreamBuilder &reference(const Bytes &raw)
    {
        flag(1);
        payload.insert(payload.end(), raw.begin(), raw.end());
        return *this;
    }

    // The stream with a long ("O") or, below 216 bytes, short ("M") header.
    Bytes stream(uint32_t decompressedSize)
    {
        finishWord();
        const bool shortHeader = decompressedSize < 216;
        Bytes out;
        const uint32_t total = uint32_t(payload.size()) + (shortHeader ? 3 : 9);
        if (shortHeader) {
            out = {'M', uint8_t(total), uint8_t(decompressedSize)};
        } else {
            out = {'O'};
            appendU32(&out, total);
            appendU32(&out, decompressedSize);
        }
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }

private:
    void flag(uint32_t bit)
    {
        if (flags == 31)
            finishWord();
        if (flags == 0) {
            control = payload.size();
            payload.insert(payload.end(), 4, 0);
            word = 0;
        }
        word |= bit << flags++;
    }

    void finishWord()
    {
        if (flags == 0)
            return;
        const uint32_t value = word | 1u << 31;
        for (int k = 0; k < 4; ++k)
            payload[control + size_t(k)] = uint8_t(value >> (8 * k));
        flags = 0;
    }
};

// Raw back-references, one per form.
Bytes form1Byte(uint32_t offset)   // length 3, offset < 64
{
    return {uint8_t(offset << 2)};
}

Bytes form2Byte(uint32_t offset, uint32_t length)   // length 3..18, offset < 1024
{
    const uint32_t w = offset << 6 | (length - 3) << 2 | 2;
    return {uint8_t(w), uint8_t(w >> 8)};
}

Bytes form3Byte(uint32_t offset, uint32_t length)   // length 3..33, offset < 131072
{
    const uint32_t w = offset << 7 | (length - 2) << 2 | 3;
    return {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16)};
}

Bytes form4Byte(uint32_t offset, uint32_t length)   // length 3..258, offset < 131072
{
    const uint32_t w = offset << 15 | (length - 3) << 7 | 3;
    return {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
}

Bytes decode(const Bytes &stream, size_t capacity)
{
    Bytes out(capacity + 1);
    const size_t n = BlockCodec::decompress(stream.data(), stream.size(), out.data(), capacity);
    out.resize(n);
    return out;
}

Bytes packedBlock(uint32_t unpackedSize, const Bytes &stream)
{
    Bytes block = {'Q', 'V', 'O', BlockCodec::blockVersion};
    appendU32(&block, unpackedSize);
    block.insert(block.end(), stream.begin(), stream.end());
    return block;
}

// Literals before a back-reference must lie before the last 11 bytes, so the
// short cases end in 8 literals; the padding keeps the decoder's fast loop in
// play for the items before it.
const std::string tail = "stuvwxyz";
const std::string padding(100, '.');

struct StreamCase {
    const char *name;
    Bytes stream;
    std::string expected;   // empty: decoding fails
};

std::vector<StreamCase> handBuiltStreams()
{
    std::vector<StreamCase> cases;
    auto add = [&cases](const char *name, StreamBuilder builder, const std::string &expected,
                        uint32_t size) {
        cases.push_back({name, builder.stream(size), expected});
    };
    for (const std::string &end : {tail, padding}) {
        const uint32_t repeat = uint32_t(12 + end.size());
        StreamBuilder b;
        b.literals("abc").reference(form2Byte(3, 9)).literals(end);
        add("offset 3 length 9 repeats three bytes", b, "abcabcabcabc" + end, repeat);
        b = {};
        b.literals("abc").reference(form3Byte(3, 9)).literals(end);
        add("the 3-byte form", b, "abcabcabcabc" + end, repeat);
        b = {};
        b.literals("abc").reference(form4Byte(3, 9)).literals(end);
        add("the 4-byte form, bits 0-6 equal to 3", b, "abcabcabcabc" + end, repeat);
        b = {};
        b.literals("abc").reference(form2Byte(2, 9)).literals(end);
        add("offset 2 fails", b, "", repeat);
        b = {};
        b.literals("abc").reference(form2Byte(1, 9)).literals(end);
        add("offset 1 fails", b, "", repeat);
        b = {};
        b.literals("abcde").reference(form1Byte(5)).literals(end);
        add("offset equal to the index copies from byte 0", b, "abcdeabc" + end,
            uint32_t(8 + end.size()));
        b = {};
        b.literals("abcde").reference(form1Byte(6)).literals(end);
        add("offset index + 1 fails", b, "", uint32_t(8 + end.size()));
    }
    {
        StreamBuilder b;
        b.literals("abc").reference(form2Byte(3, 9)).literals("xyz");
        add("a copy ending 3 bytes before the end fails", b, "", 15);
        b = {};
        b.literals("abc").reference(form2Byte(3, 9)).literals("wxyz");
        add("a copy ending 4 bytes before the end decodes", b, "abcabcabcabcwxyz", 16);
        b = {};
        // Literal 12 of 20 starts the byte-wise tail, which reads the
        // back-reference after it as literals and runs out of stream.
        b.literals("abcdefghijklm").reference(form1Byte(3)).literals("wxyz");
        add("no back-reference after the tail begins", b, "", 20);
        b = {};
        // Bits 0-6 equal to 3: the 4-byte form, whose length is in bits 7-14.
        // (In the 3-byte form those low bits would mean length 2.)
        b.literals("xyz").reference(form4Byte(3, 40)).literals(tail);
        std::string repeated;
        for (int k = 0; k < 43; ++k)
            repeated += "xyz"[k % 3];
        add("the 4-byte form copies 40 bytes", b, repeated + tail, uint32_t(43 + tail.size()));
    }
    {
        // 31 literals fill the first control word; the tail skips the second
        // one without reading it.
        const std::string text = "0123456789abcdefghijklmnopqrstuVWXYZ";
        StreamBuilder b;
        b.literals(text);
        Bytes stream = b.stream(uint32_t(text.size()));
        cases.push_back({"literals across a control word", stream, text});
        Bytes skipped = stream;
        for (size_t k = 3 + 4 + 31; k < 3 + 8 + 31; ++k)
            skipped[k] = 0xFF;                        // the skipped word's value does not matter
        cases.push_back({"the tail does not read its control word", skipped, text});
    }
    return cases;
}

} // namespace

TEST(BlockCodec, HandBuiltStreams)
{
    for (const StreamCase &c : handBuiltStreams()) {
        SCOPED_TRACE(c.name);
        const Bytes out = decode(c.stream, 4096);
        EXPECT_EQ(out, bytesOf(c.expected));
        Bytes reference(4097);
        const size_t n = referenceDecompress(c.stream.data(), c.stream.size(), reference.data(), 4096);
        EXPECT_EQ(n, c.expected.size());
    }
}

TEST(BlockCodec, ControlWordOfValueOne)
{
    // A control word read as 1 is not used up: its bit 0 announces a
    // back-reference, and every item after it is a literal (the word is then
    // 0, so no further control word is read, not even by the tail).
    const std::string head(31, 'a');
    const std::string rest = "0123456789" + padding;
    Bytes payload = {0, 0, 0, 0x80};
    payload.insert(payload.end(), head.begin(), head.end());
    payload.insert(payload.end(), {1, 0, 0, 0});
    const Bytes raw = form2Byte(20, 9);
    payload.insert(payload.end(), raw.begin(), raw.end());
    payload.insert(payload.end(), rest.begin(), rest.end());
    const uint32_t size = uint32_t(head.size() + 9 + rest.size());
    Bytes stream = {'O'};
    appendU32(&stream, uint32_t(9 + payload.size()));
    appendU32(&stream, size);
    stream.insert(stream.end(), payload.begin(), payload.end());
    EXPECT_EQ(decode(stream, 4096), bytesOf(head + std::string(9, 'a') + rest));
}

TEST(BlockCodec, StoredStreams)
{
    const Bytes shortStored = {'L', 8, 5, 'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(decode(shortStored, 100), bytesOf(std::string("hello")));
    Bytes longStored = {'N'};
    appendU32(&longStored, 9 + 5);
    appendU32(&longStored, 5);
    longStored.insert(longStored.end(), {'w', 'o', 'r', 'l', 'd'});
    EXPECT_EQ(decode(longStored, 100), bytesOf(std::string("world")));
    // A stored payload longer than the stream holds fails.
    Bytes cut = shortStored;
    cut[1] = 7;
    EXPECT_TRUE(decode(cut, 100).empty());
}

TEST(BlockCodec, CutStreamsFail)
{
    StreamBuilder b;
    b.literals("abc").reference(form2Byte(3, 9)).literals(padding);
    const Bytes stream = b.stream(uint32_t(12 + padding.size()));
    ASSERT_EQ(decode(stream, 4096).size(), 12 + padding.size());

    // Shorter than its header says: refused before decoding.
    const Bytes missingByte(stream.begin(), stream.end() - 1);
    EXPECT_TRUE(decode(missingByte, 4096).empty());
    // A header that agrees with the cut: the decoder runs out of stream.
    Bytes cut = missingByte;
    const uint32_t total = uint32_t(cut.size());
    for (int k = 0; k < 4; ++k)
        cut[1 + size_t(k)] = uint8_t(total >> (8 * k));
    EXPECT_TRUE(decode(cut, 4096).empty());
    // A destination one byte too small.
    EXPECT_TRUE(decode(stream, 12 + padding.size() - 1).empty());
}

TEST(BlockCodec, PackedBlockChecks)
{
    StreamBuilder b;
    b.literals("abc").reference(form2Byte(3, 9)).literals(tail);
    const Bytes stream = b.stream(20);
    const Bytes block = packedBlock(20, stream);
    EXPECT_EQ(bytesOf(BlockCodec::unpackBlock(block.data(), block.size())),
              bytesOf(std::string("abcabcabcabcstuvwxyz")));

    // The stream header claims one byte more than the block holds.
    const Bytes shortBlock(block.begin(), block.end() - 1);
    EXPECT_TRUE(BlockCodec::unpackBlock(shortBlock.data(), shortBlock.size()).isNull());
    // unpackedSize one more than the stream's decompressedSize.
    const Bytes tooLarge = packedBlock(21, stream);
    EXPECT_TRUE(BlockCodec::unpackBlock(tooLarge.data(), tooLarge.size()).isNull());
    // Too short for the block header and a stream header.
    EXPECT_TRUE(BlockCodec::unpackBlock(block.data(), 8).isNull());
    EXPECT_TRUE(BlockCodec::unpackBlock(block.data(), 10).isNull());
    // A stream that fails inside fails the block.
    Bytes broken = block;
    broken[8 + 3 + 4 + 3] = uint8_t(form2Byte(2, 9)[0]);
    EXPECT_TRUE(BlockCodec::unpackBlock(broken.data(), broken.size()).isNull());
}

namespace {

uint32_t testSeed()
{
    const char *fixed = std::getenv("VELA_SEED");
    const uint32_t seed = fixed ? uint32_t(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    std::printf("random seed %u (set VELA_SEED to repeat)\n", seed);
    return seed;
}

Bytes randomBytes(std::mt19937 &rng, size_t size, int alphabet)
{
    Bytes out(size);
    for (uint8_t &byte : out)
        byte = uint8_t(rng() % unsigned(alphabet));
    return out;
}

// Compresses, checks the header the writer rules ask for, decodes with both
// decoders and returns the stream.
Bytes roundTrip(const Bytes &data)
{
    const Bytes stream = bytesOf(BlockCodec::compress(data.data(), data.size()));
    EXPECT_GE(stream.size(), 3u);
    const bool shortHeader = data.size() < 216;
    EXPECT_EQ(bool(stream[0] & 2), !shortHeader) << data.size();
    EXPECT_EQ(stream[0] & 0xFC, 0x4C);
    EXPECT_EQ(BlockCodec::compressedSize(stream.data()), stream.size());
    EXPECT_EQ(BlockCodec::decompressedSize(stream.data()), data.size());
    EXPECT_LE(stream.size(), BlockCodec::headerSize(stream.data()) + data.size());

    Bytes out(data.size() + 1);
    EXPECT_EQ(BlockCodec::decompress(stream.data(), stream.size(), out.data(), data.size()),
              data.size());
    out.resize(data.size());
    EXPECT_EQ(out, data);
    Bytes reference(data.size() + 1);
    if (!data.empty()) {
        EXPECT_EQ(referenceDecompress(stream.data(), stream.size(), reference.data(), data.size()),
                  data.size());
        reference.resize(data.size());
        EXPECT_EQ(reference, data);
    }
    return stream;
}

} // namespace

TEST(BlockCodec, RoundTripSizes)
{
    for (size_t size : {0, 1, 10, 11, 12, 215, 216, 1000}) {
        SCOPED_TRACE(size);
        roundTrip(Bytes(size, 'a'));
        Bytes text;
        while (text.size() < size)
            text.push_back(uint8_t("the quick brown fox "[text.size() % 20]));
        const Bytes stream = roundTrip(text);
        if (size >= 100) {
            EXPECT_EQ(stream[0] & 1, 1);   // repetitive input is compressed
        }
    }
    EXPECT_EQ(roundTrip(Bytes(215, 'a'))[0], 'M');
    EXPECT_EQ(roundTrip(Bytes(216, 'a'))[0], 'O');
    EXPECT_EQ(roundTrip(Bytes{1, 2, 3})[0], 'L');
}

TEST(BlockCodec, RoundTripRandom)
{
    std::mt19937 rng(testSeed());
    for (int round = 0; round < 300; ++round) {
        const size_t size = rng() % 3000;
        const int alphabet = 1 + int(rng() % 8) * (round % 3 == 0 ? 32 : 1);
        Bytes data = randomBytes(rng, size, alphabet);
        // Runs and repeats at assorted distances.
        for (int k = 0; k < 4 && size > 64; ++k) {
            const size_t at = rng() % (size - 32);
            const size_t from = rng() % (at + 1);
            for (size_t n = 0; n < 32 && at + n < size; ++n)
                data[at + n] = data[from + n];
        }
        SCOPED_TRACE(round);
        roundTrip(data);
    }
    const Bytes noise = randomBytes(rng, 100000, 256);
    EXPECT_EQ(roundTrip(noise)[0], 'N');       // incompressible: stored
}

TEST(BlockCodec, LongDistances)
{
    std::mt19937 rng(testSeed());
    // A block repeated after 70 000 bytes: only an offset past 65 535 finds
    // it. Random bytes cost 35/31 of their size as literals; the repeat
    // almost nothing.
    const Bytes block = randomBytes(rng, 70000, 256);
    Bytes twice = block;
    twice.insert(twice.end(), block.begin(), block.end());
    EXPECT_LT(roundTrip(twice).size(), block.size() * 6 / 5);

    // After 140 000 bytes the repeat is out of reach (offsets end at 131 070).
    const Bytes far = randomBytes(rng, 140000, 256);
    Bytes farTwice = far;
    farTwice.insert(farTwice.end(), far.begin(), far.end());
    EXPECT_GE(roundTrip(farTwice).size(), farTwice.size());

    // Long runs: 4-byte forms, and offsets below 16.
    Bytes runs;
    for (int k = 0; k < 50; ++k)
        runs.insert(runs.end(), size_t(rng() % 2000), uint8_t(rng() % 3));
    EXPECT_LT(roundTrip(runs).size(), runs.size() / 10 + 64);
}

TEST(BlockCodec, BusyHashRows)
{
    std::mt19937 rng(testSeed());
    // A few thousand distinct 4-byte words at random alignments: rows and
    // tags shared by many words, rows filled past their length, stale
    // entries out of reach. Every stream still decodes to the input.
    const Bytes words = randomBytes(rng, 4 * 3000, 256);
    for (size_t size : {size_t(5000), size_t(300000)}) {
        Bytes data;
        while (data.size() < size) {
            const size_t at = rng() % (words.size() - 40);
            data.insert(data.end(), words.begin() + long(at), words.begin() + long(at + 4 + rng() % 36));
        }
        SCOPED_TRACE(size);
        roundTrip(data);
    }
}

TEST(BlockCodec, MatchesReferenceDecoderOnDamagedStreams)
{
    std::mt19937 rng(testSeed());
    for (int round = 0; round < 1000; ++round) {
        Bytes data = randomBytes(rng, 1 + rng() % 3000, 1 + int(rng() % 4));
        Bytes stream = bytesOf(BlockCodec::compress(data.data(), data.size()));
        for (int flips = 1 + int(rng() % 3); flips > 0; --flips)
            stream[3 + rng() % (stream.size() - 3)] ^= uint8_t(1u << (rng() % 8));
        const size_t capacity = data.size() + rng() % 3;
        Bytes fast(capacity + 1);
        Bytes plain(capacity + 1);
        const size_t n = BlockCodec::decompress(stream.data(), stream.size(), fast.data(), capacity);
        ASSERT_EQ(n, referenceDecompress(stream.data(), stream.size(), plain.data(), capacity))
            << round;
        fast.resize(n);
        plain.resize(n);
        ASSERT_EQ(fast, plain) << round;
    }
}

TEST(BlockCodec, PackBlockRoundTrip)
{
    for (int size : {0, 1, 215, 216, 5000}) {
        QByteArray data(size, 'q');
        EXPECT_EQ(BlockCodec::unpackBlock(BlockCodec::packBlock(data)), data) << size;
    }
}
