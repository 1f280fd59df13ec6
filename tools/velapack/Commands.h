// velapack commands. Each takes its own arguments (after the command name)
// and returns the exit status: 0 done, 1 bad input, 2 usage error.
#pragma once

#include <QString>
#include <QStringList>

namespace velapack {

enum ExitStatus { Success = 0, BadInput = 1, UsageError = 2 };

// One line on stderr naming what is wrong and where; returns BadInput.
int fail(const QString &message);

int compressCommand(const QStringList &args);
int decompressCommand(const QStringList &args);
int listCommand(const QStringList &args);
int unpackCommand(const QStringList &args);
int packCommand(const QStringList &args);
int checkCommand(const QStringList &args);
int fontCommand(const QStringList &args);
int buildCommand(const QStringList &args);

} // namespace velapack
