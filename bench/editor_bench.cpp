// The heaviest key of the calendar editor: year-wide marking with mode bit
// 0x8, which walks every day from 1 January 1980 to 31 December 2099 (43 830
// days) and toggles the bit of each (key 75, every day) or of the days a
// key chooses (key 76, the even ISO weeks). The key runs as a press of the
// editor's key object does, through the screen actions' dispatch, on a small
// panel whose editor screen shows no list (so the key's redraw draws
// nothing and the figure is the marking alone). Items are key presses.
#include "PanelRun.h"

#include "touch/ScreenActions.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace vela;

struct EditorPanel {
    static constexpr uint32_t editor = 1, keyObject = 0, area = 2000;

    EditorPanel() : run(packPackage({{"settings.dat", settingsMember()}}))
    {
        run.start();
        ProjectClass &project = *run.project;
        project.tables().loadObjects(QByteArray(int(objectRecordSize), '\0'));
        project.tables().loadLayers(QByteArray(int(4 * layerRecordSize), '\0'));
        project.timePrograms().loadCalendars(QByteArray(int(calendarRecordSize), '\0'));
        actions = std::make_unique<ScreenActions>(project.context(), project.tables(), project.navigator(),
                                                  project.datapoints(), project.eventPerformer(), project.sound(),
                                                  project.alarmKeys(), project.editorKeys(), project.samplings());
        const LayerRecord screen = *project.tables().runtimeRecords().layer(editor);
        screen.setDialogFlags(0x06000000);
        screen.setDialogAddress(area);
        project.navigator().gotoLayer(editor, DrawMode::full);
        SystemBlock &block = project.context().systemBlock;
        block.setU32(area, 2024);
        block.setU32(area + 4, 2);
        block.setU32(area + 8, CalendarMode::wholeRange);   // toggle over 1980..2099
    }

    void press(uint16_t key)
    {
        const ObjectRecord object = *run.project->tables().runtimeRecords().object(keyObject);
        object.setType(ObjectType::touchAction);
        object.setStyle(2);
        object.setKeyCode(key);
        actions->actionObject(keyObject, batch);
    }

    PanelRun run;
    std::unique_ptr<ScreenActions> actions;
    SendBatch batch{touchBatchCaps};
};

void YearWideMarking(benchmark::State &state)
{
    EditorPanel panel;
    if (!panel.run.project->running()) {
        state.SkipWithError("the panel did not start");
        return;
    }
    const uint16_t key = uint16_t(state.range(0));
    for (auto _ : state) {
        panel.press(key);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(YearWideMarking)->Arg(75)->Arg(76)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
