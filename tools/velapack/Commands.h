// velapack commands. Each takes its own arguments (after the command name)
// and returns the exit status: 0 done, 1 bad input, 2 usage error.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velapack {

enum ExitStatus { Success = 0, BadInput = 1, UsageError = 2 };

// One line on stderr naming what is wrong and where; returns BadInput.
int fail(const QString &message);
// True, after a line on stderr, when writing `output` would write over one of
// `inputs` (OwnInputs.h): the command then writes nothing and ends with
// UsageError.
bool refusesOverwrite(const QString &output, const QStringList &inputs);

int compressCommand(const QStringList &args);
int decompressCommand(const QStringList &args);
int listCommand(const QStringList &args);
int unpackCommand(const QStringList &args);
int packCommand(const QStringList &args);
int checkCommand(const QStringList &args);
int fontCommand(const QStringList &args);
int buildCommand(const QStringList &args);
// build --watch PROJECT.json PACKAGE: builds, then builds again whenever a
// file under the project's folder changes; runs until it is stopped.
int watchBuildCommand(const QStringList &args);
// diff OLD NEW [options]: what NEW changes against OLD (DiffCommand.cpp); its
// own exit status: 0 same, 1 different, 2 trouble.
int diffCommand(const QStringList &args);

// PROJECT.json compiled into package bytes; null, with `error` saying what
// and where, when it does not compile. `inputs` gets the project's file and
// every file it read.
QByteArray buildPackage(const QString &projectPath, QString *error, QStringList *inputs);
// The checks of `check` on the bytes of a package named `name` in messages:
// the player's own load and size limits (a problem there means the player
// would not run it; `loads` tells) and then every reference the player would
// skip, each line prefixed with `skippedLabel`. Prints a line per problem on
// stderr and returns how many there were.
int reviewPackage(const QString &name, const QByteArray &package, const QString &skippedLabel, bool *loads);
// Writes the package file whole (a new file renamed over the old one).
bool writePackage(const QString &path, const QByteArray &package, QString *error);

} // namespace velapack
