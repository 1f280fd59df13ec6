// The keys of the alarm list (key codes 200..206 of an input screen's key
// objects): paging through the groups and the entries, acknowledging one
// entry or a whole group (behind the PIN pop-up when the group asks for an
// access level), and the editor of the group's enable bits on the screen
// after the list. The list's work area (graphics/AlarmViews.h) is the
// state they change; the log's changes are the alarming unit's.
#pragma once

#include "data/Alarming.h"
#include "graphics/PanelContext.h"
#include "graphics/Renderer.h"
#include "package/ProjectTables.h"
#include "touch/ScreenNavigator.h"

#include <cstdint>

namespace vela {

namespace AlarmKey {
constexpr uint16_t previousGroup = 200;
constexpr uint16_t nextGroup = 201;
constexpr uint16_t previousLine = 202;
constexpr uint16_t nextLine = 203;
constexpr uint16_t acknowledge = 204;
constexpr uint16_t acknowledgeAll = 205;
constexpr uint16_t enableEditor = 206;
} // namespace AlarmKey

class AlarmKeys {
public:
    // `project` is written where the enable editor's screen takes the list's
    // dialog fields; `renderer` redraws the list (object 90 of the screen).
    AlarmKeys(PanelContext &context, ProjectTables &project, ScreenNavigator &navigator, Renderer &renderer,
              Alarming &alarming)
        : context(context), project(project), navigator(navigator), renderer(renderer), alarming(alarming)
    {
    }

    // Key 200..206 on the list shown by `screen` (the current screen).
    void alarmKey(const LayerRecord &screen, uint16_t key);

private:
    bool gatedByPin(uint32_t workArea);
    void editEnableBits(const LayerRecord &screen, uint32_t workArea);

    PanelContext &context;
    ProjectTables &project;
    ScreenNavigator &navigator;
    Renderer &renderer;
    Alarming &alarming;
};

} // namespace vela
