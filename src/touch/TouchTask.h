// The touch task (panel task type 1): each run samples the finger, finds the
// touch identifier under it, times the press (repeats, long presses), turns
// long drags on empty ground into screen swipes, and makes at most one
// action pass over the current screen's objects. Buttons, sliders and trend
// controllers act here; the other touchable objects go to ObjectActions.
#pragma once

#include "audio/SoundClass.h"
#include "data/Alarming.h"
#include "data/Datapoints.h"
#include "data/IdleState.h"
#include "graphics/AlarmViews.h"
#include "graphics/PanelContext.h"
#include "graphics/Renderer.h"
#include "graphics/TrendViews.h"
#include "package/ProjectTables.h"
#include "touch/ObjectActions.h"
#include "touch/ScreenNavigator.h"
#include "touch/TouchMaps.h"

#include <QPoint>
#include <cstdint>

namespace vela {

class TouchTask {
public:
    // `project` is written where objects and dialogs keep run-time state;
    // `datapoints` sends the linked values a pass writes; `mixer` clicks;
    // `idle` learns of every touch that begins; `alarmBar` is the alarming
    // unit's bar, whose edge the "<>" button flips; `trends` redraws a
    // view after its keys.
    TouchTask(PanelContext &context, ProjectTables &project, TouchMaps &touch, Renderer &renderer,
              ScreenNavigator &navigator, ObjectActions &actions, Datapoints &datapoints, SoundClass &mixer,
              IdleState &idle, AlarmBarState &alarmBar, TrendViews &trends)
        : context(context), project(project), touch(touch), renderer(renderer), navigator(navigator),
          actions(actions), datapoints(datapoints), mixer(mixer), idle(idle), alarmBar(alarmBar), trends(trends)
    {
    }

    // One run; returns the one-shot delay until the next run [ms].
    int32_t run();
    // The identifier of the press under way while the finger is down; 0
    // when it is up.
    uint32_t heldId() const { return touch.finger().down ? pressedId_ : 0; }
    // No finger, no release or screen reset to handle, no press counted:
    // the next run would only re-arm the task.
    bool resting() const;

private:
    enum class Step { none, on, off };

    int32_t pressBranch(QPoint sample);
    int32_t pressOnObject(QPoint sample);
    int32_t pressOnGround(QPoint sample);
    void swipe(ConstLayerRecord layer, QPoint sample);
    int32_t releaseBranch();
    int32_t passFromPress();
    int32_t actionPass();
    void alarmBarPass(uint32_t id);
    void openAlarmInfo();
    void dispatch(uint32_t j, uint32_t index, ObjectRecord object, uint32_t id);
    void button(uint32_t index, ObjectRecord object, uint32_t id);
    Step buttonStep(ObjectRecord object, bool pressEvent, bool reached);
    void buttonOff(uint32_t index, ObjectRecord object);
    void slider(uint32_t j, ObjectRecord object);
    uint32_t sliderRaw(ObjectRecord object) const;
    void storeSliderValue(ObjectRecord object, uint32_t raw);
    void trendKey(ObjectRecord object);
    void toggleTrendCursor(ObjectRecord object, uint32_t view);
    void registerDelayedAction(uint32_t index, ObjectRecord object);
    void notifyDatapointLink(uint32_t link);
    void click(int32_t sound);
    int32_t restDelay() const;
    bool bit(uint32_t array, uint32_t id) const;
    void setBit(uint32_t array, uint32_t id, bool on);

    PanelContext &context;
    ProjectTables &project;
    TouchMaps &touch;
    Renderer &renderer;
    ScreenNavigator &navigator;
    ObjectActions &actions;
    Datapoints &datapoints;
    SoundClass &mixer;
    IdleState &idle;
    AlarmBarState &alarmBar;
    TrendViews &trends;
    SendBatch batch{touchBatchCaps};   // the marks of the current action pass

    QPoint press_;            // the press point; moved to the sample after a swipe [panel px]
    uint32_t pressedId_ = 0;  // identifier under the press point, or the release identifier
    int32_t holdCount_ = 0;   // action passes of the current press on hold-counting buttons
    uint32_t pressTicks_ = 0; // runs with the finger on the pressed object (swings 23/24 while held)
    bool actNow = false;      // an action pass is due in this run
};

} // namespace vela
