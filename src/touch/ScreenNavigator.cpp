#include "touch/ScreenNavigator.h"

#include "touch/DelayedActionTask.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace vela {
namespace {

constexpr uint32_t pinDialogFlags = 0x7020;
constexpr uint32_t pinDialogLength = 5;           // digits of a PIN
constexpr uint32_t savedStateSize = 1024;         // [bytes] savedObjectState

} // namespace

void ScreenNavigator::gotoLayer(uint32_t layerIndex, uint32_t mode)
{
    const std::optional<LayerRecord> layer = project.runtimeRecords().layer(layerIndex);
    if (!layer)
        return;
    if (pinNeeded(layerIndex, layer->accessLevel()))
        return showPinPopup(layerIndex, layer->accessLevel(), 0);
    if (context.trace)
        context.trace->traceEvent(TraceKind::layers, "layer " + std::to_string(layerIndex));

    // A screen entered from an input screen keeps the return screen it had,
    // so that leaving it does not lead back into the input screen; one with
    // alwaysReturn records it all the same.
    const std::optional<ConstLayerRecord> shown = project.screens().layer(current);
    const uint32_t flags = layer->layerFlags();
    if (!shown || !(shown->layerFlags() & LayerFlag::dialog) || (flags & LayerFlag::alwaysReturn))
        layer->setReturnLayer(uint16_t(current));
    current = layerIndex;
    context.systemBlock.setU32(SystemAddress::currentScreen, layerIndex);
    popup = flags & LayerFlag::popup;
    if (flags & LayerFlag::resetTouch) {
        touch.clearTouchIds(0);
        if (context.projectReady)
            rearmDelayedTouchActions();
    }
    renderer->drawEnteredLayer(layerIndex, mode);
}

// A layer asking for a level above the granted one, with a PIN set for that
// level, shows the PIN pop-up (layer lastLayer - 1) instead. The pop-up itself
// is never gated, and a project without it shows the layer directly.
bool ScreenNavigator::pinNeeded(uint32_t layerIndex, uint8_t level) const
{
    const uint32_t pinLayerIndex = project.lastLayer() - 1;
    return level > grantedLevel && context.settings.accessCode(level) != 0 && layerIndex != pinLayerIndex
        && project.screens().layer(pinLayerIndex).has_value();
}

// The pop-up asks for the level and remembers the layer as the one it
// grants; `returnFlag` (alwaysReturn or 0) decides whether it records the
// screen it opens over.
void ScreenNavigator::showPinPopup(uint32_t layerIndex, uint8_t level, uint32_t returnFlag)
{
    const uint32_t pinLayerIndex = project.lastLayer() - 1;
    const LayerRecord pinLayer = *project.runtimeRecords().layer(pinLayerIndex);
    pinLayer.setLayerFlags((pinLayer.layerFlags() & ~LayerFlag::alwaysReturn) | returnFlag);
    pinLayer.setGrantedLayer(uint16_t(layerIndex));
    pinLayer.setDialogFlags(pinDialogFlags);
    pinLayer.setDialogLength(pinDialogLength);
    // The first three words of the work area; 64-bit addresses, so that a
    // work area near 2^32 does not wrap to the start of the block.
    const uint64_t workArea = pinLayer.dialogAddress();
    const uint32_t words[3] = {0, level, 0};
    for (uint64_t k = 0; k < 3; ++k)
        if (workArea + 4 * k <= SystemBlock::size - 4)
            context.systemBlock.setU32(uint32_t(workArea + 4 * k), words[k]);
    // The pop-up's work area is prepared here: entered as a dialog layer, the
    // general preparation would clear the level it asks for.
    gotoLayer(pinLayerIndex, DrawMode::enterNoDialog);
}

bool ScreenNavigator::requestPin(uint8_t level)
{
    const std::optional<ConstLayerRecord> screen = project.screens().layer(current);
    if (!screen || !pinNeeded(current, level))
        return false;
    context.systemBlock.copyBytes(screen->dialogAddress(), SystemAddress::savedObjectState, savedStateSize);
    showPinPopup(current, level, LayerFlag::alwaysReturn);
    return true;
}

// The touch bits were just cleared: entries whose first action is a touch
// action fire on the next run of the delayed-action task instead of waiting.
void ScreenNavigator::rearmDelayedTouchActions()
{
    DelayedActions &table = context.delayedActions;
    for (size_t k = 0; k < table.count(); ++k) {
        DelayedAction &entry = table.entry(k);
        if (entry.actionCount == 0)
            break;
        const std::optional<ConstObjectRecord> first = delayedActionRecord(project, entry, 0);
        if (first && first->type() == ObjectType::touchAction)
            entry.countdown = 1;
    }
}

void ScreenNavigator::login(int32_t level)
{
    grantedLevel = level;
    countdown = context.settings.accessTimeout();
}

void ScreenNavigator::logout()
{
    grantedLevel = 0;
    countdown = 0;
}

void ScreenNavigator::countAccessDown()
{
    if (countdown == 0)
        return;
    const std::optional<ConstLayerRecord> shown = project.screens().layer(current);
    const bool holds = shown && (shown->accessLevel() >= grantedLevel || (shown->layerFlags() & LayerFlag::popup));
    if (holds)
        countdown = context.settings.accessTimeout();
    else if (--countdown == 0)
        grantedLevel = 0;
}

bool ScreenNavigator::isCurrentOrStandby(uint16_t layer) const
{
    return layer == current || layer == project.lastLayer();
}

uint16_t ScreenNavigator::replaceByStart(LayerRecord screen)
{
    const uint16_t start = uint16_t(context.settings.startScreen());
    screen.setReturnLayer(start);
    return start;
}

void ScreenNavigator::closeInputScreen(LayerRecord screen)
{
    if (screen.layerFlags() & LayerFlag::alwaysReturn) {
        closePopup(screen);
        return;
    }
    uint16_t target = screen.returnLayer();
    // Going back to the screen itself, or to the standby screen, would leave
    // the panel stuck: the start screen takes their place.
    if (context.projectReady && isCurrentOrStandby(target))
        target = replaceByStart(screen);
    gotoLayer(target, DrawMode::full);
}

void ScreenNavigator::closePopup(LayerRecord popup)
{
    const uint16_t target = popup.returnLayer();
    const std::optional<ConstLayerRecord> screen = project.screens().layer(target);
    if (!screen)
        return;
    gotoLayer(screen->returnLayer(), DrawMode::enterQuiet);
    // The next pop-up centred on the touch point opens where the editor that
    // opened this pop-up stood (its origin plus half its size) [panel px].
    const auto centre = [](uint32_t size, int32_t origin) {
        return int32_t(std::clamp<int64_t>(int64_t(size / 2) + origin, INT32_MIN, INT32_MAX));
    };
    touch.setSamplePoint(QPoint(centre(screen->popupWidth(), editorOrigin.x()),
                                centre(screen->popupHeight(), editorOrigin.y())));
    if (isCurrentOrStandby(target)) {
        gotoLayer(replaceByStart(popup), DrawMode::full);
        return;
    }
    context.systemBlock.copyBytes(SystemAddress::savedObjectState, screen->dialogAddress(), savedStateSize);
    gotoLayer(target, DrawMode::enterNoDialog);
}

void ScreenNavigator::returnToGrantedScreen(LayerRecord pinScreen)
{
    gotoLayer(pinScreen.returnLayer(), DrawMode::enterQuiet);
    pinScreen.setReturnLayer(pinScreen.grantedLayer());
}

} // namespace vela
