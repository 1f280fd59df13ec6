// The tools window's watch list: named system-block addresses with their
// value types, kept in a JSON file beside the package (PACKAGE.watch):
//
//   {"watch": [{"name": "setpoint", "address": 16384, "type": 5, "bit": 0}]}
#pragma once

#include "ValueExchange.h"

#include <QString>
#include <vector>

namespace vela {

struct WatchEntry {
    QString name;
    ValueAddress where;
};

// Whether the tools can read and write `type`: the typed codes and a single bit.
bool watchableType(int type);

// The watch file of a package file; the built-in package's lies in the
// user's configuration folder.
QString watchFileOf(const QString &packagePath);

class WatchList {
public:
    std::vector<WatchEntry> entries;

    // Reads `path`; a missing file is an empty list. A file that is not such
    // a list leaves the entries empty and says why. Entries outside the
    // system block or of a type the tools cannot read are left out.
    bool load(const QString &path, QString *error);
    bool save(const QString &path) const;
    std::vector<ValueAddress> addresses() const;
};

} // namespace vela
