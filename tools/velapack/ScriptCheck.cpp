/*
 * Goes through each script header, finds its run of commands in the shared command table and tests
 * each stored command on its own. Jump targets are compared with the range the header declares,
 * register numbers with the engine's register count. Command positions are record numbers in the
 * whole table, not offsets within the script, and the messages print both. Findings are only
 * appended to the caller's list.
 */
#include "ScriptCheck.h"

#include "data/ScriptEngine.h"
#include "package/ScriptRecords.h"

#include <algorithm>

namespace vela {
namespace {

bool isJump(uint16_t opcode)
{
    return opcode == ScriptOpcode::jump || opcode == ScriptOpcode::branch;
}

// The registers a command names: operands of the register kind (C is a jump
// distance in jumps), and RA, RB, RC of the register opcodes.
QList<uint32_t> namedRegisters(const ConstScriptCommand &command)
{
    // A register can appear twice, once as an operand and once through the opcode; the caller
    // stops at the first bad one, so this gives no second report.
    QList<uint32_t> registers;
    const uint16_t opcode = command.opcode();
    if (command.kindA() == OperandKind::registerNumber)
        registers << command.addressA();
    if (command.kindB() == OperandKind::registerNumber)
        registers << command.addressB();
    if (command.kindC() == OperandKind::registerNumber && !isJump(opcode))
        registers << command.addressC();
    if (opcode >= ScriptOpcode::equal && opcode <= ScriptOpcode::logicalAnd)
        registers << command.addressA();
    // These range tests depend on the numeric order of the opcodes. Those strictly between
    // notEqual and logicalOr contribute RA alone here, as they take neither this branch nor the
    // one for RB.
    const bool setsRc = opcode <= ScriptOpcode::notEqual || opcode >= ScriptOpcode::logicalOr;
    if (opcode >= ScriptOpcode::equal && opcode <= ScriptOpcode::logicalAnd && setsRc)
        registers << command.addressC();
    if (opcode == ScriptOpcode::logicalOr || opcode == ScriptOpcode::logicalAnd)
        registers << command.addressB();
    return registers;
}

void checkCommand(const ConstScriptCommand &command, uint64_t index, uint64_t first, uint64_t end,
                  const QString &where, QStringList *problems)
{
    QList<int32_t> distances;
    if (isJump(command.opcode()))
        distances << command.jumpDistance();
    if (command.opcode() == ScriptOpcode::branch)
        distances << command.elseDistance();
    for (const int32_t distance : distances) {
        // Distances count from the following command: at record 12 a distance of 0 leads to 13 and
        // -3 leads to 10. Signed arithmetic keeps a target before record 0 negative, so it is
        // still caught.
        const int64_t target = int64_t(index) + distance + 1;
        // A target equal to `end` is accepted. For a script at records 10 to 14, `end` is 15, and
        // 10 to 15 pass.
        if (target < int64_t(first) || target > int64_t(end))
            problems->append(where + QStringLiteral("jumps to command %1, outside the script (%2 to %3); "
                                                    "the player ends the script there")
                                         .arg(target).arg(first).arg(int64_t(end) - 1));
    }
    for (const uint32_t n : namedRegisters(command))
        if (n >= ScriptEngine::registerCount) {
            problems->append(where + QStringLiteral("register %1 is above %2; the player reads it as 0 "
                                                    "and drops stores to it")
                                         .arg(n).arg(ScriptEngine::registerCount - 1));
            // One register report per command is enough.
            break;
        }
}

} // namespace

void checkScripts(const QByteArray &headers, const QByteArray &commands, QStringList *problems)
{
    const uint64_t commandCount = uint64_t(commands.size()) / scriptCommandSize;
    const auto *commandBytes = reinterpret_cast<const uint8_t *>(commands.constData());
    const size_t scriptCount = size_t(headers.size()) / scriptRecordSize;
    for (size_t i = 0; i < scriptCount; ++i) {
        const ConstScriptRecord script(reinterpret_cast<const uint8_t *>(headers.constData()) + i * scriptRecordSize);
        const uint64_t first = script.firstCommand();
        const uint64_t end = first + script.commandCount();
        if (end > commandCount)
            problems->append(QStringLiteral("script %1: commands %2 to %3 pass the end of scriptcmd.dat (%4 commands); "
                                            "the script ends there")
                                 .arg(i).arg(first).arg(int64_t(end) - 1).arg(commandCount));
        // Only stored commands are read, while jumps are still measured against the declared end.
        // With 100 commands stored and a script declaring 90 to 109, records 90 to 99 are visited
        // and a jump to 105 is not reported.
        for (uint64_t index = first; index < std::min(end, commandCount); ++index) {
            const QString where = QStringLiteral("script %1 command %2 (record %3): ").arg(i).arg(index - first).arg(index);
            checkCommand(ConstScriptCommand(commandBytes + index * scriptCommandSize), index, first, end, where, problems);
        }
    }
}

} // namespace vela
