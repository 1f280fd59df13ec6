// The alignment of two record tables: which old record became which new one.
// Records equal in both are matched by a longest common subsequence; the
// records left between two matches are paired by index, and what is left
// over was removed (old) or inserted (new). An object inserted in the middle
// of a table is then one insertion, not a change of every record after it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <cstdint>

namespace velapack {

struct RecordPair {
    int oldIndex;   // -1: the record was inserted
    int newIndex;   // -1: the record was removed
};

// The records of `table`, whole records of `size` bytes only.
QList<QByteArray> splitRecords(const QByteArray &table, size_t size);

// The pairs in table order (old and new indexes both rise).
QList<RecordPair> alignRecords(const QList<QByteArray> &oldRecords, const QList<QByteArray> &newRecords);

// Pairs each removed record with an inserted one of the same bytes: the
// record only moved. The pairs then no longer rise in order.
void pairMovedRecords(const QList<QByteArray> &oldRecords, const QList<QByteArray> &newRecords,
                      QList<RecordPair> *pairs);

// Old index -> new index of the records present in both.
QHash<uint32_t, uint32_t> indexMap(const QList<RecordPair> &pairs);

} // namespace velapack
