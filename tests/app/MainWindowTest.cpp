#include "VELAPlayClass.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <gtest/gtest.h>

using vela::VELAPlayClass;

namespace {

void sendKey(QWidget *target, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

TEST(MainWindow, FollowsItsForm)
{
    VELAPlayClass window;
    EXPECT_EQ(window.objectName(), QStringLiteral("MainClass"));
    EXPECT_EQ(window.size(), QSize(1261, 700));
    EXPECT_EQ(window.minimumSize(), QSize(700, 450));
    EXPECT_EQ(window.sizePolicy(), QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VELAPlay"));
    EXPECT_FALSE(window.hasMouseTracking());
    ASSERT_NE(window.centralWidget(), nullptr);
    EXPECT_EQ(window.centralWidget()->objectName(), QStringLiteral("centralwidget"));
    EXPECT_EQ(window.centralWidget()->layout()->objectName(), QStringLiteral("gridLayout"));
    EXPECT_FALSE(window.isVisible());   // the runtime shows it
}

TEST(MainWindow, ZoomKeysWaitForTheRuntimeAndEscapeCloses)
{
    VELAPlayClass window;
    window.show();
    sendKey(&window, Qt::Key_Plus, QStringLiteral("+"));
    sendKey(&window, Qt::Key_Minus, QStringLiteral("-"));
    sendKey(&window, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(window.size(), QSize(1261, 700));
    EXPECT_TRUE(window.isVisible());
    sendKey(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
