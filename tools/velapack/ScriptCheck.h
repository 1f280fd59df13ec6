// The script part of `velapack check`: what the script engine would cut
// short in script.dat and scriptcmd.dat.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace vela {

// One line per problem, naming the script and the command (its index within
// the script and its record in scriptcmd.dat): a jump or branch whose target
// lies before the script or past its end (a jump to just after the last
// command is the script's ordinary end), a register number above 34 (an
// operand of the register kind, or RA, RB, RC of the register opcodes), and
// a script whose command range passes the end of scriptcmd.dat. `headers`
// and `commands` are the unpacked script.dat and scriptcmd.dat.
void checkScripts(const QByteArray &headers, const QByteArray &commands, QStringList *problems);

} // namespace vela
