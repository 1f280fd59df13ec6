// Pairs of demo packages for the diff's tests and benchmark: the demo
// project compiled as it is and with one edit of its JSON.
#pragma once

#include "DiffReport.h"

#include <QJsonObject>
#include <functional>

namespace velapack {

// The demo project's JSON (VELA_DEMO_DIR/demo.json).
QJsonObject demoProject();

// The project compiled into package bytes, files taken from VELA_DEMO_DIR;
// an empty array when it does not compile.
QByteArray buildProject(const QJsonObject &project);

// The layers of the project named `name`, by index.
int layerNamed(const QJsonObject &project, const QString &name);

// The clock the layer pictures are drawn at: 2026-05-14 10:09:36 UTC.
constexpr int64_t pairClock = 1778753376;

// The diff of two packages with their layer pictures (LayerChoice), as the
// command makes it; `error` says why when a package does not load.
bool diffPackages(const QByteArray &oldPackage, const QByteArray &newPackage, LayerChoice choice, DiffResult *result,
                  QString *error);

} // namespace velapack
