// The datapoint steps of the start sequence on a whole panel: the tables
// load after the alarms, the raw defaults and then the LON values land in
// the system block, the LON priming runs once per LON flag, and the unit is
// reachable through the panel context.
#include "PanelRun.h"

#include "package/BlockCodec.h"
#include "package/DatapointRecords.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <vector>

namespace vela {
namespace {

QByteArray settingsWithProtocols(uint32_t protocolFlags)
{
    char word[4];
    qToLittleEndian(protocolFlags, word);
    return settingsMember().replace(int(SettingsOffset::protocolFlags), 4, word, 4);
}

QByteArray rawTable()
{
    std::vector<uint8_t> bytes(2 * rawDatapointSize);
    const RawDatapoint word(bytes.data());
    word.setValueType(ValueType::signed16);
    word.setValueLength(2);
    word.setAddress(100);
    word.setInitialValue(0, 0xEB);   // -21 as a 16-bit word
    word.setInitialValue(1, 0xFF);
    const RawDatapoint bit(bytes.data() + rawDatapointSize);
    bit.setValueType(ValueType::singleBit);
    bit.setBitNumber(1);
    bit.setAddress(24);
    bit.setInitialValue(0, 0xFF);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// One LON record over the raw word at 100, updated 4 times before.
QByteArray lonTable(uint8_t value)
{
    std::vector<uint8_t> bytes(lonDatapointSize);
    const LonDatapoint lon(bytes.data());
    lon.setAddress(100);
    lon.setValueLength(1);
    lon.setInitialValue(0, value);
    lon.setRepeatCount(2);
    lon.setUpdateCounter(4);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

std::unique_ptr<PanelRun> startPanel(uint32_t protocolFlags)
{
    initResources();
    auto run = std::make_unique<PanelRun>(packPackage({{"settings.dat", settingsWithProtocols(protocolFlags)},
                                                       {"dpraw.dat", BlockCodec::packBlock(rawTable())},
                                                       {"dplonft.dat", BlockCodec::packBlock(lonTable(0x11))},
                                                       {"dplonip.dat", BlockCodec::packBlock(lonTable(0x22))},
                                                       {"unvt.dat", "types"}}));
    EXPECT_TRUE(run->start());
    return run;
}

TEST(DatapointStart, RawDefaultsWithoutNetworks)
{
    auto run = startPanel(0);
    const SystemBlock &block = run->project->context().systemBlock;
    EXPECT_EQ(block.readValue(100, ValueType::signed16), -21);
    EXPECT_EQ(block.u8(24), 0x02);
    EXPECT_EQ(block.u32(SystemAddress::lonDatapointCount), 0u);
    EXPECT_EQ(run->project->datapoints().rawCount(), 2u);
}

TEST(DatapointStart, LonValuesOverwriteRawDefaultsAndPrimeOncePerFlag)
{
    struct Case {
        uint32_t flags;
        uint8_t value;            // the low byte at 100
        uint32_t updateCounter;   // 4, plus one per priming run
    };
    const Case cases[] = {{0x2, 0x11, 5}, {0x4, 0x22, 5}, {0x6, 0x22, 6}};
    for (const Case &c : cases) {
        auto run = startPanel(c.flags);
        const SystemBlock &block = run->project->context().systemBlock;
        EXPECT_EQ(block.u8(100), c.value) << c.flags;
        EXPECT_EQ(block.u8(101), 0xFF) << c.flags;   // the raw default's high byte stays
        EXPECT_EQ(block.u32(SystemAddress::lonDatapointCount), 1u) << c.flags;
        const ConstLonDatapoint lon(reinterpret_cast<const uint8_t *>(run->project->datapoints().lonTable().constData()));
        EXPECT_EQ(lon.updateCounter(), c.updateCounter) << c.flags;
        EXPECT_EQ(lon.pendingCounter(), c.updateCounter) << c.flags;
        EXPECT_EQ(lon.sendCounter(), 2u) << c.flags;
        const char *transceiver = (c.flags & 0x2) ? "FTT-10A" : "ETHERNET PHY";
        EXPECT_STREQ(reinterpret_cast<const char *>(block.data() + SystemAddress::transceiverName), transceiver);
    }
}

} // namespace
} // namespace vela
