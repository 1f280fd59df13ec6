// The screen actions: what the touch task hands on. Touch actions go to a
// screen, compute a value or press a key; value displays and touch areas open
// input screens, writing the edit context into the input screen's layer
// record; the digit, letter and editing keys of an input screen go to the
// value entry (ValueEntry.h), its other keys commit the entry (time, date,
// PIN check, PIN change, plain values) and close it through the screen
// navigator.
//
// Everything read from the package is bounded: objects and layers are looked
// up through ScreenTables, dialogSource holds an object index (never a
// pointer), system-block addresses and copy lengths are checked against the
// block, access levels against 1..8. PIN codes are never traced or printed.
#pragma once

#include "audio/SoundClass.h"
#include "data/Datapoints.h"
#include "data/Samplings.h"
#include "graphics/PanelContext.h"
#include "package/ProjectTables.h"
#include "touch/AlarmKeys.h"
#include "touch/EditorKeys.h"
#include "touch/EditContext.h"
#include "touch/EventPerformer.h"
#include "touch/ObjectActions.h"
#include "touch/ScreenNavigator.h"
#include "touch/ValueEntry.h"

#include <cstdint>

namespace vela {

// Key codes of action objects of the key style (their linkLayer).
namespace KeyCode {
constexpr uint16_t back = 2;         // close the input screen
constexpr uint16_t ok = 3;           // commit, then close
constexpr uint16_t background = 6;   // apply the selected background
constexpr uint16_t storeSamplings = 7;   // apply the sampling periods asked for
constexpr uint16_t logOut = 9;
} // namespace KeyCode

class ScreenActions : public ObjectActions {
public:
    // `project` is written where input screens and PIN areas keep their edit
    // context; the navigator changes screens, closes them and keeps the
    // access level; `datapoints` marks the linked values written; `events`
    // performs an event trigger's immediate event; `mixer` clicks and beeps;
    // `alarmKeys` takes the alarm list's keys, `editorKeys` the calendar and
    // schedule editors' keys and their OK; `samplings` applies changed
    // sampling periods.
    ScreenActions(PanelContext &context, ProjectTables &project, ScreenNavigator &navigator, Datapoints &datapoints,
                  EventPerformer &events, SoundClass &mixer, AlarmKeys &alarmKeys, EditorKeys &editorKeys,
                  Samplings &samplings)
        : context(context), project(project), navigator(navigator), datapoints(datapoints), events(events),
          mixer(mixer), alarmKeys(alarmKeys), editorKeys(editorKeys), samplings(samplings),
          valueEntry(context.systemBlock, project, mixer)
    {
    }

    void actionObject(uint32_t objectIndex, SendBatch &batch) override;
    void openValueEntry(uint32_t objectIndex) override;
    void openSpecialEntry(uint32_t objectIndex) override;
    void openEditor(uint32_t objectIndex, SendBatch &batch) override;

private:
    enum class AfterCommit { close, stayOpen };

    void triggerEvent(ObjectRecord trigger, uint32_t triggerIndex, SendBatch &batch);
    void preparePinChange(LayerRecord screen, ObjectRecord area, uint32_t areaIndex);
    // A key of the current screen's edit context.
    void pressKey(uint16_t key, SendBatch &batch);
    // A digit, letter or editing key of the value entry.
    void entryKey(LayerRecord screen, uint16_t key);

    AfterCommit commit(LayerRecord screen, SendBatch &batch);
    void commitTime(const LayerRecord &screen);
    void commitDate(const LayerRecord &screen);
    AfterCommit checkPin(LayerRecord screen);
    void changePin(const LayerRecord &screen);
    AfterCommit commitValue(const LayerRecord &screen, SendBatch &batch);
    bool storeValue(const LayerRecord &screen);
    void applyBackground();
    void markLink(uint32_t link, SendBatch &batch);
    void errorBeep();
    void click();

    PanelContext &context;
    ProjectTables &project;
    ScreenNavigator &navigator;
    Datapoints &datapoints;
    EventPerformer &events;
    SoundClass &mixer;
    AlarmKeys &alarmKeys;
    EditorKeys &editorKeys;
    Samplings &samplings;
    ValueEntry valueEntry;
};

} // namespace vela
