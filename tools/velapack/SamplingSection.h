// The "samplings" section of the project JSON (docs/project-json.md): one
// sampling record of sampling.dat per entry, its channels' value references
// by field name.
#pragma once

#include "CompilerSection.h"

#include <QByteArray>
#include <QJsonValue>

namespace vela {

// Appends the sampling records of `samplings` (an array) to `records`;
// false, with the compiler's error set, on bad input.
bool compileSamplings(const QJsonValue &samplings, SectionCompiler &compiler, QByteArray *records);

} // namespace vela
