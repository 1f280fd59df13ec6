// The alarm part of `velapack check`: references of the alarm group records
// that the player would skip.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <cstdint>

namespace vela {

// One line per problem of the unpacked alarming.dat `alarms`: an information
// screen past the `layerCount` layers, more conditions than a group holds,
// network alarm records (input or output) that pass the end of the system
// block, and indirect texts "%[ddddd]" whose address gives an empty text.
void checkAlarms(const QByteArray &alarms, uint32_t layerCount, QStringList *problems);

} // namespace vela
