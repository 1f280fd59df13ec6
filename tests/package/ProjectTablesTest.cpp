#include "package/AlarmRecords.h"
#include "package/ProjectTables.h"

#include <gtest/gtest.h>

namespace vela {
namespace {

// Each table's count comes from its member's size when it is loaded: whole
// records only, and a missing member (a null array) is an empty table.
TEST(ProjectTables, CountsAreTheWholeRecordsOfTheLoadedMembers)
{
    struct Case {
        const char *what;
        bool missing;
        uint32_t records;   // whole records in the member
        bool partial;       // followed by a record one byte short
    };
    const Case cases[] = {
        {"missing", true, 0, false},
        {"empty", false, 0, false},
        {"only a partial record", false, 0, true},
        {"two records and a partial one", false, 2, true},
        {"three records", false, 3, false},
    };
    for (const Case &c : cases) {
        const auto member = [&](size_t recordSize) {
            return c.missing ? QByteArray()
                             : QByteArray(int(c.records * recordSize + (c.partial ? recordSize - 1 : 0)), '\0');
        };
        ProjectTables tables;
        tables.loadLayers(member(layerRecordSize));
        tables.loadScripts(member(scriptRecordSize), QByteArray());
        tables.loadAlarms(member(alarmRecordSize));
        tables.loadEvents(member(eventRecordSize));
        EXPECT_EQ(tables.lastLayer(), c.records == 0 ? 0 : c.records - 1) << c.what;
        EXPECT_EQ(tables.scriptCount(), c.records) << c.what;
        EXPECT_EQ(tables.alarmCount(), c.records) << c.what;
        for (uint32_t k : {c.records - 1, c.records, 0xFFFFFFFFu}) {
            const bool inside = k < c.records;
            EXPECT_EQ(tables.event(k).has_value(), inside) << c.what << ", event " << k;
            EXPECT_EQ(tables.alarm(k).has_value(), inside) << c.what << ", alarm " << k;
            EXPECT_EQ(tables.runtimeScript(k).has_value(), inside) << c.what << ", script " << k;
        }
    }
}

TEST(ProjectTables, StringCountIsTheZeroBytesOfTheBlock)
{
    ProjectTables tables;
    EXPECT_EQ(tables.stringCount(), 0u);
    tables.loadStrings(QByteArray("Hello\0World\0Tail", 16));   // the last string has no zero byte
    EXPECT_EQ(tables.stringCount(), 2u);
    tables.loadStrings(QByteArray());
    EXPECT_EQ(tables.stringCount(), 0u) << "a missing member replaces the block";
}

// The first test that matches counts a name: ".qvp" before ".qvf" before
// ".tsc"; the tests look for the text anywhere in the name, with its case.
TEST(ProjectTables, MemberCountsByExtension)
{
    ProjectTables tables;
    tables.countMembers({"pic0001.qvp", "pic0002.qvp", "font.qvf", "both.qvf.qvp", "shout.QVP", "scr01.tsc",
                         "font.qvf.bak", "settings.dat", "scr02.tsc", "pic.qvp.tsc", "SCR03.TSC"});
    EXPECT_EQ(tables.pictureFileCount(), 4u);
    EXPECT_EQ(tables.fontFileCount(), 2u);
    EXPECT_EQ(tables.saverFileCount(), 2u);
    tables.countMembers({"font.qvf"});
    EXPECT_EQ(tables.pictureFileCount(), 0u) << "a new count starts from 0";
    EXPECT_EQ(tables.fontFileCount(), 1u);
    EXPECT_EQ(tables.saverFileCount(), 0u);
}

// The tables keep arrays of their own: a record read through the const view
// is the one the run-time writers change, even when the loader's caller still
// holds the member, and the caller's copy stays as it was read.
TEST(ProjectTables, RunTimeWritesReachTheReadersAndNotTheMember)
{
    const QByteArray layers(2 * int(layerRecordSize), '\0');
    const QByteArray scripts(int(scriptRecordSize), '\0');
    ProjectTables tables;
    tables.loadLayers(layers);
    tables.loadScripts(scripts, QByteArray());
    const ConstLayerRecord read = *tables.screens().layer(1);
    const ScriptBytes engine = tables.runtimeScripts();

    tables.runtimeRecords().layer(1)->setReturnLayer(7);
    tables.runtimeScript(0)->setRunFlag(0xFFFF);
    EXPECT_EQ(read.returnLayer(), 7);
    EXPECT_EQ(ConstScriptRecord(engine.headers).runFlag(), 0xFFFF);
    const auto *memberBytes = reinterpret_cast<const uint8_t *>(layers.constData());
    EXPECT_EQ(ConstLayerRecord(memberBytes + layerRecordSize).returnLayer(), 0);
    EXPECT_EQ(ConstScriptRecord(reinterpret_cast<const uint8_t *>(scripts.constData())).runFlag(), 0);
}

} // namespace
} // namespace vela
