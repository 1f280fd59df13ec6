// The screen actions on a running panel with screens installed in memory:
// going to a screen, computing, the openers and the edit context they write,
// the keys (back, OK, log out, background, samplings, the entry keys
// reaching the work area), closing an input screen and a pop-up, and the
// commits of times, dates, PINs and plain values with their error beeps.
#include "PanelRun.h"
#include "TraceRecorder.h"

#include "data/ValueOperation.h"
#include "package/BlockCodec.h"
#include "package/EventRecords.h"
#include "touch/ScreenActions.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace vela {
namespace {

// Sound checks compare the whole recorded list with one of these, so a sound too many fails a test
// just as a missing one does.
const std::vector<std::string> noSound;
const std::vector<std::string> errorBeep = {"tone 1000 200"};
const std::vector<std::string> click = {"sound -1"};

// Each test gets its own running panel with zeroed object and screen tables, and drives a
// ScreenActions built on that panel's collaborators. Results are read back from the system block,
// the current layer, the recorded sounds and the send batch.
class ScreenActionsTest : public ::testing::Test {
protected:
    // Screens: 1 home, 2 protected, 3 input screen, 4 start screen, 7 a
    // target, 8 the PIN pop-up (lastLayer - 1), 9 standby (lastLayer).
    static constexpr uint16_t home = 1, protectedScreen = 2, input = 3, start = 4, pinPopup = 8, standby = 9;
    // Ten layers give indices 0 to 9, which is why standby is 9 and the PIN pop-up 8; changing the
    // count means moving both. objectCount and layerCount themselves serve the tests as the first
    // index past each table.
    static constexpr uint32_t layerCount = 10, objectCount = 16;
    // The last object is kept for press(), which overwrites its type, style and key code. The
    // tests set up objects 0, 1, 2 and 5, so a key press leaves those alone.
    static constexpr uint32_t keyObject = 15;
    static constexpr uint32_t entry = SystemAddress::entryText;
    static constexpr uint32_t variable = 400;
    static constexpr uint32_t linkedRecord = 1;   // Modbus RR record the objects link to
    // Gives 0x200001. An object carrying this link is expected to put record number 1 into the
    // batch, which marked() returns.
    static constexpr uint32_t link = 0x200000 | linkedRecord;

    void SetUp() override
    {
        QByteArray settings = settingsMember();
        // The flag goes into the packed settings rather than being set later, so it is already
        // there when the panel starts.
        settings[int(SettingsOffset::protocolFlags)] = char(ProtocolFlag::modbusR);   // one byte of the word
        // The block of zeros gives the linked record something to refer to. The 16 by 8 picture is
        // background number 2, and the background test recognises it by its width of 16.
        panel = std::make_unique<PanelRun>(packPackage({{"settings.dat", settings},
                                                        {"dpmodRR.dat", BlockCodec::packBlock(QByteArray(2 * 128, '\0'))},
                                                        {"back02.tbg", pngMember(16, 8)}}));
        // Attached before the start, so sounds made while starting are recorded too; the clear at
        // the end of SetUp drops them.
        panel->project->setTrace(&sounds);
        ASSERT_TRUE(panel->start());
        context = &panel->project->context();
        tables = &panel->project->tables();
        // All records start as zeros, so a test sets only the fields it needs and may rely on the
        // rest being 0, such as style 0 or no datapoint link.
        tables->loadObjects(QByteArray(int(objectCount * objectRecordSize), '\0'));
        tables->loadLayers(QByteArray(int(layerCount * layerRecordSize), '\0'));   // lastLayer: standby
        context->settings.setStartScreen(start);
        navigator = &panel->project->navigator();
        ProjectClass &project = *panel->project;
        // These are the running project's own collaborators, so what the actions do shows up in
        // the panel's navigator, touch state, settings and sounds.
        actions = std::make_unique<ScreenActions>(*context, *tables, *navigator, project.datapoints(),
                                                  project.eventPerformer(), project.sound(), project.alarmKeys(),
                                                  project.editorKeys(), project.samplings());
        sounds.clear();
    }

    // The record returned is a view: setters called on it, even on a temporary or a const one,
    // change the table that the actions read. The lookup is dereferenced unchecked, so the index
    // must lie below objectCount.
    ObjectRecord object(uint32_t index) { return *tables->runtimeRecords().object(index); }
    LayerRecord layer(uint32_t index) { return *tables->runtimeRecords().layer(index); }
    SystemBlock &block() { return context->systemBlock; }

    // A key of the current screen pressed.
    void press(uint16_t key)
    {
        object(keyObject).setType(ObjectType::touchAction);
        // The style chooses what a touch action does. In these tests 0 goes to the linked layer, 1
        // computes a value, 2 performs the key in the key code and 3 does nothing.
        object(keyObject).setStyle(2);
        object(keyObject).setKeyCode(key);
        actions->actionObject(keyObject, batch);
    }

    // The input screen entered from home, with this edit context and entry.
    LayerRecord showInput(uint32_t dialogFlags, uint32_t entryWord)
    {
        // Passing through home first makes it the screen that input returns to, which is why tests
        // expect home after a commit that closes the screen.
        navigator->gotoLayer(home, DrawMode::full);
        navigator->gotoLayer(input, DrawMode::full);
        LayerRecord screen = layer(input);
        screen.setDialogFlags(dialogFlags);
        screen.setDialogAddress(entry);
        // Fills the word that OK reads, as if it had been typed, so a commit can be tested without
        // the entry keys.
        block().setU32(entry, entryWord);
        // Removes whatever the two screen changes recorded, so a test sees only the sounds of its
        // own key press.
        sounds.clear();
        return screen;
    }

    // The batch keeps its marks from one press to the next. A test that checks marks per row must
    // clear it first, or an earlier row's mark would satisfy the check.
    std::vector<uint32_t> marked() const { return batch.records(SendKind::modbusRr); }

    // Declared before the panel because members are destroyed in reverse order: the project holds
    // a pointer to this recorder, which must outlive it. For the same reason the actions come
    // after the panel whose parts they use.
    TraceRecorder sounds{TraceKind::sounds};
    std::unique_ptr<PanelRun> panel;
    PanelContext *context = nullptr;
    ScreenNavigator *navigator = nullptr;
    ProjectTables *tables = nullptr;
    std::unique_ptr<ScreenActions> actions;
    SendBatch batch{touchBatchCaps};
};

TEST_F(ScreenActionsTest, GoingToAScreenCancelsTheTouchButThePassGoesOn)
{
    object(0).setType(ObjectType::touchAction);
    object(0).setLinkLayer(7);
    object(1).setType(ObjectType::touchAction);
    object(1).setStyle(1);
    object(1).setValueAddress(variable);
    object(1).setValueType(ValueType::unsigned8);
    // Makes the operand itself the value, so the computation stores 42 rather than reading from
    // somewhere.
    object(1).setFlags(constantOperandFlag);
    object(1).setOperand(42);
    object(1).setDatapointLink(link);
    // Puts a finger down first; without it the check that the switch cancels the touch would pass
    // with nothing to cancel.
    panel->project->touch().pressTouch(QPoint(10, 10));

    actions->actionObject(0, batch);
    EXPECT_EQ(navigator->currentLayer(), 7u);
    EXPECT_FALSE(panel->project->touch().finger().down) << "the switch cancels the touch";
    actions->actionObject(1, batch);
    EXPECT_EQ(block().u8(variable), 42) << "the next object of the same pass still computes";
    EXPECT_EQ(marked(), std::vector<uint32_t>{linkedRecord});
    EXPECT_EQ(sounds.events, noSound);

    object(1).setStyle(3);   // an unknown style does nothing
    object(1).setOperand(7);
    actions->actionObject(1, batch);
    EXPECT_EQ(block().u8(variable), 42);
    actions->actionObject(objectCount, batch);   // past the table: nothing, no crash
}

TEST_F(ScreenActionsTest, OpenersWriteTheEditContext)
{
    enum class Opener { valueEntry, specialEntry, editor };
    // The edit context expected in the input screen's layer record after an opener has run. The
    // rows fill it by position, so the order of these fields matters.
    struct Context {
        uint32_t sourceAddress, dialogAddress;
        uint8_t valueType, accessLevel, bit;
        uint32_t flags, source, index, param, options, min, max, length;
    };
    // A value display reads from its first address (500) and edits at its second (entry); the
    // other openers edit at 500 and take the access level from the object. Flag 0x20 adds 0x2000
    // to the dialog flags: 0x22 gives 0x3022, while 0x02 gives 0x1002. The top byte is the edit
    // mode, as in 0x01003000 for a time. The index comes from the picture reference (33) for the
    // information screen and from the text offset (77) for the editors.
    const struct {
        const char *what;
        Opener opener;
        uint8_t type, style;
        uint32_t flags;
        Context expected;
    } rows[] = {
        {"value display", Opener::valueEntry, ObjectType::valueDisplay, 1, 0x22,
         {500, entry, 4, 0, 3, 0x3022, 2, 0, 0, 0, 10, 900, 5}},
        {"value display without 0x20", Opener::valueEntry, ObjectType::valueDisplay, 1, 0x02,
         {500, entry, 4, 0, 3, 0x1002, 2, 0, 0, 0, 10, 900, 5}},
        {"information screen", Opener::specialEntry, ObjectType::infoScreenArea, 0, 0x41,
         {0, 500, 0, 6, 0, 0x07000000, 0, 33, 0, 0x41, 0, 0, 0}},
        {"PIN change", Opener::specialEntry, ObjectType::pinChangeArea, 0, 0x04,
         {500, 500, 6, 6, 0, 0xB004, 2, 0, 0, 0, 0, 99999999, 8}},
        {"time setting", Opener::specialEntry, ObjectType::clockSettingArea, 0, 0,
         {0, 500, 15, 6, 0, 0x01003000, 0, 0, 0, 0, 0, 0, 0}},
        {"date setting, third layout", Opener::specialEntry, ObjectType::clockSettingArea, 3, 0,
         {0, 500, 18, 6, 0, 0x02003000, 0, 0, 0, 0, 0, 0, 0}},
        {"screen with its own context", Opener::specialEntry, ObjectType::screenArea26, 0, 0x41,
         {0, 500, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"schedule editor", Opener::editor, ObjectType::touchList, 0, 0x41,
         {0, 500, 0, 6, 0, 0x03000000, 0, 77, 0, 0x41, 0, 0, 0}},
        {"calendar editor", Opener::editor, ObjectType::touchList, 16, 0x41,
         {0, 500, 0, 6, 0, 0x06000000, 0, 77, 0, 0x41, 0, 0, 0}},
    };
    for (const auto &row : rows) {
        // Blank layer records for each row, so a context field left over from the row before
        // cannot pass as one written by this opener.
        tables->loadLayers(QByteArray(int(layerCount * layerRecordSize), '\0'));
        navigator->gotoLayer(home, DrawMode::full);
        sounds.clear();
        const ObjectRecord p = object(2);
        // The object is the same for each row apart from type, style and flags. Its other fields
        // mostly hold different numbers, so a context field filled from the wrong source shows up
        // as a wrong value.
        p.setType(row.type);
        p.setStyle(row.style);
        p.setFlags(row.flags);
        p.setLinkLayer(input);
        p.setValueAddress(500);
        p.setValueAddress2(entry);
        p.setBitNumber(3);
        p.setValueType(4);
        p.setCount(5);
        p.setMinValue(10);
        p.setMaxValue(900);
        p.setAccessByte(6);
        p.setPictureRef(33);
        p.setTextOffset(77);
        // Scale 10 and colour 3 differ from the 1 that the PIN change area must hold afterwards,
        // so the checks below see a real change. The opener rewrites the object record itself,
        // which p still views.
        p.setScale(10);
        p.setColour2(3);
        if (row.opener == Opener::valueEntry)
            actions->openValueEntry(2);
        else if (row.opener == Opener::specialEntry)
            actions->openSpecialEntry(2);
        else
            actions->openEditor(2, batch);

        const LayerRecord n = layer(input);
        const Context &e = row.expected;
        EXPECT_EQ(sounds.events, click) << row.what;
        EXPECT_EQ(navigator->currentLayer(), input) << row.what;
        EXPECT_EQ(n.sourceAddress(), e.sourceAddress) << row.what;
        EXPECT_EQ(n.dialogAddress(), e.dialogAddress) << row.what;
        EXPECT_EQ(n.dialogValueType(), e.valueType) << row.what;
        EXPECT_EQ(n.accessLevel(), e.accessLevel) << row.what;
        EXPECT_EQ(n.dialogBit(), e.bit) << row.what;
        EXPECT_EQ(n.dialogFlags(), e.flags) << row.what;
        EXPECT_EQ(n.dialogSource(), e.source) << row.what;
        EXPECT_EQ(n.dialogIndex(), e.index) << row.what;
        EXPECT_EQ(n.dialogParam(), e.param) << row.what;
        EXPECT_EQ(n.dialogOptions(), e.options) << row.what;
        EXPECT_EQ(n.dialogMin(), e.min) << row.what;
        EXPECT_EQ(n.dialogMax(), e.max) << row.what;
        EXPECT_EQ(n.dialogLength(), e.length) << row.what;
        if (row.type == ObjectType::pinChangeArea) {
            // The area itself now shows a plain eight-digit number.
            EXPECT_EQ(p.scale(), 1u);
            EXPECT_EQ(p.colour2(), 1u);
            EXPECT_EQ(p.count(), 8);
            EXPECT_EQ(p.curveCount(), 0);
        }
    }

    // A target screen that does not exist: the click, nothing else.
    navigator->gotoLayer(home, DrawMode::full);
    sounds.clear();
    // Index 10 is the first one past the layer table. The click is expected even though the screen
    // change is refused.
    object(2).setLinkLayer(layerCount);
    actions->openSpecialEntry(2);
    EXPECT_EQ(sounds.events, click);
    EXPECT_EQ(navigator->currentLayer(), home);
}

TEST_F(ScreenActionsTest, TimesAndDatesAreCheckedBeforeTheClockIsSet)
{
    // Entries hold one decimal digit per hex digit: 0x2359 is 23:59 and 0x29022024 is 29.02.2024.
    // That date passes because 2024 is a leap year, and the same day in 2023 does not. A digit of
    // A makes the entry invalid even where the rest would fit.
    const struct {
        const char *what;
        uint32_t mode;
        uint32_t entry;
        bool accepted;
    } rows[] = {
        {"23:59", EditMode::time, 0x2359, true},
        {"24:00", EditMode::time, 0x2400, false},
        {"12:5A is not BCD", EditMode::time, 0x125A, false},
        {"29.02.2024", EditMode::date, 0x29022024, true},
        {"29.02.2023", EditMode::date, 0x29022023, false},
        {"01.13.2024", EditMode::date, 0x01132024, false},
        {"31.04.2024", EditMode::date, 0x31042024, false},
        {"00.01.2024", EditMode::date, 0x00012024, false},
        {"01.01.1999", EditMode::date, 0x01011999, false},
        {"01.01.2A00 is not BCD", EditMode::date, 0x01012A00, false},
    };
    // Each field checked here differs from the accepted entries (23:59:00 and 29.02.2024), so a
    // partial write, or a time that also changes the date, is noticed.
    const LocalTime before{2025, 12, 14, 11, 30, 17, 0, false};
    for (const auto &row : rows) {
        block().setClock(before);
        // The edit mode sits in the top byte of the dialog flags, the place where the openers put
        // it.
        showInput(row.mode << 24, row.entry);
        press(KeyCode::ok);
        EXPECT_EQ(sounds.events, row.accepted ? noSound : errorBeep) << row.what;
        EXPECT_EQ(navigator->currentLayer(), home) << row.what << ": the screen closes either way";
        const bool time = row.mode == EditMode::time;
        const bool setsTime = time && row.accepted;
        const bool setsDate = !time && row.accepted;
        // The expected numbers are fixed because there is just one accepted time and one accepted
        // date among the rows. Another accepted row would need its own expected values here.
        EXPECT_EQ(block().u32(SystemAddress::clockHour), setsTime ? 23u : 11u) << row.what;
        EXPECT_EQ(block().u32(SystemAddress::clockMinute), setsTime ? 59u : 30u) << row.what;
        // Setting a time restarts the minute: the seconds go from 17 to 0. A refused entry or a
        // date leaves them at 17.
        EXPECT_EQ(block().u32(SystemAddress::clockSecond), setsTime ? 0u : 17u) << row.what;
        EXPECT_EQ(block().u32(SystemAddress::clockDay), setsDate ? 29u : 14u) << row.what;
        EXPECT_EQ(block().u32(SystemAddress::clockMonth), setsDate ? 2u : 12u) << row.what;
        EXPECT_EQ(block().u32(SystemAddress::clockYear), setsDate ? 2024u : 2025u) << row.what;
    }
}

TEST_F(ScreenActionsTest, PlainValuesAreStoredByTypeWithinTheirLimits)
{
    // A recognisable filling, so that the bytes a narrow type must leave alone can be seen in the
    // word afterwards.
    constexpr uint32_t untouched = 0x55555555;
    // The type decides how many low bytes are stored. -5 as a signed byte is 0xFB and gives
    // 0x555555FB; -300 as signed 16 is 0xFED4 and gives 0x5555FED4. Limits apply to the full entry
    // before it is narrowed: 0x12C (300) is within 1000, yet only 0x2C is kept. Signed types
    // compare as signed, otherwise -5 would exceed 10. Text has limits of 0 here and is still
    // accepted; length 3 copies 61 62 63, and a hex array of length 4 copies two bytes.
    const struct {
        const char *what;
        uint8_t type;
        uint32_t entry, min, max, length;
        uint32_t expected;   // the word at the variable afterwards
        bool accepted;
    } rows[] = {
        {"12345 above 9999", 6, 12345, 0, 9999, 0, untouched, false},
        {"9999 at the limit", 6, 9999, 0, 9999, 0, 9999, true},
        {"signed byte", 3, uint32_t(-5), uint32_t(-10), 10, 0, 0x555555FB, true},
        {"signed byte below its minimum", 3, uint32_t(-11), uint32_t(-10), 10, 0, untouched, false},
        {"unsigned 16", 4, 0x1234, 0, 0xFFFF, 0, 0x55551234, true},
        {"hex 16", 10, 0xBEEF, 0, 0xFFFF, 0, 0x5555BEEF, true},
        {"signed 16", 5, uint32_t(-300), uint32_t(-1000), 1000, 0, 0x5555FED4, true},
        {"signed 32", 7, uint32_t(-1), uint32_t(-5), 5, 0, 0xFFFFFFFF, true},
        {"float", 8, bitsFromFloat(2.5f), bitsFromFloat(0.0f), bitsFromFloat(10.0f), 0, bitsFromFloat(2.5f), true},
        {"float above its maximum", 8, bitsFromFloat(12.5f), bitsFromFloat(0.0f), bitsFromFloat(10.0f), 0, untouched, false},
        {"unsigned 8 keeps one byte", 2, 0x12C, 0, 1000, 0, 0x5555552C, true},
        {"hex 8", 9, 0xAB, 0, 255, 0, 0x555555AB, true},
        {"text copies its length", 13, 0x64636261, 0, 0, 3, 0x55636261, true},
        {"hex array copies half its length", 12, 0x64636261, 0, 0, 4, 0x55556261, true},
        {"no type writes nothing", 0, 7, 0, 0, 0, untouched, true},
        {"bit writes nothing", 1, 1, 0, 0, 0, untouched, true},
        {"system text writes nothing", 14, 7, 0, 0, 0, untouched, true},
    };
    // The dialog source of each row names object 5, and the link on that object is what marks the
    // record for sending.
    object(5).setDatapointLink(link);
    for (const auto &row : rows) {
        block().setU32(variable, untouched);
        LayerRecord screen = showInput(0x1000, row.entry);
        screen.setSourceAddress(variable);
        screen.setDialogValueType(row.type);
        screen.setDialogMin(row.min);
        screen.setDialogMax(row.max);
        screen.setDialogLength(row.length);
        screen.setDialogSource(5);
        // Needed for the check of marks below, since each row marks the same record number.
        batch.clear();
        press(KeyCode::ok);
        EXPECT_EQ(block().u32(variable), row.expected) << row.what;
        EXPECT_EQ(sounds.events, row.accepted ? noSound : errorBeep) << row.what;
        // Unlike a time or date, a plain value that is refused keeps the input screen open so that
        // it can be corrected.
        EXPECT_EQ(navigator->currentLayer(), row.accepted ? home : input) << row.what;
        EXPECT_EQ(marked(), std::vector<uint32_t>{linkedRecord}) << row.what << ": notified either way";
    }

    // A source past the table, a copy past the end of the block: nothing.
    block().setU32(variable, untouched);
    LayerRecord screen = showInput(0, 0x64636261);
    // No object stands behind this source, so there is no link to mark and the batch must stay
    // empty.
    screen.setDialogSource(objectCount);
    screen.setDialogValueType(13);
    // Three bytes starting two before the end would run one byte past the block. The whole copy is
    // dropped, not shortened, so the last word of the block stays 0.
    screen.setSourceAddress(SystemBlock::size - 2);
    screen.setDialogLength(3);
    batch.clear();
    press(KeyCode::ok);
    EXPECT_EQ(block().u32(SystemBlock::size - 4), 0u);
    EXPECT_TRUE(marked().empty());
}

TEST_F(ScreenActionsTest, EntryKeysTypeIntoTheWorkAreaAndOkStoresIt)
{
    // In the text row 32 and 33 type a and b, 23 takes the b back and 34 types c, which gives
    // 0x6361 with the first letter in the low byte. In the number row 23 likewise removes the
    // digit typed by 12, the letter key 32 is ignored, and 47 remains. In the hexadecimal row the
    // two 37 keys leave no trace after key 20, and 33 and 10 give 0xB0.
    const struct {
        const char *what;
        uint32_t flags;
        uint8_t type;
        std::vector<uint16_t> keys;
        uint32_t entryWord;   // the work area's first word after the keys
    } rows[] = {
        {"a number", 0x3000, 6, {14, 12, 32, 23, 17}, 47},   // the letter does nothing here
        {"a text", 0x3008, 13, {32, 33, 23, 34}, 0x6361},
        {"hexadecimal", 0x09003000, 11, {37, 37, 20, 33, 10}, 0xB0},
    };
    const ObjectRecord source = object(5);
    // Scale and colour are 1, the values that the PIN change opener also uses for a plain number,
    // so what is typed and what is stored are the same word.
    source.setScale(1);
    source.setColour2(1);
    for (const auto &row : rows) {
        block().setU32(variable, 0);
        // The work area starts full of ones. The first key has to replace that content, since none
        // of it may remain in the expected word.
        LayerRecord screen = showInput(row.flags, 0xFFFFFFFF);
        screen.setSourceAddress(variable);
        screen.setDialogValueType(row.type);
        // The limit is high enough for the two numeric results, 47 and 0xB0 (176), so OK stores
        // them without a beep.
        screen.setDialogMax(9999);
        screen.setDialogLength(4);
        screen.setDialogSource(5);
        for (const uint16_t key : row.keys)
            press(key);
        EXPECT_EQ(block().u32(entry), row.entryWord) << row.what;
        EXPECT_EQ(navigator->currentLayer(), input) << row.what;
        press(KeyCode::ok);
        EXPECT_EQ(block().u32(variable), row.entryWord) << row.what;
        EXPECT_EQ(navigator->currentLayer(), home) << row.what;
        EXPECT_EQ(sounds.events, noSound) << row.what;
    }
}

TEST_F(ScreenActionsTest, APinOfAHigherLevelLogsInWithTheLevelAsked)
{
    // The screen asks for level 3 while the PIN used below belongs to level 5, which separates the
    // level asked for from the level of the PIN.
    layer(protectedScreen).setAccessLevel(3);
    layer(pinPopup).setDialogAddress(entry);
    context->settings.setAccessTimeout(600);
    // Codes are indexed from 0, so the code of a level is stored at level minus 1.
    context->settings.setAccessCodes(2, 1234);   // level 3
    context->settings.setAccessCodes(4, 4711);   // level 5
    navigator->gotoLayer(home, DrawMode::full);
    navigator->gotoLayer(protectedScreen, DrawMode::full);
    // Going to a screen above the granted level leads to the PIN pop-up instead. The level wanted
    // is left in the word after the one that takes the PIN.
    ASSERT_EQ(navigator->currentLayer(), pinPopup);
    ASSERT_EQ(block().u32(entry + 4), 3u) << "the pop-up asks for level 3";

    // One more than the level 5 code and equal to neither code, so no level can match.
    block().setU32(entry, 4712);
    press(KeyCode::ok);
    EXPECT_EQ(sounds.events, errorBeep);
    EXPECT_EQ(navigator->currentLayer(), pinPopup) << "a wrong PIN keeps the pop-up open";
    EXPECT_EQ(navigator->grantedAccessLevel(), 0);

    sounds.clear();
    block().setU32(entry, 4711);
    press(KeyCode::ok);
    EXPECT_EQ(sounds.events, noSound);
    // The level 5 code opens the screen but grants only the 3 that was asked for.
    EXPECT_EQ(navigator->grantedAccessLevel(), 3);
    // A login loads the countdown from the access timeout in the settings.
    EXPECT_EQ(navigator->accessCountdown(), 600u);
    EXPECT_EQ(navigator->currentLayer(), protectedScreen) << "the granted screen shows";
}

TEST_F(ScreenActionsTest, PinCheckBoundsTheLevelAndTheWorkArea)
{
    // Level 0 has no code, and level 9 lies past the eight codes. The areas test the address
    // check: at two bytes before the end a PIN word does not fit, and 0xFFFFFFFE plus 4 wraps to 2
    // in 32 bits, so a plain sum compared with the block size would let it through.
    const struct {
        const char *what;
        uint32_t area;
        uint32_t level;
    } rows[] = {
        {"level 0 does not compare the timeout word", entry, 0},
        {"no level above 8", entry, 9},
        {"work area at the end of the block", SystemBlock::size - 2, 0},
        {"work area that would wrap", 0xFFFFFFFE, 0},
    };
    // Timeout and typed PIN are both 600, so a check for level 0 that compared the timeout word
    // would log in and fail the test.
    context->settings.setAccessTimeout(600);
    for (const auto &row : rows) {
        LayerRecord screen = showInput(EditFlag::pinCheck, 600);
        screen.setDialogAddress(row.area);
        block().setU32(entry + 4, row.level);
        press(KeyCode::ok);
        EXPECT_EQ(sounds.events, errorBeep) << row.what;
        EXPECT_EQ(navigator->grantedAccessLevel(), 0) << row.what;
        EXPECT_EQ(navigator->currentLayer(), input) << row.what;
    }
}

TEST_F(ScreenActionsTest, PinChangeWritesTheSettingsWordOfItsLevel)
{
    // The largest code has eight digits: 99999999 is accepted and 100000000 is not. Level 9 is
    // accepted without a beep but leaves the settings as they were.
    const struct {
        const char *what;
        uint8_t level;
        uint32_t code;
        bool accepted;
    } rows[] = {
        {"nine digits", 5, 100000000, false},
        {"level 5", 5, 24680, true},
        {"level 8", 8, 99999999, true},
        {"level 9 has no settings word", 9, 13579, true},
    };
    context->settings.setAccessTimeout(600);
    for (const auto &row : rows) {
        // A full copy, because all the settings bytes are compared afterwards. A code written to
        // the wrong level's word would be noticed as well.
        const PanelSettings before = context->settings;
        navigator->gotoLayer(home, DrawMode::full);
        const ObjectRecord area = object(2);
        area.setType(ObjectType::pinChangeArea);
        area.setLinkLayer(input);
        area.setValueAddress(variable);
        area.setAccessByte(row.level);
        actions->openSpecialEntry(2);
        // The area is source and work area at once, so the new code is placed at the object's own
        // value address. The sounds are cleared next because the opener has already clicked.
        block().setU32(variable, row.code);
        sounds.clear();
        press(KeyCode::ok);
        EXPECT_EQ(sounds.events, row.accepted ? noSound : errorBeep) << row.what;
        EXPECT_EQ(navigator->currentLayer(), home) << row.what;
        PanelSettings expected = before;
        // Levels 1 to 8 use the code words 0 to 7, so level 5 changes word 4 and level 8 the last
        // one.
        if (row.accepted && row.level <= 8)
            expected.setAccessCodes(unsigned(row.level - 1), row.code);
        EXPECT_EQ(context->settings.bytes, expected.bytes) << row.what;
    }
}

TEST_F(ScreenActionsTest, LogOutClearsTheLevelAndItsCountdown)
{
    // The first row logs out when nobody is logged in, which must go through just as quietly as
    // the second.
    const struct {
        int32_t level;
        uint32_t countdown;
    } rows[] = {{0, 0}, {4, 50}};
    for (const auto &row : rows) {
        context->settings.setAccessTimeout(row.countdown);
        navigator->login(row.level);
        ASSERT_EQ(navigator->accessCountdown(), row.countdown);
        navigator->gotoLayer(home, DrawMode::full);
        press(KeyCode::logOut);
        EXPECT_EQ(navigator->grantedAccessLevel(), 0);
        EXPECT_EQ(navigator->accessCountdown(), 0u);
        EXPECT_EQ(navigator->currentLayer(), home);
        EXPECT_EQ(sounds.events, noSound);
    }
}

TEST_F(ScreenActionsTest, BackgroundKeyAppliesTheSelectedBackground)
{
    // A background loads only if its number is from 1 to the count. The rows that must fail come
    // after the one that loads, so they also show that the earlier picture is dropped.
    const struct {
        uint32_t selected, count;
        bool loaded;
    } rows[] = {{2, 2, true}, {3, 2, false}, {0, 2, false}, {2, 0, false}};
    for (const auto &row : rows) {
        navigator->gotoLayer(home, DrawMode::full);
        // A number that no screen here has. Finding home in this word afterwards proves that the
        // key had the screen drawn again, although the current layer did not change.
        block().setU32(SystemAddress::currentScreen, 0xFFFF);
        block().setU32(SystemAddress::selectedBackground, row.selected);
        context->settings.setBackgroundCount(row.count);
        press(KeyCode::background);
        // The selected number is stored in the settings even when no picture can be loaded for it.
        EXPECT_EQ(context->settings.backgroundNumber(), row.selected);
        EXPECT_EQ(context->backgroundPicture.pixels != nullptr, row.loaded) << row.selected << " of " << row.count;
        EXPECT_EQ(context->backgroundPicture.width, row.loaded ? 16u : 0u) << row.selected << " of " << row.count;
        EXPECT_EQ(block().u32(SystemAddress::currentScreen), uint32_t(home)) << "the screen is drawn again";
    }
}

// The key that stores the sampling data applies the period asked for in the
// period word and rewrites the working file with it.
TEST_F(ScreenActionsTest, TheStoreKeyAppliesTheSamplingPeriods)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sampling.dat"));
    QByteArray record(int(samplingRecordSize), '\0');
    // A view onto the bytes of the record: the setters below fill the array that is then written
    // to the file and loaded.
    const SamplingRecord definition(reinterpret_cast<uint8_t *>(record.data()));
    definition.setRowCount(10);
    definition.setSamplePeriod(60);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(record), record.size());
    out.close();
    Samplings samplings(block(), panel->clock, file, nullptr);
    samplings.loadSamplings(record);
    ProjectClass &project = *panel->project;
    // Replaces the fixture's actions with ones that use the local samplings, so the key rewrites
    // the temporary file.
    actions = std::make_unique<ScreenActions>(*context, *tables, *navigator, project.datapoints(),
                                              project.eventPerformer(), project.sound(), project.alarmKeys(), project.editorKeys(),
                                              samplings);
    block().setU32(SystemAddress::samplingPeriod, 120);
    press(KeyCode::storeSamplings);
    // The samplings are local to this test and are destroyed before the fixture's members, so the
    // actions that use them are released first.
    actions.reset();
    EXPECT_EQ(samplings.states().at(0).samplePeriod, 120u);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    QByteArray written = out.readAll();
    // Checked before the bytes are viewed as a record, since the view would read past a shorter
    // array.
    ASSERT_EQ(written.size(), record.size());
    EXPECT_EQ(SamplingRecord(reinterpret_cast<uint8_t *>(written.data())).samplePeriod(), 120u);
}

TEST_F(ScreenActionsTest, BackReturnsOrFallsBackToTheStartScreen)
{
    // A screen that returned to itself could not be left, and one that returned to standby would
    // end on the standby screen; both go to the start screen instead.
    const struct {
        const char *what;
        uint16_t returnLayer;
        uint16_t shown;
    } rows[] = {
        {"the screen it came from", home, home},
        {"itself", input, start},
        {"the standby screen", standby, start},
    };
    for (const auto &row : rows) {
        navigator->gotoLayer(input, DrawMode::full);
        // Set after entering the screen, because entering records a return screen of its own.
        layer(input).setReturnLayer(row.returnLayer);
        press(KeyCode::back);
        EXPECT_EQ(navigator->currentLayer(), row.shown) << row.what;
        // The fallback is also written into the layer record, so the field afterwards names the
        // screen that was shown.
        EXPECT_EQ(layer(input).returnLayer(), row.shown) << row.what;
    }
}

TEST_F(ScreenActionsTest, ClosingAPopupRestoresTheSavedStateOfTheScreenBehind)
{
    const LayerRecord popup = layer(pinPopup);
    popup.setLayerFlags(LayerFlag::alwaysReturn);
    const LayerRecord behind = layer(protectedScreen);
    behind.setReturnLayer(home);
    // The size lies in the record of the screen behind. Closing the pop-up moves the touch sample
    // point to half of it: 60 by 41 gives (30, 20), rounded down.
    behind.setPopupWidth(60);
    behind.setPopupHeight(41);
    // A pattern that changes from byte to byte, so it cannot be mistaken for the zeros put into
    // the work area, nor a shifted copy for a correct one.
    for (uint32_t k = 0; k < 1024; ++k)
        block().setU8(SystemAddress::savedObjectState + k, uint8_t(k * 7));

    const struct {
        const char *what;
        // Here only 1000 bytes are left before the end, too few for the saved state. The copy is
        // skipped altogether rather than cut off, and the test clears and compares just those 1000
        // bytes to stay inside the block.
        uint32_t workArea;
        bool copied;
    } rows[] = {
        {"copied to the work area", 1000, true},
        {"a work area past the end of the block is left alone", SystemBlock::size - 1000, false},
    };
    for (const auto &row : rows) {
        behind.setDialogAddress(row.workArea);
        std::memset(block().data() + row.workArea, 0, 1000);
        navigator->gotoLayer(pinPopup, DrawMode::full);   // it records its return screen ...
        popup.setReturnLayer(protectedScreen);            // ... which this one replaces
        press(KeyCode::back);
        EXPECT_EQ(navigator->currentLayer(), protectedScreen) << row.what;
        EXPECT_EQ(panel->project->touch().samplePoint(), QPoint(30, 20)) << row.what;
        const bool same = std::memcmp(block().data() + row.workArea,
                                      block().data() + SystemAddress::savedObjectState, 1000) == 0;
        EXPECT_EQ(same, row.copied) << row.what;
    }

    // A pop-up that would return to the standby screen goes to the start screen.
    navigator->gotoLayer(pinPopup, DrawMode::full);
    popup.setReturnLayer(standby);
    press(KeyCode::back);
    EXPECT_EQ(navigator->currentLayer(), start);
    EXPECT_EQ(popup.returnLayer(), start);
}

// An event record with value operations (assign a constant) as its actions:
// {address, value, link} each; a style of 0 is an action that shows a layer.
void setEvent(std::vector<uint8_t> &table, uint32_t index, std::vector<std::array<uint32_t, 4>> actions)
{
    // A view into the table, which the caller must have sized for at least index + 1 records;
    // nothing here enlarges it.
    const EventRecord event(table.data() + index * eventRecordSize);
    event.data()[EventOffset::actionCount] = uint8_t(actions.size());
    for (uint32_t j = 0; j < actions.size(); ++j) {
        const ObjectRecord action = event.action(j);
        action.setType(ObjectType::eventAction);
        // Each action array holds address, value, link and style, in that order.
        action.setStyle(uint8_t(actions[j][3]));
        action.setFlags(0x10000);
        action.setValueAddress(actions[j][0]);
        action.setValueType(6);
        action.setOperand(actions[j][1]);
        action.setDatapointLink(actions[j][2]);
    }
}

TEST_F(ScreenActionsTest, AnEventTriggerLeavesOneEventToTheDelayedActionsAndPerformsAnother)
{
    std::vector<uint8_t> events(3 * eventRecordSize, 0);
    setEvent(events, 1, {{500, 1, 0, 1}, {504, 2, 0, 1}});
    // The second action has style 0. Performed from a trigger it must be passed over, so its
    // address 516 stays 0.
    setEvent(events, 2, {{512, 7, link, 1}, {516, 9, 0, 0}});
    tables->loadEvents(QByteArray(reinterpret_cast<const char *>(events.data()), int(events.size())));
    const ObjectRecord trigger = object(5);
    trigger.setType(ObjectType::touchList);
    // On a touch list, style 32 makes openEditor trigger events instead of opening an editor
    // screen as styles 0 and 16 do.
    trigger.setStyle(32);
    trigger.setTextOffset(1);       // left to the delayed actions
    trigger.setPictureRef(2);       // performed at once
    trigger.setColour2(40);         // the countdown
    trigger.setFlags(0x10001);      // bit 0: its own value shows the countdown
    trigger.setValueAddress(520);
    trigger.setValueType(6);

    // Both triggers must end in one delayed entry. They also share a batch, and the record is
    // still expected in it only once.
    for (int k = 0; k < 2; ++k)     // a second trigger reuses the entry
        actions->openEditor(5, batch);

    ASSERT_EQ(context->delayedActions.count(), 1u);
    const DelayedAction &entry = context->delayedActions.entry(0);
    EXPECT_EQ(entry.source, ActionSource::event);
    EXPECT_EQ(entry.templateIndex, 1);
    EXPECT_EQ(entry.actionCount, 2);
    EXPECT_EQ(entry.countdown, 40);
    EXPECT_EQ(entry.owner, 5u);
    EXPECT_EQ(block().u32(520), 40u);                      // the countdown shown
    EXPECT_EQ(block().u32(500), 0u);                       // the delayed event has not run
    EXPECT_EQ(block().u32(512), 7u);                       // the other one has
    EXPECT_EQ(block().u32(516), 0u);                       // ... but only its value operations
    EXPECT_EQ(marked(), std::vector<uint32_t>{linkedRecord});
    // Each of the two triggers clicks.
    EXPECT_EQ(sounds.events, (std::vector<std::string>{"sound -1", "sound -1"}));
}

TEST_F(ScreenActionsTest, AnEventTriggerNamingNoEventOrOnePastTheTableDoesNothing)
{
    std::vector<uint8_t> events(eventRecordSize, 0);
    // Event 0 is valid and would leave traces in word 500 and in the batch, so an index wrongly
    // brought down to 0 would be noticed.
    setEvent(events, 0, {{500, 1, link, 1}});
    tables->loadEvents(QByteArray(reinterpret_cast<const char *>(events.data()), int(events.size())));
    const ObjectRecord trigger = object(5);
    trigger.setType(ObjectType::touchList);
    trigger.setStyle(32);
    // With one event loaded, index 1 is the first past the table. The two large values are
    // negative when read as signed, so a signed comparison with the count would let them through.
    for (const uint32_t index : {0xFFFFFFFFu, 1u, 0x80000000u}) {
        trigger.setTextOffset(index);
        trigger.setPictureRef(index);
        actions->openEditor(5, batch);
    }
    EXPECT_EQ(context->delayedActions.count(), 0u);
    EXPECT_EQ(block().u32(500), 0u);
    EXPECT_TRUE(marked().empty());
}

// A schedule performs every action: an action of style 0 clears the idle
// counters and shows its layer, style 1 computes and marks its link, and
// records of another type or style are skipped.
TEST_F(ScreenActionsTest, AnEventPerformedInFullShowsItsLayerAndComputesItsValues)
{
    std::vector<uint8_t> events(2 * eventRecordSize, 0);
    // The third action follows the one that shows a layer and must still store its 9, so a screen
    // change does not end the event. The fourth is given another type below, and the fifth has a
    // style that is not performed.
    setEvent(events, 1, {{512, 7, link, 1}, {0, 0, 0, 0}, {516, 9, 0, 1}, {520, 3, 0, 1}, {524, 4, 0, 2}});
    const EventRecord event(events.data() + eventRecordSize);
    // The view changes the local bytes, so the layer and the type have to be set before the table
    // is loaded from them.
    event.action(1).setLinkLayer(home);
    event.action(3).setType(ObjectType::touchAction);
    tables->loadEvents(QByteArray(reinterpret_cast<const char *>(events.data()), int(events.size())));
    navigator->gotoLayer(start, DrawMode::full);
    IdleState &idle = panel->project->idleState();
    idle.standbyIdle = idle.saverIdle = idle.homeIdle = 30;
    // Not 0, so that an event resetting the whole idle state instead of just the three counters
    // would fail.
    idle.screenSaverMode = 2;

    panel->project->eventPerformer().performEvent(1, batch);

    EXPECT_EQ(navigator->currentLayer(), home);
    EXPECT_EQ(idle.standbyIdle + idle.saverIdle + idle.homeIdle, 0u);
    EXPECT_EQ(idle.screenSaverMode, 2u);   // the counters only
    EXPECT_EQ(block().u32(512), 7u);
    EXPECT_EQ(block().u32(516), 9u);
    EXPECT_EQ(block().u32(520), 0u);       // not an event action
    EXPECT_EQ(block().u32(524), 0u);       // style 2
    EXPECT_EQ(marked(), std::vector<uint32_t>{linkedRecord});

    // Past the event table: nothing.
    navigator->gotoLayer(start, DrawMode::full);
    // Cleared because the event performed above left 7 here; the final check would otherwise say
    // nothing about these two calls.
    block().setU32(512, 0);
    for (const uint32_t index : {2u, 0xFFFFFFFFu})
        panel->project->eventPerformer().performEvent(index, batch);
    EXPECT_EQ(navigator->currentLayer(), start);
    EXPECT_EQ(block().u32(512), 0u);
}

} // namespace
} // namespace vela
