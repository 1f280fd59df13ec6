#include "package/BlockCodec.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vela;

TEST(BlockCodec, StoredStreamsRoundTrip)
{
    for (int size : {0, 1, 215, 216, 5000}) {
        QByteArray data(size, 'q');
        EXPECT_EQ(BlockCodec::unpackBlock(BlockCodec::packBlock(data)), data) << size;
    }
}
