// The screen navigator: which screen is shown and who may see it. It owns the
// current screen (mirrored in the system block's currentScreen word), whether
// that screen is a pop-up, the access level a PIN granted and its countdown,
// and the rules of moving between screens: the PIN gate before a protected
// screen, the return screen a screen records when it is entered, what a
// screen that resets the touch does to the touch and the delayed actions, and
// how an input screen or a pop-up closes. It enters a screen, then has the
// renderer draw it.
//
// The renderer and the script effects, below touch, reach it through
// Navigation; the screen actions, the touch task and the tools call it here.
// Layers are looked up through the project tables, so an index past the table
// changes nothing.
#pragma once

#include "graphics/Navigation.h"
#include "graphics/PanelContext.h"
#include "graphics/Renderer.h"
#include "package/ProjectTables.h"
#include "touch/TouchMaps.h"

#include <QPoint>
#include <cstdint>

namespace vela {

class ScreenNavigator : public Navigation {
public:
    // `touch`: the maps a resetting screen clears, and the sample point a
    // closing pop-up moves.
    // `project` is written where layers keep run-time state (the return
    // screen, the PIN pop-up's fields).
    ScreenNavigator(PanelContext &context, ProjectTables &project, TouchMaps &touch)
        : context(context), project(project), touch(touch)
    {
    }
    // The renderer that draws the screens entered. It takes this navigator
    // in turn, so it is handed over once both exist, before the first entry.
    void drawWith(Renderer &drawer) { renderer = &drawer; }

    void gotoLayer(uint32_t layerIndex, uint32_t mode) override;
    uint32_t currentLayer() const override { return current; }
    bool popupShown() const override { return popup; }

    // An accepted PIN grants `level` for the settings' access timeout.
    void login(int32_t level);
    // Nobody is logged in: level and countdown 0.
    void logout();
    int32_t grantedAccessLevel() const { return grantedLevel; }
    // [s] until the granted level falls back to 0; 0 = not running.
    uint32_t accessCountdown() const { return countdown; }
    // One second of the countdown (the system tick): while the screen shown
    // asks for at least the granted level, or is a pop-up, the countdown
    // starts again; at 0 the level falls back to 0.
    void countAccessDown();

    // Leaves the input screen `screen` (key back, or OK after a commit): to
    // its return screen, or, for a pop-up that always records its return
    // screen (the PIN pop-up), back over the screen it was opened on.
    void closeInputScreen(LayerRecord screen);
    // An action of the current screen needs `level` (an alarm list's
    // acknowledgement): false when the granted level suffices or no code
    // guards the level. Otherwise the screen's work area is saved
    // (savedObjectState) and the PIN pop-up opens, recording the screen as
    // its return screen; closing it restores the area and shows the screen.
    bool requestPin(uint8_t level);
    // The origin of the schedule editor whose key opened an entry pop-up
    // [panel px]: closing the pop-up centres the next pop-up there.
    void setEditorOrigin(QPoint origin) { editorOrigin = origin; }
    // After an accepted PIN whose work area asks for it: the screen behind
    // `pinScreen` is entered quietly and the screen the PIN was asked for
    // becomes the pop-up's return screen, so that closing it shows that one.
    void returnToGrantedScreen(LayerRecord pinScreen);

private:
    bool pinNeeded(uint32_t layerIndex, uint8_t level) const;
    void showPinPopup(uint32_t layerIndex, uint8_t level, uint32_t returnFlag);
    void rearmDelayedTouchActions();
    void closePopup(LayerRecord popup);
    bool isCurrentOrStandby(uint16_t layer) const;
    uint16_t replaceByStart(LayerRecord screen);

    PanelContext &context;
    ProjectTables &project;
    TouchMaps &touch;
    Renderer *renderer = nullptr;
    uint32_t current = 0;
    bool popup = false;
    int32_t grantedLevel = 0;   // 0 = nobody logged in
    uint32_t countdown = 0;     // [s]
    QPoint editorOrigin;        // editorOriginX, editorOriginY
};

} // namespace vela
