// The script engine: runs the project's scripts (script.dat headers, their
// commands in scriptcmd.dat) when their triggers fire. The headers are read
// and written in place, since their first bytes hold the run state; the
// commands are only read. docs/scripts.md describes triggers, opcodes and
// operand kinds.
//
// Safe forms (the package is untrusted):
//   - a run ends after instructionLimit commands, as if it reached its end
//     (result 0), so an endless loop cannot hold the scheduler thread;
//   - a jump or branch to a command outside the script's own range
//     [firstCommand, firstCommand + commandCount) ends the run (result 0),
//     backward jumps before its start included;
//   - a command that lies past the end of scriptcmd.dat ends the run;
//   - registers above 34 read as 0 and stores to them are dropped;
//   - fill and copy are clipped at the end of the system block; text stores
//     never read or write outside it;
//   - a script index outside the table gives -1 (did not fire);
//   - integer division of -2^31 by -1 gives -2^31 (remainder 0); a float
//     converted to an integer saturates, NaN gives 0.
#pragma once

#include "data/PanelTrace.h"
#include "data/ScriptEffects.h"
#include "data/SystemBlock.h"
#include "package/ScriptRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vela {

class ScriptEngine {
public:
    static constexpr uint32_t registerCount = 35;
    static constexpr uint32_t instructionLimit = 100000;   // commands per run
    static constexpr int32_t notFired = -1;
    static constexpr uint32_t layerRequest = 0x10000000;   // result bit: draw layer result - this

    // `headers` holds `headerBytes` of script.dat (written: run state),
    // `commands` `commandBytes` of scriptcmd.dat; both outlive the engine.
    // `trace` may be null.
    ScriptEngine(uint8_t *headers, size_t headerBytes, const uint8_t *commands, size_t commandBytes,
                 SystemBlock &systemBlock, ScriptEffects &effects, PanelTrace *trace);

    uint32_t scriptCount() const { return count; }
    // Resets every script's run state (start-up, once the clock is set).
    void primeScripts();
    // Offers script `index` a run: -1 when its trigger did not fire, 0 when
    // it ran to its end, layerRequest + layer when it asks for a layer.
    int32_t runScript(uint32_t index);
    // Commands the last runScript performed (0 when it did not fire); the
    // redraw pass adds them up against its budget.
    uint32_t lastRunCommands() const { return commandsRun; }

private:
    struct Run;
    struct Step;
    bool triggerFires(const ScriptRecord &script);
    bool periodDue(const ScriptRecord &script);
    uint32_t triggerValue(const ScriptRecord &script) const;
    int32_t execute(const ScriptRecord &script);
    Step perform(Run &run);
    Step performControl(Run &run);
    void performRegisterOp(Run &run);
    void performMemory(Run &run);
    uint32_t operand(const Run &run, uint16_t kind, uint16_t address, uint8_t bit, uint32_t immediate) const;
    uint32_t operandA(const Run &run) const;
    uint32_t operandB(const Run &run) const;
    uint32_t operandC(const Run &run) const;
    void storeA(Run &run, uint32_t value, bool registerZero);
    void storeText(uint32_t address, uint32_t source, uint8_t length);
    // The block address operand A or B names (following an indirection);
    // false when it names none.
    bool memoryAddress(uint16_t kind, uint16_t address, uint32_t *resolved) const;
    void fill(Run &run);
    void copy(Run &run);
    void sound(uint32_t code);

    uint8_t *const headers;
    const uint32_t count;
    const uint8_t *const commands;
    const size_t commandBytes;
    SystemBlock &systemBlock;
    ScriptEffects &effects;
    PanelTrace *const trace;
    uint32_t commandsRun = 0;
};

} // namespace vela
