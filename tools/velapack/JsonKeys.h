// Duplicate keys in JSON text. QJsonDocument keeps the last of two equal
// keys of an object without a word; a project that names a field twice is
// a mistake the user should hear of.
#pragma once

#include <QByteArray>
#include <QString>

namespace vela {

// The first key that an object of `json` (a document QJsonDocument accepts)
// repeats: its JSON path in the compiler's form (layers[2].objects[0].x1),
// and its line in `line`; an empty string when no object repeats a key.
// Keys compare as written, escapes undecoded.
QString repeatedKey(const QByteArray &json, int *line);

} // namespace vela
