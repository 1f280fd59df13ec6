#include "Alignment.h"

#include <algorithm>
#include <vector>

namespace velapack {

namespace {

// Above this many table cells [old records x new records] the middle of two
// tables is paired by index instead: the table would take more than 16 MiB.
constexpr size_t maxLcsCells = size_t(4) << 20;

// Pairs old[o0, o1) with new[n0, n1) by index; the rest removed or inserted.
void pairByIndex(int o0, int o1, int n0, int n1, QList<RecordPair> *pairs)
{
    for (; o0 < o1 && n0 < n1; ++o0, ++n0)
        pairs->append({o0, n0});
    for (; o0 < o1; ++o0)
        pairs->append({o0, -1});
    for (; n0 < n1; ++n0)
        pairs->append({-1, n0});
}

// The middle old[o0, o1) and new[n0, n1), aligned by a longest common
// subsequence of equal records.
void alignMiddle(const QList<QByteArray> &old, const QList<QByteArray> &neu, int o0, int o1, int n0, int n1,
                 QList<RecordPair> *pairs)
{
    const size_t rows = size_t(o1 - o0) + 1, columns = size_t(n1 - n0) + 1;
    if (rows * columns > maxLcsCells) {
        pairByIndex(o0, o1, n0, n1, pairs);
        return;
    }
    // length[i][j]: the longest common subsequence of old[o0 + i ..] and new[n0 + j ..].
    std::vector<uint32_t> length(rows * columns, 0);
    for (int i = o1 - o0 - 1; i >= 0; --i)
        for (int j = n1 - n0 - 1; j >= 0; --j)
            length[size_t(i) * columns + size_t(j)] =
                old[o0 + i] == neu[n0 + j] ? length[size_t(i + 1) * columns + size_t(j + 1)] + 1
                                           : std::max(length[size_t(i + 1) * columns + size_t(j)],
                                                      length[size_t(i) * columns + size_t(j + 1)]);
    int i = 0, j = 0, gapOld = 0, gapNew = 0;
    while (i < o1 - o0 && j < n1 - n0) {
        if (old[o0 + i] == neu[n0 + j]) {
            pairByIndex(o0 + gapOld, o0 + i, n0 + gapNew, n0 + j, pairs);
            pairs->append({o0 + i, n0 + j});
            gapOld = ++i, gapNew = ++j;
        } else if (length[size_t(i + 1) * columns + size_t(j)] >= length[size_t(i) * columns + size_t(j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
    pairByIndex(o0 + gapOld, o1, n0 + gapNew, n1, pairs);
}

} // namespace

QList<QByteArray> splitRecords(const QByteArray &table, size_t size)
{
    QList<QByteArray> records;
    for (size_t offset = 0; size > 0 && offset + size <= size_t(table.size()); offset += size)
        records.append(table.mid(int(offset), int(size)));
    return records;
}

QList<RecordPair> alignRecords(const QList<QByteArray> &oldRecords, const QList<QByteArray> &newRecords)
{
    // The common head and tail first: with a few edits the middle is small.
    const int oldCount = int(oldRecords.size()), newCount = int(newRecords.size());
    int head = 0;
    const int shorter = std::min(oldCount, newCount);
    while (head < shorter && oldRecords[head] == newRecords[head])
        ++head;
    int tail = 0;
    while (tail < shorter - head && oldRecords[oldCount - 1 - tail] == newRecords[newCount - 1 - tail])
        ++tail;
    QList<RecordPair> pairs;
    for (int k = 0; k < head; ++k)
        pairs.append({k, k});
    alignMiddle(oldRecords, newRecords, head, oldCount - tail, head, newCount - tail, &pairs);
    for (int k = tail; k > 0; --k)
        pairs.append({oldCount - k, newCount - k});
    return pairs;
}

void pairMovedRecords(const QList<QByteArray> &oldRecords, const QList<QByteArray> &newRecords,
                      QList<RecordPair> *pairs)
{
    QHash<QByteArray, QList<int>> inserted;   // bytes -> positions in `pairs`
    for (int k = 0; k < pairs->size(); ++k)
        if (pairs->at(k).oldIndex < 0)
            inserted[newRecords[pairs->at(k).newIndex]].append(k);
    QList<int> taken;
    for (RecordPair &pair : *pairs) {
        if (pair.newIndex >= 0)
            continue;
        QList<int> &same = inserted[oldRecords[pair.oldIndex]];
        if (same.isEmpty())
            continue;
        const int position = same.takeFirst();
        pair.newIndex = pairs->at(position).newIndex;
        taken.append(position);
    }
    std::sort(taken.begin(), taken.end());
    for (int k = taken.size() - 1; k >= 0; --k)
        pairs->removeAt(taken[k]);
}

QHash<uint32_t, uint32_t> indexMap(const QList<RecordPair> &pairs)
{
    QHash<uint32_t, uint32_t> map;
    for (const RecordPair &pair : pairs)
        if (pair.oldIndex >= 0 && pair.newIndex >= 0)
            map.insert(uint32_t(pair.oldIndex), uint32_t(pair.newIndex));
    return map;
}

} // namespace velapack
