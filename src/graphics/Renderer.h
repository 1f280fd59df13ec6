// The object renderer: drawLayer turns a layer into pixels and rebuilds what
// depends on the screen (touch maps, condition list, redraw queue). The
// redraw task's walk over the queue (RedrawQueue.cpp) is its other half.
// Which screen is shown, and who may see it, is the screen navigator's
// (Navigation.h): a full draw goes through it, and it has the renderer draw
// the screen it entered.
#pragma once

#include "data/Alarming.h"
#include "data/IdleState.h"
#include "data/ScriptEngine.h"
#include "graphics/AlarmViews.h"
#include "graphics/DialogPreparation.h"
#include "data/TimePrograms.h"
#include "graphics/Navigation.h"
#include "graphics/PanelContext.h"
#include "graphics/PreloadedGraphics.h"
#include "graphics/TouchAreas.h"
#include "graphics/TrendViews.h"
#include "package/ProjectTables.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace vela {

class Renderer {
public:
    // `project` is written where records keep run-time state (return and
    // PIN pop-up fields, pop-up placement, animations, script run state);
    // `programs` gives the calendar and schedule dialogs their working copies
    // and the dialog preparation the records it copies into them.
    // The queue's alarm entries evaluate `alarming` and draw the bar with
    // `alarmViews`; a bar that vanishes restarts the `idle` counting, and a
    // script's screen change ends a running screen saver. `trends` draws
    // the trend objects.
    Renderer(PanelContext &context, ProjectTables &project, const PreloadedGraphics &graphics,
             TimePrograms &programs, TouchAreas &touch, Navigation &navigation, Alarming &alarming,
             AlarmViews &alarmViews, IdleState &idle, TrendViews &trends)
        : context(context), project(project), graphics(graphics), programs(programs), touch(touch),
          navigation(navigation), alarming(alarming), alarmViews(alarmViews), idle(idle), trends(trends),
          dialogs(context, project, programs, alarming)
    {
    }

    // Modes (DrawMode): an object index, a refresh, or a full mode, which
    // enters the screen through the navigation.
    void drawLayer(uint32_t layerIndex, uint32_t mode);
    // The drawing of a screen the navigation has just entered (full modes):
    // the queue and condition list rebuilt with the screen's scripts, the
    // frame cleared, a pop-up placed and the frame behind it dimmed, every
    // object drawn; for DrawMode::full the repaint request and the end of the
    // touch that led here.
    void drawEnteredLayer(uint32_t layerIndex, uint32_t mode);
    // The redraw task's body: one pass over the redraw queue; its script
    // entries run in `scripts`. True when the pass started a screen saver
    // (the standby layer drawn, no view update): the saver task runs from
    // now on and the redraw task slows down.
    bool runRedrawQueue(ScriptEngine &scripts);
    // Script commands after which a pass starts no further script: the
    // rest of the queue waits for the next pass. A pass thus runs fewer than
    // twice the engine's limit per run, a few milliseconds, and the touch
    // task and the tick keep their pace whatever the project queues.
    static constexpr uint64_t passCommandBudget = ScriptEngine::instructionLimit;
    // Whether a pass run now would change nothing but the alarm bar's beep
    // count: the last pass ran the whole queue, redrew only value displays
    // and clocks (set pixels from values, over what they drew before), ran
    // no script that fired, found the alarms as they were, and nothing else
    // changed the panel since (forgetPass).
    bool passRepeats() const { return repeat.repeats; }
    // Something outside the redraw task changed the panel: the next pass runs.
    void forgetPass() { repeat.repeats = false; }
    // A pass that repeats the last one: only the bar's beep counter moves
    // (the bar's alarm neither beeps nor hides it, or it would not repeat).
    void repeatPass();
    // The script entries of a full draw, with their run state reset.
    void queueLayerScripts(uint32_t layerIndex);
    // The text a value display or system text object shows.
    std::string objectText(const ConstObjectRecord &record);

private:
    struct DrawContext;
    // Absolute corners [panel px]: an origin plus an object coordinate in 64
    // bits, then bounded to int, so hostile records cannot overflow.
    struct ObjectBox {
        int x1, y1, x2, y2;
    };
    struct ObjectStep {
        uint32_t records;     // records the object takes (an animation owns its children)
        bool stop;            // the layer loop ends here
    };
    void clearFrame(const LayerRecord &layer);
    void centrePopup(const LayerRecord &layer);
    void refreshLayer(uint32_t layerIndex, const LayerRecord &layer);
    void lowerClockDrawnMinute();
    void drawRange(uint32_t layer, uint32_t first, uint32_t last);
    // What the last pass did that the same pass run again would do too.
    struct PassRepeat {
        bool repeats = false;
        uint32_t barDrawings = 0;   // each counts one towards the bar's beep
    };
    // Whether object `mode` of `layer`, redrawn alone from the queue, writes
    // the same pixels again when nothing changed.
    bool redrawRepeats(uint32_t layer, uint32_t mode) const;
    // A script entry's run (ScriptEngine::runScript's result): true when the
    // script asked for a layer, which is then drawn in full (the pass ends).
    bool enterScriptLayer(int32_t result);
    // An alarm entry with the bar: true when the bar vanished and the
    // screen was drawn again in full (the pass ends).
    bool runAlarmBar(bool &drawn, PassRepeat &pass);
    void drawObjects(const DrawContext &draw);
    ObjectStep drawObject(const DrawContext &draw, uint32_t i);
    bool drawByType(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box, uint32_t i,
                    bool shown);
    void drawShape(const ObjectRecord &record, const ObjectBox &box, uint8_t style);
    void setTextLayout(const ObjectRecord &record);
    void drawTextObject(const ObjectRecord &record, const ObjectBox &box);
    void drawValueDisplay(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box, uint32_t i);
    // A value display that restores its save rectangle, redrawn on its own.
    void redrawValueDisplay(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box, uint32_t i);
    void drawListText(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box, uint32_t i);
    void drawScheduleText(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box, uint32_t i);
    void drawClockObject(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box, uint32_t i);
    bool regionControl(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box);
    void drawAnimation(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box, uint32_t i,
                       bool shown);
    void appendAnimationCopy(const ObjectRecord &record);
    void stepAnimation(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box, uint32_t i);
    void drawAnimationFrame(const DrawContext &draw, const ObjectRecord &record, const ObjectBox &box,
                            uint32_t i, uint32_t frame);
    static ObjectBox boxAt(const DrawContext &draw, int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    ObjectBox saveRectBox(const DrawContext &draw, const ObjectRecord &record) const;
    void restoreSaveRect(const DrawContext &draw, const ObjectRecord &record);
    void registerTouchArea(const ObjectBox &box, uint16_t pressId, uint16_t releaseId);

    PanelContext &context;
    ProjectTables &project;
    const PreloadedGraphics &graphics;
    const TimePrograms &programs;
    TouchAreas &touch;
    Navigation &navigation;
    Alarming &alarming;
    AlarmViews &alarmViews;
    IdleState &idle;
    TrendViews &trends;
    DialogPreparation dialogs;   // the work areas of dialog layers entered
    // The minute each analog clock (by object index) last showed: a clock
    // is redrawn by the queue only when the minute differs from its own.
    std::unordered_map<uint32_t, uint32_t> clockMinutes;
    // What a value display redrawn on its own last drew (by object index),
    // kept when all it wrote lay inside its restored save rectangle: then
    // the result depends only on these inputs and the saved pixels. While
    // they are the same and no write since reached the rectangle, the frame
    // holds exactly what the redraw would write, and it is skipped. (The
    // queue redraws every value of a screen every 150 ms; most are as they
    // were.)
    struct ValueRedraw {
        std::array<uint8_t, objectRecordSize> record;
        std::string text;
        const PanelFont *font;
        uint8_t lineGap;
        int textX, textY;
        PanelCanvas::Changed area;   // the restored rectangle, clipped to the frame
        uint64_t saveStamp;          // the save buffer's writes when drawn
        uint64_t writeStamp;         // the frame's writes after drawing
        bool sameDrawing(const ValueRedraw &o) const
        {
            return record == o.record && text == o.text && font == o.font && lineGap == o.lineGap
                && textX == o.textX && textY == o.textY && area.left == o.area.left && area.top == o.area.top
                && area.right == o.area.right && area.bottom == o.area.bottom && saveStamp == o.saveStamp;
        }
    };
    std::unordered_map<uint32_t, ValueRedraw> valueRedraws;
    PassRepeat repeat;
};

} // namespace vela
