/*
 * Drives the About dialog and the hidden dialog behind it through scripted user actions and
 * compares the result with the expected behaviour and form layout. The dialogs run inside their
 * constructors, so a test first registers a handler with ModalScript, then constructs the dialog,
 * and checks what the handler stored once the constructor returns. A handler has to end with a
 * press on OK, which lets the constructor return. The dialog object outlives its closing, so its
 * widgets can still be inspected afterwards.
 */
#include "AboutDialogClass.h"
#include "HiddenDialogClass.h"
#include "ModalScript.h"

#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <gtest/gtest.h>
#include <string>

using vela::AboutDialogClass;
using vela::HiddenDialogClass;

namespace {

// Searches all descendants by object name. Callers use the result unchecked, so the name must be
// that of an existing push button.
QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
}

// A left-button press on `target`, without the release.
void pressOnly(QWidget *target)
{
    const QPointF centre(target->width() / 2.0, target->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, centre, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the event on the stack is still alive while the button
    // handles it.
    QApplication::sendEvent(target, &press);
}

// Hidden dialogs are counted and closed with a press on their OK button.
void closeHiddenDialogs(ModalScript &script, int *opened)
{
    // The handler serves repeated openings, as the case that expects two needs. It keeps the
    // pointer, so the counter must live as long as the script can run.
    script.on(isA<HiddenDialogClass>(), [opened](QDialog *hidden) {
        ++*opened;
        pressOnly(button(hidden, "buttonOK"));
    });
}

struct SecretCase {
    const char *clicks;   // hidden buttons clicked in order: A top left .. D bottom left
    int hiddenDialogs;    // how many times the hidden dialog opens
    // The dialog's hiddenStep after the last click: 0 when nothing was clicked, 3 once A, B and C
    // came in order, -1 once the sequence is spoiled.
    int32_t finalStep;
};

class SecretSequence : public ::testing::TestWithParam<SecretCase> {};

TEST_P(SecretSequence, OpensTheHiddenDialogOnlyForTheClockwiseCorners)
{
    const SecretCase c = GetParam();
    ModalScript script;
    int opened = 0;
    int32_t finalStep = 0;
    closeHiddenDialogs(script, &opened);
    script.on(isA<AboutDialogClass>(), [&](QDialog *dialog) {
        // Each letter completes an object name, so 'A' clicks hiddenButtonA. An empty string
        // clicks nothing and checks the starting state.
        for (const char *click = c.clicks; *click; ++click)
            button(dialog, (std::string("hiddenButton") + *click).c_str())->click();
        // Read before OK is pressed, so the value is the one the last click left. The cast holds
        // because the handler is registered for this dialog type.
        finalStep = static_cast<AboutDialogClass *>(dialog)->hiddenStep;
        pressOnly(button(dialog, "buttonOK"));
    });
    AboutDialogClass about(nullptr);
    EXPECT_FALSE(script.timedOut);
    EXPECT_EQ(opened, c.hiddenDialogs) << c.clicks;
    EXPECT_EQ(finalStep, c.finalStep) << c.clicks;
}

// In ABCDAD the first D opens the dialog, the following A sets the step to -1, and the last D then
// opens nothing, so the count stays 1. In ABDCD the early D is ignored, C still completes the run,
// and the last D opens the dialog once.
INSTANTIATE_TEST_SUITE_P(Clicks, SecretSequence, ::testing::Values(
    SecretCase{"", 0, 0},
    SecretCase{"ABCD", 1, 3},
    SecretCase{"ABCDD", 2, 3},       // after success bottom left alone opens it again
    SecretCase{"ABCDAD", 1, -1},     // another corner ends that
    SecretCase{"ABCDBD", 1, -1},
    SecretCase{"BABCD", 0, -1},      // a wrong first click spoils the sequence for good
    SecretCase{"AABCD", 0, -1},
    SecretCase{"ABC", 0, 3},
    SecretCase{"DABCD", 1, 3},       // bottom left before its turn changes nothing
    SecretCase{"ABDCD", 1, 3}));

// No release follows the press, so an OK button connected to clicked, which Qt emits on release,
// would leave the dialog open.
TEST(AboutDialog, ClosesOnThePressOfOk)
{
    ModalScript script;
    script.on(isA<AboutDialogClass>(), [](QDialog *dialog) { pressOnly(button(dialog, "buttonOK")); });
    AboutDialogClass about(nullptr);
    EXPECT_FALSE(script.timedOut);
    EXPECT_FALSE(about.isVisible());
}

TEST(AboutDialog, ShowsOneLicenceWindowAndShowsItAgain)
{
    ModalScript script;
    QMainWindow *first = nullptr;
    int windowsAfterTwoClicks = 0;
    bool shownAgainAfterClose = false, restoredFromMinimized = false, sameWindow = false;
    QString page;
    script.on(isA<AboutDialogClass>(), [&](QDialog *dialog) {
        AboutDialogClass *about = static_cast<AboutDialogClass *>(dialog);
        QPushButton *licence = button(dialog, "buttonLicence");
        licence->click();
        first = about->licenceWindow;
        licence->click();
        // Counts the dialog's children by name, hidden ones included, so a second window made by
        // the second click would give 2.
        windowsAfterTwoClicks = dialog->findChildren<QMainWindow *>(QStringLiteral("licenceWindow")).size();
        // Without this guard a missing window would crash the handler; with it, OK is still
        // pressed and the assertion after the dialog reports the failure.
        if (first) {
            page = first->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText();
            // The same pointer is used after the close, so closing must hide the window and not
            // delete it.
            first->close();
            licence->click();
            shownAgainAfterClose = first->isVisible();
            first->showMinimized();
            licence->click();
            restoredFromMinimized = !first->isMinimized();
        }
        sameWindow = about->licenceWindow == first;
        pressOnly(button(dialog, "buttonOK"));
    });
    AboutDialogClass about(nullptr);
    EXPECT_FALSE(script.timedOut);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(windowsAfterTwoClicks, 1);
    EXPECT_TRUE(shownAgainAfterClose);
    EXPECT_TRUE(restoredFromMinimized);
    EXPECT_TRUE(sameWindow);
    EXPECT_TRUE(page.contains(QStringLiteral("VELAPlay")));
}

TEST(AboutDialog, LicenceWindowFollowsItsForm)
{
    ModalScript script;
    QMainWindow *window = nullptr;
    script.on(isA<AboutDialogClass>(), [&](QDialog *dialog) {
        button(dialog, "buttonLicence")->click();
        window = static_cast<AboutDialogClass *>(dialog)->licenceWindow;
        pressOnly(button(dialog, "buttonOK"));
    });
    AboutDialogClass about(nullptr);
    // The window belongs to the dialog, so the pointer stays valid until `about` goes out of
    // scope.
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(800, 600));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VELAPlay Licence"));
    // The window has a parent and must still be top-level, not embedded in the dialog.
    EXPECT_TRUE(window->isWindow());
    QTextBrowser *browser = window->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->openLinks());
    EXPECT_EQ(window->centralWidget()->objectName(), QStringLiteral("centralwidget"));
    EXPECT_NE(window->findChild<QWidget *>(QStringLiteral("menubar")), nullptr);
    EXPECT_NE(window->findChild<QWidget *>(QStringLiteral("statusbar")), nullptr);
}

TEST(AboutDialog, FollowsItsForm)
{
    struct Expected {
        const char *name;
        QRect geometry;
    };
    // Geometries are relative to the parent widget, as x, y, width, height: hiddenButtonB spans x
    // 445 to 469 of the 480 pixel width.
    const Expected table[] = {
        {"labelAbout", QRect(40, 30, 311, 321)},  {"label_3", QRect(370, 190, 64, 64)},
        {"label_2", QRect(117, 364, 261, 46)},     {"buttonLicence", QRect(120, 420, 91, 26)},
        {"buttonOK", QRect(280, 420, 91, 26)},     {"hiddenButtonA", QRect(10, 10, 24, 24)},
        {"hiddenButtonB", QRect(445, 10, 24, 24)}, {"hiddenButtonC", QRect(445, 445, 24, 24)},
        {"hiddenButtonD", QRect(10, 445, 24, 24)},
    };
    ModalScript script;
    script.on(isA<AboutDialogClass>(), [](QDialog *dialog) { pressOnly(button(dialog, "buttonOK")); });
    AboutDialogClass about(nullptr);
    EXPECT_EQ(about.objectName(), QStringLiteral("aboutDialog"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    // Equal minimum and maximum sizes keep the user from resizing the dialog, which suits the
    // fixed geometries.
    EXPECT_EQ(about.minimumSize(), QSize(480, 480));
    EXPECT_EQ(about.maximumSize(), QSize(480, 480));
    EXPECT_EQ(about.windowModality(), Qt::WindowModal);
    for (const Expected &e : table) {
        QWidget *widget = about.findChild<QWidget *>(QString::fromLatin1(e.name));
        // Stops the test here, since the next line dereferences the widget.
        ASSERT_NE(widget, nullptr) << e.name;
        EXPECT_EQ(widget->geometry(), e.geometry) << e.name;
    }
    const QStringList lines = about.findChild<QLabel *>(QStringLiteral("labelAbout"))->text().split(QLatin1Char('\n'));
    // Five lines are compared below; a sixth must exist, but its text is left open.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.mid(0, 5), (QStringList{QStringLiteral("VELAPlay " VELA_VERSION), QStringLiteral("VelaPanel Project Player"),
                                            QString(), QStringLiteral("Zoom with +/-   EXIT with ESC"), QString()}));
    for (const char *corner : {"hiddenButtonA", "hiddenButtonB", "hiddenButtonC", "hiddenButtonD"}) {
        QPushButton *screw = button(&about, corner);
        EXPECT_TRUE(screw->text().isEmpty());
        EXPECT_TRUE(screw->isFlat());
        // Push buttons in a QDialog are autoDefault unless told otherwise, which could let Enter
        // click a hidden corner.
        EXPECT_FALSE(screw->autoDefault());
        EXPECT_EQ(screw->iconSize(), QSize(16, 16));
    }
}

TEST(HiddenDialog, FollowsItsFormAndClosesOnThePressOfOk)
{
    ModalScript script;
    QString text;
    script.on(isA<HiddenDialogClass>(), [&](QDialog *dialog) {
        // Copied while the dialog is open, then compared after it has closed.
        text = dialog->findChild<QLabel *>(QStringLiteral("label"))->text();
        pressOnly(button(dialog, "buttonOK"));
    });
    HiddenDialogClass hidden(nullptr);
    EXPECT_FALSE(script.timedOut);
    EXPECT_EQ(hidden.objectName(), QStringLiteral("hiddenDialog"));
    EXPECT_EQ(hidden.windowTitle(), QStringLiteral("You found a secret..."));
    EXPECT_EQ(hidden.minimumSize(), QSize(360, 192));
    EXPECT_EQ(hidden.maximumSize(), QSize(360, 192));
    EXPECT_EQ(button(&hidden, "buttonOK")->geometry(), QRect(70, 150, 91, 26));
    EXPECT_EQ(text, QStringLiteral("There are 10 kinds of people.\n\nThose who understand binaries\n"
                                   "and those who do not.\n\nWatch out for the bugs !"));
}

} // namespace
