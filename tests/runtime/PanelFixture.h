// Runtime tests over packages built in the test, on the shared start-up
// fixture (tests/support/PanelRun.h).
#pragma once

#include "PanelRun.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

using namespace vela;

class PanelFixture : public ::testing::Test {
protected:
    // A runtime over a package of these members.
    static std::unique_ptr<PanelRun> make(const QList<ArchiveMember> &members)
    {
        return makeFromBlock(packPackage(members));
    }
    static std::unique_ptr<PanelRun> makeFromBlock(const QByteArray &block)
    {
        return std::make_unique<PanelRun>(block);
    }
};
