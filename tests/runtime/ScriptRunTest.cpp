// Scripts in the running panel: the redraw task runs the scripts that a
// full draw queued, and a script's layer request changes the screen.
#include "PanelFixture.h"
#include "TraceRecorder.h"
#include "package/BlockCodec.h"
#include "package/ScriptRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QByteArray bytesOf(const std::vector<uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// A command on registers, constants and 32-bit words of the system block.
std::vector<uint8_t> command(uint16_t opcode, uint16_t kindA, uint16_t addressA, uint16_t kindB, uint32_t b)
{
    std::vector<uint8_t> bytes(scriptCommandSize, 0);
    const ScriptCommand c(bytes.data());
    c.setOpcode(opcode);
    c.setKindA(kindA);
    c.setAddressA(addressA);
    c.setImmediateA(addressA);   // the layer of showLayer
    c.setKindB(kindB);
    c.setAddressB(uint16_t(b));
    c.setImmediateB(b);
    return bytes;
}

class ScriptRunTest : public PanelFixture {};

// Layer 0's script counts into word 200 and asks for layer 1 once the count
// reaches 3; layer 1's script counts its own runs into word 204.
TEST_F(ScriptRunTest, LayerScriptChangesAValueAndTheScreen)
{
    std::vector<uint8_t> layers(2 * layerRecordSize, 0);
    for (uint32_t k = 0; k < 2; ++k)
        LayerRecord(layers.data() + k * layerRecordSize).setLayerFlags(LayerFlag::clearFrame);

    const uint16_t word = ValueType::unsigned32;
    const uint16_t reg = OperandKind::registerNumber;
    const uint16_t constant = OperandKind::immediate;
    std::vector<std::vector<uint8_t>> commands = {
        command(ScriptOpcode::move, reg, 1, word, 200),         // R1 = word 200
        command(ScriptOpcode::add, reg, 1, constant, 1),        // R1 += 1
        command(ScriptOpcode::move, word, 200, reg, 1),         // word 200 = R1
        command(ScriptOpcode::less, reg, 1, constant, 3),       // R2 = R1 < 3
        command(ScriptOpcode::branch, 0, 0, reg, 2),            // R2: on to the end
        command(ScriptOpcode::showLayer, 0, 1, 0, 0),
        command(ScriptOpcode::move, reg, 3, word, 204),         // layer 1's script
        command(ScriptOpcode::add, reg, 3, constant, 1),
        command(ScriptOpcode::move, word, 204, reg, 3),
    };
    ScriptCommand(commands[3].data()).setAddressC(2);           // RC of the comparison
    ScriptCommand(commands[4].data()).setJumpDistance(1);       // skip showLayer while R2 is set
    std::vector<uint8_t> scriptCommands;
    for (const auto &c : commands)
        scriptCommands.insert(scriptCommands.end(), c.begin(), c.end());

    std::vector<uint8_t> headers(2 * scriptRecordSize, 0);
    const uint32_t runs[2][2] = {{0, 6}, {6, 3}};   // first command, count
    for (uint32_t k = 0; k < 2; ++k) {
        const ScriptRecord script(headers.data() + k * scriptRecordSize);
        script.setTriggerKind(TriggerKind::always);
        script.setScriptOptions(ScriptOption::layerBound);
        script.setScriptLayer(uint16_t(k));
        script.setFirstCommand(runs[k][0]);
        script.setCommandCount(runs[k][1]);
    }

    auto panel = make({{"settings.dat", settingsMember()},
                       {"layers.dat", bytesOf(layers)},
                       {"objects.dat", BlockCodec::packBlock(QByteArray())},
                       {"script.dat", BlockCodec::packBlock(bytesOf(headers))},
                       {"scriptcmd.dat", BlockCodec::packBlock(bytesOf(scriptCommands))}});
    TraceRecorder trace{TraceKind::layers, TraceKind::scripts};
    panel->project->setTrace(&trace);
    ASSERT_TRUE(panel->start());
    panel->advance(1500);   // ten redraw passes

    const PanelContext &context = panel->project->context();
    EXPECT_EQ(panel->project->navigator().currentLayer(), 1u);
    EXPECT_EQ(context.systemBlock.u32(200), 3u);
    const std::vector<std::string> start = {"layer 0", "script 0 0", "script 0 0", "script 0 268435457", "layer 1"};
    ASSERT_GE(trace.events.size(), start.size() + 2);
    EXPECT_EQ(std::vector<std::string>(trace.events.begin(), trace.events.begin() + 5), start);
    // From then on only layer 1's script runs, once per pass.
    const size_t layerOneRuns = trace.events.size() - start.size();
    for (size_t k = start.size(); k < trace.events.size(); ++k)
        EXPECT_EQ(trace.events[k], "script 1 0");
    EXPECT_EQ(context.systemBlock.u32(204), layerOneRuns);
}


// A package with two empty layers and one global script of `commands`.
QByteArray oneScriptPackage(uint8_t triggerKind, uint16_t runPeriod, const std::vector<std::vector<uint8_t>> &commands)
{
    std::vector<uint8_t> layers(2 * layerRecordSize, 0);
    std::vector<uint8_t> header(scriptRecordSize, 0);
    const ScriptRecord script(header.data());
    script.setTriggerKind(triggerKind);
    script.setRunPeriod(runPeriod);
    script.setFirstCommand(0);
    script.setCommandCount(uint32_t(commands.size()));
    std::vector<uint8_t> scriptCommands;
    for (const auto &c : commands)
        scriptCommands.insert(scriptCommands.end(), c.begin(), c.end());
    return packPackage({{"settings.dat", settingsMember()},
                        {"layers.dat", bytesOf(layers)},
                        {"objects.dat", BlockCodec::packBlock(QByteArray())},
                        {"script.dat", BlockCodec::packBlock(bytesOf(header))},
                        {"scriptcmd.dat", BlockCodec::packBlock(bytesOf(scriptCommands))}});
}

// The system tick moves the clock second that periodic scripts count: a
// period of 5 runs at 0, 5 and 10 s of panel time.
TEST_F(ScriptRunTest, PeriodicScriptRunsEveryPeriodOfTheRunningClock)
{
    const uint16_t word = ValueType::unsigned32;
    const uint16_t reg = OperandKind::registerNumber;
    auto panel = makeFromBlock(oneScriptPackage(TriggerKind::periodic, 5,
                                                {command(ScriptOpcode::move, reg, 1, word, 200),
                                                 command(ScriptOpcode::add, reg, 1, OperandKind::immediate, 1),
                                                 command(ScriptOpcode::move, word, 200, reg, 1)}));
    ASSERT_TRUE(panel->start());
    const SystemBlock &block = panel->project->context().systemBlock;
    std::vector<int> runSeconds;
    for (int ms = 10; ms <= 12000; ms += 10) {
        const uint32_t before = block.u32(200);
        panel->advance(10);
        if (block.u32(200) != before)
            runSeconds.push_back(ms / 1000);
    }
    EXPECT_EQ(runSeconds, std::vector<int>({0, 5, 10}));
}

// A pass whose script fired does not repeat: a panel that skips repeated
// passes runs a script that fires on every pass, or every second, as often
// as one that runs them all.
TEST_F(ScriptRunTest, APassWithAScriptThatFiredIsNotSkipped)
{
    const uint16_t word = ValueType::unsigned32;
    const uint16_t reg = OperandKind::registerNumber;
    const std::vector<std::vector<uint8_t>> count = {command(ScriptOpcode::move, reg, 1, word, 200),
                                                     command(ScriptOpcode::add, reg, 1, OperandKind::immediate, 1),
                                                     command(ScriptOpcode::move, word, 200, reg, 1)};
    for (const auto &[trigger, period] : {std::pair<uint8_t, uint16_t>{TriggerKind::always, 0}, {TriggerKind::periodic, 1}}) {
        uint32_t runs[2] = {};
        for (const bool skipping : {false, true}) {
            auto panel = makeFromBlock(oneScriptPackage(trigger, period, count));
            ASSERT_TRUE(panel->start());
            if (skipping)
                panel->project->skipRepeatedPasses();
            panel->advance(3000);
            runs[skipping] = panel->project->context().systemBlock.u32(200);
        }
        EXPECT_GT(runs[0], 2u) << "trigger " << int(trigger);
        EXPECT_EQ(runs[1], runs[0]) << "trigger " << int(trigger);
    }
}

// A script's screen change ends a running screen saver (its mode and the
// saver's idle seconds); the other idle seconds go on.
TEST_F(ScriptRunTest, ScreenChangeOfAScriptEndsTheScreenSaver)
{
    for (const uint32_t saverMode : {0u, 3u}) {
        auto panel =
            makeFromBlock(oneScriptPackage(TriggerKind::always, 0, {command(ScriptOpcode::showLayer, 0, 1, 0, 0)}));
        ASSERT_TRUE(panel->start());
        IdleState &idle = panel->project->idleState();
        idle.screenSaverMode = saverMode;
        idle.saverIdle = idle.homeIdle = 4;
        panel->advance(300);
        EXPECT_EQ(panel->project->navigator().currentLayer(), 1u);
        EXPECT_EQ(idle.screenSaverMode, 0u);
        EXPECT_EQ(idle.saverIdle, saverMode ? 0u : 4u);
        EXPECT_EQ(idle.homeIdle, 4u);
    }
}

// Global scripts that run forever (a jump to itself, cut off by the
// engine's limit per run) or end at once (`longRuns` tells which), on two
// empty layers.
QByteArray scriptsPackage(const std::vector<bool> &longRuns)
{
    std::vector<uint8_t> scriptCommands = command(ScriptOpcode::jump, 0, 0, 0, 0);
    ScriptCommand(scriptCommands.data()).setJumpDistance(-1);
    const std::vector<uint8_t> end = command(ScriptOpcode::end, 0, 0, 0, 0);
    scriptCommands.insert(scriptCommands.end(), end.begin(), end.end());
    std::vector<uint8_t> headers(longRuns.size() * scriptRecordSize, 0);
    for (size_t k = 0; k < longRuns.size(); ++k) {
        const ScriptRecord script(headers.data() + k * scriptRecordSize);
        script.setTriggerKind(TriggerKind::always);
        script.setFirstCommand(longRuns[k] ? 0 : 1);
        script.setCommandCount(1);
    }
    return packPackage({{"settings.dat", settingsMember()},
                        {"layers.dat", bytesOf(std::vector<uint8_t>(2 * layerRecordSize, 0))},
                        {"objects.dat", BlockCodec::packBlock(QByteArray())},
                        {"script.dat", BlockCodec::packBlock(bytesOf(headers))},
                        {"scriptcmd.dat", BlockCodec::packBlock(bytesOf(scriptCommands))}});
}

// A pass starts no script once it has run a long one's worth of commands;
// the next pass goes on with the script it stopped at, so each script runs
// once per walk of the queue, in order, none left out and none twice. A
// posted screen change goes before the rest of a cut walk.
TEST_F(ScriptRunTest, PassStopsAtItsCommandBudgetAndTheNextGoesOn)
{
    static_assert(Renderer::passCommandBudget == ScriptEngine::instructionLimit);
    auto panel = makeFromBlock(scriptsPackage({true, false, false, true, true, false}));
    TraceRecorder trace{TraceKind::layers, TraceKind::scripts};
    panel->project->setTrace(&trace);
    ASSERT_TRUE(panel->start());
    Renderer &renderer = panel->project->renderer();
    ScriptEngine &scripts = panel->project->scripts();
    const auto pass = [&] {
        trace.clear();
        renderer.runRedrawQueue(scripts);
        return trace.events;
    };
    using Events = std::vector<std::string>;
    EXPECT_EQ(pass(), Events({"layer 0"}));
    for (int walk = 0; walk < 2; ++walk) {
        EXPECT_EQ(pass(), Events({"script 0 0"}));
        EXPECT_EQ(pass(), Events({"script 1 0", "script 2 0", "script 3 0"}));
        EXPECT_EQ(pass(), Events({"script 4 0"}));
        EXPECT_EQ(pass(), Events({"script 5 0"}));
    }
    EXPECT_EQ(pass(), Events({"script 0 0"}));
    panel->project->context().redrawQueue.post(1, DrawMode::full);
    EXPECT_EQ(pass(), Events({"layer 1"}));
    EXPECT_EQ(pass(), Events({"script 0 0"}));
}

// Many scripts that each run to the engine's limit: one per pass.
TEST_F(ScriptRunTest, ManyLongScriptsRunOnePerPass)
{
    const size_t count = 20;
    auto panel = makeFromBlock(scriptsPackage(std::vector<bool>(count, true)));
    TraceRecorder trace{TraceKind::layers, TraceKind::scripts};
    panel->project->setTrace(&trace);
    ASSERT_TRUE(panel->start());
    Renderer &renderer = panel->project->renderer();
    ScriptEngine &scripts = panel->project->scripts();
    renderer.runRedrawQueue(scripts);   // the start screen
    for (size_t k = 0; k < 2 * count; ++k) {
        trace.clear();
        renderer.runRedrawQueue(scripts);
        EXPECT_EQ(trace.events, std::vector<std::string>({"script " + std::to_string(k % count) + " 0"}));
        EXPECT_EQ(scripts.lastRunCommands(), ScriptEngine::instructionLimit);
    }
}

} // namespace
