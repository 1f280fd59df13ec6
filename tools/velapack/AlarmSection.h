// The "alarms" section of the project JSON (docs/project-json.md): one alarm
// group record of alarming.dat per entry, its conditions by field name.
#pragma once

#include "CompilerSection.h"

#include <QByteArray>
#include <QJsonValue>

namespace vela {

// Appends the group records of `alarms` (an array) to `records`; false, with
// the compiler's error set, on bad input.
bool compileAlarms(const QJsonValue &alarms, SectionCompiler &compiler, QByteArray *records);

} // namespace vela
