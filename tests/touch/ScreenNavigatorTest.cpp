// The screen navigator on a running panel with screens installed in memory:
// the PIN gate and the granted level, the return screen a screen records,
// closing a pop-up over an input screen, the touch reset of a screen, what
// the script effects read, and a screen that does not exist.
#include "PanelRun.h"
#include "TraceRecorder.h"

#include "data/ScriptEngine.h"
#include "graphics/PanelScriptEffects.h"
#include "touch/ScreenNavigator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vela {
namespace {

// The screens entered, as traced.
class ScreenNavigatorTest : public ::testing::Test {
protected:
    // Screens: 1 home, 2 protected (level 3), 3 an input screen, 4 a pop-up,
    // 5 another screen, 8 the PIN pop-up (lastLayer - 1), 9 standby.
    static constexpr uint32_t home = 1, protectedScreen = 2, input = 3, popup = 4, other = 5, pinPopup = 8;
    static constexpr uint32_t layerCount = 10;
    static constexpr uint32_t workArea = 1000;

    void SetUp() override
    {
        panel = std::make_unique<PanelRun>(packPackage({{"settings.dat", settingsMember()}}));
        panel->project->setTrace(&layers);
        ASSERT_TRUE(panel->start());
        context = &panel->project->context();
        navigator = &panel->project->navigator();
        tables = &panel->project->tables();
        tables->loadObjects(QByteArray(int(2 * objectRecordSize), '\0'));
        tables->loadLayers(QByteArray(int(layerCount * layerRecordSize), '\0'));
        layer(protectedScreen).setAccessLevel(3);
        layer(input).setLayerFlags(LayerFlag::dialog);
        layer(input).setDialogAddress(workArea);
        layer(popup).setLayerFlags(LayerFlag::popup | LayerFlag::alwaysReturn);
        layer(pinPopup).setDialogAddress(workArea);
        context->settings.setAccessCodes(2, 4711);   // level 3
        context->settings.setAccessTimeout(600);
        navigator->gotoLayer(home, DrawMode::full);
        layers.clear();
    }

    LayerRecord layer(uint32_t index) { return *tables->runtimeRecords().layer(index); }

    TraceRecorder layers{TraceKind::layers};
    std::unique_ptr<PanelRun> panel;
    PanelContext *context = nullptr;
    ScreenNavigator *navigator = nullptr;
    ProjectTables *tables = nullptr;
};

TEST_F(ScreenNavigatorTest, AProtectedScreenShowsThePinPopupUntilTheLevelIsGranted)
{
    navigator->gotoLayer(protectedScreen, DrawMode::full);
    EXPECT_EQ(navigator->currentLayer(), pinPopup);
    EXPECT_EQ(layer(pinPopup).grantedLayer(), protectedScreen);
    EXPECT_EQ(context->systemBlock.u32(workArea + 4), 3u) << "the level asked for";
    EXPECT_EQ(context->systemBlock.u32(SystemAddress::currentScreen), pinPopup);

    navigator->login(3);
    EXPECT_EQ(navigator->accessCountdown(), 600u);
    navigator->gotoLayer(protectedScreen, DrawMode::full);
    EXPECT_EQ(navigator->currentLayer(), protectedScreen);

    navigator->logout();
    EXPECT_EQ(navigator->grantedAccessLevel(), 0);
    EXPECT_EQ(navigator->accessCountdown(), 0u);
    navigator->gotoLayer(protectedScreen, DrawMode::full);
    EXPECT_EQ(navigator->currentLayer(), pinPopup) << "logged out, the PIN is asked again";
    EXPECT_EQ(layers.events, (std::vector<std::string>{"layer 8", "layer 2", "layer 8"}));
}

// A screen records the screen it was entered from as its return screen,
// except when that was an input screen, unless it always records it.
TEST_F(ScreenNavigatorTest, TheReturnScreenIsTheOneBeforeUnlessThatWasAnInputScreen)
{
    constexpr uint16_t untouched = 7;
    const struct {
        const char *what;
        uint32_t from, to;
        uint16_t recorded;
    } rows[] = {
        {"from a plain screen", home, other, home},
        {"from an input screen", input, other, untouched},
        {"from an input screen, always recording", input, popup, input},
    };
    for (const auto &row : rows) {
        navigator->gotoLayer(row.from, DrawMode::full);
        layer(row.to).setReturnLayer(untouched);
        navigator->gotoLayer(row.to, DrawMode::full);
        EXPECT_EQ(navigator->currentLayer(), row.to) << row.what;
        EXPECT_EQ(layer(row.to).returnLayer(), row.recorded) << row.what;
    }
}

// Home, then an input screen, then a pop-up over it: closing the pop-up
// enters home quietly behind the input screen, which then shows again with
// the state saved for it; closing that leads home.
TEST_F(ScreenNavigatorTest, ClosingAPopupOverAnInputScreenLeadsBackThroughIt)
{
    navigator->gotoLayer(input, DrawMode::full);
    navigator->gotoLayer(popup, DrawMode::full);
    ASSERT_TRUE(navigator->popupShown());
    context->systemBlock.setU32(SystemAddress::savedObjectState, 0x5A5A5A5A);
    layers.clear();

    navigator->closeInputScreen(layer(popup));
    EXPECT_EQ(navigator->currentLayer(), input);
    EXPECT_FALSE(navigator->popupShown());
    EXPECT_EQ(context->systemBlock.u32(workArea), 0x5A5A5A5Au) << "the saved state went to the input screen";
    EXPECT_EQ(layers.events, (std::vector<std::string>{"layer 1", "layer 3"}));

    navigator->closeInputScreen(layer(input));
    EXPECT_EQ(navigator->currentLayer(), home);
}

// A screen that resets the touch makes delayed touch actions due at once,
// but only once the project is loaded.
TEST_F(ScreenNavigatorTest, AResettingScreenRearmsDelayedTouchActionsOfALoadedProject)
{
    layer(other).setLayerFlags(LayerFlag::resetTouch);
    tables->runtimeRecords().object(0)->setType(ObjectType::touchAction);
    for (const bool ready : {false, true}) {
        context->delayedActions.clear();
        DelayedAction *entry = context->delayedActions.registerKey(5);
        entry->countdown = 9;
        entry->actionCount = 1;
        entry->actions[0] = 0;
        context->projectReady = ready;
        panel->project->touch().touchReset = false;
        navigator->gotoLayer(other, DrawMode::full);
        EXPECT_EQ(context->delayedActions.entry(0).countdown, ready ? 1 : 9) << ready;
        EXPECT_TRUE(panel->project->touch().touchReset) << ready;
    }
}

// A script's background change redraws the current screen, but not under a
// pop-up.
TEST_F(ScreenNavigatorTest, ScriptEffectsSeeTheCurrentScreen)
{
    PanelScriptEffects effects(*context, *navigator, panel->project->sound());
    EXPECT_EQ(effects.selectBackground(0), int32_t(ScriptEngine::layerRequest + home));
    navigator->gotoLayer(popup, DrawMode::full);
    EXPECT_EQ(effects.selectBackground(0), 0);
}

TEST_F(ScreenNavigatorTest, AScreenThatDoesNotExistChangesNothing)
{
    context->redrawQueue.post(other, DrawMode::full);
    panel->project->touch().pressTouch(QPoint(10, 10));
    const std::vector<uint8_t> queue = context->redrawQueue.bytes;
    for (const uint32_t missing : {layerCount, 0xFFFFFFFFu}) {
        navigator->gotoLayer(missing, DrawMode::full);
        EXPECT_EQ(navigator->currentLayer(), home);
        EXPECT_EQ(context->systemBlock.u32(SystemAddress::currentScreen), home);
    }
    EXPECT_EQ(context->redrawQueue.bytes, queue);
    EXPECT_TRUE(panel->project->touch().finger().down) << "the touch goes on";
    EXPECT_TRUE(layers.events.empty());
}

} // namespace
} // namespace vela
