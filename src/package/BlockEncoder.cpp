// The level-3 stream writer: a hash-row match finder and a cost-based parse.
//
// The parse works on chunks of the input. Within a chunk it finds, for every
// position, the cheapest way (in bits) to reach it from the chunk's start by
// literals and back-references, then walks the cheapest path back and writes
// it. Two shortcuts keep it fast: positions inside a match of skipLength or
// more are not searched, and a match of niceLength or more is taken at once
// (long repeats such as zero fill in binaries).
#include "package/BlockCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vela {
namespace {

constexpr uint32_t minOffset = 3;
constexpr uint32_t maxOffset = 131070;
constexpr uint32_t minLength = 3;
constexpr uint32_t maxLength = 258;          // the 4-byte form's limit
constexpr size_t tailLiterals = 4;           // no back-reference ends closer to the end
constexpr size_t tailSpan = 11;              // nor starts closer to the end
constexpr size_t shortHeaderLimit = 216;     // inputs below this get the 3-byte header

// Parse tuning, found by measuring a mixed corpus (docs/codec.md).
constexpr uint32_t niceLength = 64;          // take a match this long without weighing
constexpr uint32_t rowWays = 8;              // positions kept per 4-byte hash (one tag byte each)
constexpr size_t chunkSize = 2048;           // positions per parse chunk
constexpr uint32_t skipLength = 5;           // matches whose inside is not searched

// Item costs in 1/31 bit: each item takes one flag of a 32-bit control word
// that carries 31 flags (32 units), plus 8 bits (248 units) per stream byte.
constexpr uint32_t flagCost = 32;
constexpr uint32_t byteCost = 248;
constexpr uint32_t literalCost = flagCost + byteCost;
// Decoding a back-reference takes longer than a run of literals, so each one
// is charged half a byte more than its size: that drops the references that
// barely pay, which slow the decoder most (docs/codec.md has the figures).
constexpr uint32_t referencePenalty = byteCost / 2;

// Stream bytes of the cheapest back-reference form for (offset, length).
inline uint32_t referenceBytes(uint32_t offset, uint32_t length)
{
    if (length == 3)
        return offset < 64 ? 1 : offset < 16384 ? 2 : 3;
    if (length <= 18 && offset < 1024)
        return 2;
    return length <= 33 ? 3 : 4;
}

inline uint32_t referenceCost(uint32_t offset, uint32_t length)
{
    return referencePenalty + flagCost + byteCost * referenceBytes(offset, length);
}

inline uint32_t load32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint64_t load64(const uint8_t *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Length of the common prefix of a and b, at most `limit` bytes; a + limit
// and b + limit must both lie inside the input.
inline uint32_t commonLength(const uint8_t *a, const uint8_t *b, uint32_t limit)
{
    uint32_t n = 0;
    while (n + 8 <= limit) {
        const uint64_t diff = load64(a + n) ^ load64(b + n);
        if (diff)
            return n + uint32_t(__builtin_ctzll(diff) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

struct Match {
    uint32_t offset;
    uint32_t length;
};

// Offsets below this many bytes are decoded byte by byte; an equally cheap
// offset at least this long is preferred.
constexpr uint32_t wideCopyOffset = 16;

// Offsets of one class cost the same in every back-reference form.
inline int offsetClass(uint32_t offset)
{
    return offset < 64 ? 0 : offset < 1024 ? 1 : offset < 16384 ? 2 : 3;
}

// Finds back-references of 4 bytes or more through a hash table that keeps,
// for each 4-byte hash, a row of its most recent positions and one tag byte
// per position (8 more bits of the hash). A row fills one cache line, so a
// search waits for one memory access; it compares the 8 tags at once and
// reads the input only at positions whose tag agrees. The row of a position
// a few bytes ahead is fetched early. The table is sized to the input, so
// that small inputs stay cheap.
// (3-byte matches are not searched: they save at most 2 bytes, and decoding
// them costs as much time as a long one.)
class MatchFinder {
public:
    MatchFinder(const uint8_t *data, size_t size, size_t matchEnd)
        : data_(data), matchEnd_(matchEnd),
          rowMask_((size_t(1) << tableBits(size / rowWays, maxRowBits)) - 1), rows_(rowMask_ + 1)
    {
    }

    // Adds position p (p + 4 <= the input size).
    void insert(uint32_t p)
    {
        push(advance(p), p);
    }

    // Inserts p and lists the matches at p into `out`, returning their count:
    // strictly increasing lengths, each the cheapest way to reach its length
    // and every length below it down to the previous one's. Needs
    // p + 4 <= matchEnd.
    int find(uint32_t p, Match *out)
    {
        const uint8_t *cur = data_ + p;
        const uint32_t word = load32(cur);
        const uint32_t limit = uint32_t(std::min<size_t>(maxLength, matchEnd_ - p));
        const Slot slot = advance(p);
        const Row &row = rows_[slot.row];
        int count = 0;

        // Bit 8k + 7 set where tag k may equal ours (a borrow can set a few
        // more; the word test below sorts those out). Newest first, so
        // offsets only grow.
        const uint64_t diff = row.tags ^ (slot.tag * 0x0101010101010101ull);
        uint64_t candidates = (diff - 0x0101010101010101ull) & ~diff & 0x8080808080808080ull;
        for (; candidates; candidates &= candidates - 1) {
            const uint32_t c = row.positions[__builtin_ctzll(candidates) >> 3];
            if (c == none || p - c > maxOffset)
                break;
            const uint32_t offset = p - c;
            if (offset < minOffset || load32(data_ + c) != word)
                continue;                              // too near, or another word of this row
            const uint32_t best = count ? out[count - 1].length : minLength - 1;
            const bool widen = count && out[count - 1].offset < wideCopyOffset
                && offset >= wideCopyOffset && offsetClass(offset) == 0;
            if (best >= limit || (!widen && cur[best] != data_[c + best]))
                continue;
            const uint32_t length = 4 + commonLength(cur + 4, data_ + c + 4, limit - 4);
            if (length < best || (length == best && !widen))
                continue;
            // A longer match of the same offset class is as cheap for every
            // length, so it replaces the previous one.
            if (count && offsetClass(out[count - 1].offset) == offsetClass(offset))
                --count;
            out[count++] = {offset, length};
            if (length >= niceLength)
                break;
        }
        push(slot, p);
        return count;
    }

    static constexpr int maxMatches = rowWays;   // at most one per row entry

private:
    static constexpr uint32_t none = 0xFFFFFFFFu;
    static constexpr int maxRowBits = 14;        // 1 MiB of rows at most
    static constexpr uint32_t prefetchDistance = 8; // bytes ahead whose row is fetched early

    struct alignas(64) Row {
        uint64_t tags = 0;                     // the tag of position k in byte k
        uint32_t positions[rowWays] = {none, none, none, none, none, none, none, none};
    };
    static_assert(rowWays == 8 && sizeof(Row) == 64, "a row is 8 positions in one cache line");

    struct Slot {
        size_t row;
        uint64_t tag;
    };

    // Bits of a table for `count` entries: enough to hold them, 8 to `max`.
    static int tableBits(size_t count, int max)
    {
        int bits = 8;
        while (bits < max && (size_t(1) << bits) < count)
            ++bits;
        return bits;
    }

    // The hash of the 4 bytes at p.
    uint64_t hashAt(uint32_t p) const { return uint64_t(load32(data_ + p)) * 0x9E3779B97F4A7C15ull; }

    // The row of a hash (its top bits; a smaller table keeps their low end)
    // and its tag (the next 8).
    Slot slotOf(uint64_t hash) const
    {
        return {size_t(hash >> (64 - maxRowBits)) & rowMask_, (hash >> (56 - maxRowBits)) & 0xFF};
    }

    // The slot of position p; asks for the row of p + prefetchDistance.
    // Always inlined: GCC counts a function that only prefetches as free of
    // side effects and deletes the calls to it that it does not inline.
    __attribute__((always_inline)) Slot advance(uint32_t p) const
    {
        if (p + prefetchDistance <= matchEnd_)
            __builtin_prefetch(&rows_[slotOf(hashAt(p + prefetchDistance)).row]);
        return slotOf(hashAt(p));
    }

    // Makes p the newest position of its row, dropping the oldest: positions
    // 0-6 move to 1-7 by two overlapping 16-byte copies.
    void push(const Slot &slot, uint32_t p)
    {
        Row &row = rows_[slot.row];
        uint8_t *bytes = reinterpret_cast<uint8_t *>(row.positions);
        uint8_t newer[16], older[16];
        std::memcpy(newer, bytes, 16);
        std::memcpy(older, bytes + 12, 16);
        std::memcpy(bytes + 16, older, 16);
        std::memcpy(bytes + 4, newer, 16);
        row.positions[0] = p;
        row.tags = row.tags << 8 | slot.tag;
    }

    const uint8_t *data_;
    size_t matchEnd_;
    size_t rowMask_;
    std::vector<Row> rows_;            // positions newest first
};

// Appends items to a compressed payload: control words of 31 flags with the
// sentinel in bit 31, each followed by the items it governs.
class StreamWriter {
public:
    explicit StreamWriter(uint8_t *out) : out_(out), pos_(0) {}

    // Appends `count` literals: their flags are 0, so whole runs are copied
    // between control words.
    void literals(const uint8_t *bytes, size_t count)
    {
        while (count > 0) {
            openWord();
            const size_t n = std::min<size_t>(count, size_t(31 - flags_));
            for (size_t k = 0; k < n; ++k)      // mostly a few bytes: no call
                out_[pos_ + k] = bytes[k];
            pos_ += n;
            bytes += n;
            count -= n;
            flags_ += int(n);
        }
    }

    void reference(uint32_t offset, uint32_t length)
    {
        flag(1);
        switch (referenceBytes(offset, length)) {
        case 1:
            out_[pos_++] = uint8_t(offset << 2);
            break;
        case 2:
            if (length == 3 && offset >= 1024)
                put(offset << 2 | 1, 2);                       // 14-bit offset, length 3
            else
                put(offset << 6 | (length - 3) << 2 | 2, 2);   // 10-bit offset
            break;
        case 3:
            put(offset << 7 | (length - 2) << 2 | 3, 3);
            break;
        default:
            put(offset << 15 | (length - 3) << 7 | 3, 4);
            break;
        }
    }

    // Writes the last control word; returns the payload size in bytes.
    size_t finish()
    {
        if (flags_)
            putWord(control_, word_ | 1u << 31);
        return pos_;
    }

private:
    // Makes room for one more flag: closes a full control word, opens a new one.
    void openWord()
    {
        if (flags_ == 31) {
            putWord(control_, word_ | 1u << 31);
            flags_ = 0;
        }
        if (flags_ == 0) {
            control_ = pos_;
            pos_ += 4;
            word_ = 0;
        }
    }

    void flag(uint32_t bit)
    {
        openWord();
        word_ |= bit << flags_++;
    }

    void put(uint32_t value, int bytes)
    {
        for (int k = 0; k < bytes; ++k)
            out_[pos_++] = uint8_t(value >> (8 * k));
    }

    void putWord(size_t at, uint32_t value)
    {
        for (int k = 0; k < 4; ++k)
            out_[at + k] = uint8_t(value >> (8 * k));
    }

    uint8_t *out_;
    size_t pos_;
    size_t control_ = 0;
    uint32_t word_ = 0;
    int flags_ = 0;
};

// The cheapest known arrival at one position of a parse chunk: its cost from
// the chunk's start and the last item on the way.
struct ParseNode {
    uint32_t cost;
    uint32_t item;          // offset << 9 | length; length 1 is a literal

    uint32_t length() const { return item & 0x1FF; }
    uint32_t offset() const { return item >> 9; }
};
static_assert(maxLength < 0x200 && maxOffset < 0x800000, "an item fits its 32 bits");

class Parser {
public:
    Parser(const uint8_t *data, size_t size, StreamWriter *writer)
        : data_(data), size_(size), matchEnd_(size > tailLiterals ? size - tailLiterals : 0),
          finder_(data, size, matchEnd_), writer_(writer), nodes_(chunkSize + 1),
          path_(chunkSize)
    {
        const uint32_t classOffsets[4] = {minOffset, 64, 1024, 16384};
        for (int c = 0; c < 4; ++c) {
            for (uint32_t length = minLength; length <= maxLength; ++length)
                referenceCosts_[c][length] = referenceCost(classOffsets[c], length);
        }
    }

    void run()
    {
        // The decoder reads every item from the first literal in the last
        // 11 output bytes on as a literal, so back-references start before
        // those 11 bytes (and end before the last 4).
        const size_t referenceStartEnd = size_ > tailSpan ? size_ - tailSpan : 0;
        size_t start = 0;
        while (start < referenceStartEnd)
            start = parseChunk(start, std::min(start + chunkSize, referenceStartEnd));
        writer_->literals(data_ + start, size_ - start);
    }

private:
    // Parses [start, end) and writes it; returns where the next chunk starts
    // (beyond `end` when a long match was taken).
    size_t parseChunk(size_t start, size_t end)
    {
        const size_t span = end - start;
        nodes_[0].cost = 0;
        size_t ready = 0;   // nodes [0, ready] hold arrivals; a chunk often ends early
        size_t nextBatch = 0;
        Match matches[MatchFinder::maxMatches];
        size_t searchFrom = 0;
        for (size_t k = 0; k < span; ++k) {
            // Positions below nextBatch reach no node beyond `ready`; at
            // nextBatch the nodes up to twice the longest match ahead are made
            // ready.
            if (k == nextBatch) {
                const size_t batchEnd = std::min(span, k + 2 * maxLength);
                while (ready < batchEnd)
                    nodes_[++ready].cost = UINT32_MAX;
                nextBatch = k + maxLength;
            }
            const uint32_t p = uint32_t(start + k);
            const uint32_t here = nodes_[k].cost;
            relax(k + 1, here + literalCost, 1);
            // Inside a match of skipLength or more, later matches rarely pay
            // for the search.
            if (k < searchFrom) {
                finder_.insert(p);
                continue;
            }
            const int count = finder_.find(p, matches);
            if (count == 0)
                continue;
            const Match longest = matches[count - 1];
            if (longest.length >= niceLength) {
                emitPath(start, k);
                writer_->reference(longest.offset, longest.length);
                for (uint32_t q = p + 1; q < p + longest.length; ++q)
                    finder_.insert(q);
                return p + longest.length;
            }
            if (longest.length >= skipLength) {
                searchFrom = k + longest.length;
                // Positions up to its end are not searched, so they are left
                // by literals only; reaching one of them by any of these
                // matches and going on by literals always costs more than
                // the longest match. (One cut short by the chunk's end is
                // weighed at every length below.)
                if (k + longest.length <= span) {
                    relax(k + longest.length,
                          here + referenceCosts_[offsetClass(longest.offset)][longest.length],
                          longest.offset << 9 | longest.length);
                    continue;
                }
            }
            uint32_t length = minLength;
            for (int i = 0; i < count; ++i) {
                const Match m = matches[i];
                const uint32_t *costs = referenceCosts_[offsetClass(m.offset)];
                const uint32_t item = m.offset << 9;
                for (; length <= m.length && k + length <= span; ++length)
                    relax(k + length, here + costs[length], item | length);
            }
        }
        // Arrivals beyond `end` are dropped: the path must end exactly there.
        emitPath(start, span);
        return end;
    }

    void relax(size_t at, uint32_t cost, uint32_t item)
    {
        if (cost < nodes_[at].cost)
            nodes_[at] = {cost, item};
    }

    // Writes the cheapest path from the chunk's start to chunk position `to`.
    void emitPath(size_t start, size_t to)
    {
        size_t items = 0;
        for (size_t k = to; k > 0; k -= nodes_[k].length())
            path_[items++] = uint32_t(k);
        size_t k = 0;
        size_t literals = 0;   // the literals just before k, not written yet
        while (items > 0) {
            const size_t next = path_[--items];
            const ParseNode &node = nodes_[next];
            if (node.length() == 1) {
                ++literals;
            } else {
                writer_->literals(data_ + start + k - literals, literals);
                literals = 0;
                writer_->reference(node.offset(), node.length());
            }
            k = next;
        }
        writer_->literals(data_ + start + k - literals, literals);
    }

    const uint8_t *data_;
    size_t size_;
    size_t matchEnd_;
    MatchFinder finder_;
    StreamWriter *writer_;
    std::vector<ParseNode> nodes_;
    std::vector<uint32_t> path_;
    uint32_t referenceCosts_[4][maxLength + 1];   // by offset class and length
};

void writeHeader(uint8_t *p, bool compressed, bool shortHeader, size_t total, size_t size)
{
    p[0] = uint8_t(0x4C | (shortHeader ? 0 : 2) | (compressed ? 1 : 0));
    if (shortHeader) {
        p[1] = uint8_t(total);
        p[2] = uint8_t(size);
    } else {
        const uint32_t sizes[2] = {uint32_t(total), uint32_t(size)};
        std::memcpy(p + 1, sizes, 8);   // little-endian hosts only, like the panel
    }
}

} // namespace

QByteArray BlockCodec::compress(const uint8_t *data, size_t size)
{
    const bool shortHeader = size < shortHeaderLimit;
    const size_t header = shortHeader ? shortHeaderSize : longHeaderSize;
    const size_t stored = header + size;

    // Every item takes at most as many stream bytes as it covers, plus one
    // control word per 31 items; that bound also holds a stored stream.
    const size_t bound = header + size + 4 * (size / 31 + 1);
    if (bound > size_t(INT32_MAX) - 64)
        return {};
    QByteArray out(int(bound), Qt::Uninitialized);
    uint8_t *p = reinterpret_cast<uint8_t *>(out.data());
    StreamWriter writer(p + header);
    Parser(data, size, &writer).run();
    const size_t total = header + writer.finish();

    if (total < stored && (!shortHeader || total <= 255)) {
        writeHeader(p, true, shortHeader, total, size);
        out.resize(int(total));
    } else {
        writeHeader(p, false, shortHeader, stored, size);
        if (size)
            std::memcpy(p + header, data, size);
        out.resize(int(stored));
    }
    return out;
}

} // namespace vela
