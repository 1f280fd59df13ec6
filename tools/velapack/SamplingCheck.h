// The sampling part of `velapack check`: sampling records that the sampling
// task would not run, and trend objects that name a sampling it has not.
#pragma once

#include "package/ScreenRecords.h"

#include <QByteArray>
#include <QStringList>

namespace vela {

// One line per problem of `samplings` (sampling.dat as stored): a record
// that is not run (more than 20 channels, no rows, a period outside
// 1..86400, fewer values than rows x channels, a buffer past the panel's
// sample budget), records past the 100th; then every trend frame, curve and
// controller (types 22..24) of `screens` whose sampling index (pictureRef)
// is past the samplings the player loads.
void checkSamplings(const QByteArray &samplings, const ConstScreenTables &screens, QStringList *problems);

} // namespace vela
