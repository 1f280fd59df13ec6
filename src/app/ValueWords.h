// The words of the tools' typed system-block access: velarun's `read` and
// `write` commands and the player's watch list read numbers and print values
// alike.
//
// Header only: velarun includes it as it includes DeviceFrames.h.
#pragma once

#include "data/ValueTypes.h"

#include <QString>
#include <cstdint>

namespace vela {

// A whole number, decimal or "0x" hex.
inline bool parseWholeNumber(const QString &text, int64_t *value)
{
    bool ok = false;
    *value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                                        : text.toLongLong(&ok, 10);
    return ok;
}

// A value of a typed read in decimal: signed for the signed types.
inline QString formatValue(int32_t value, int type)
{
    return valueTypeInfo(type).isSigned ? QString::number(value) : QString::number(uint32_t(value));
}

} // namespace vela
