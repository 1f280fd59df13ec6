// The licence window: the licence page in a text browser, opened from the
// about dialog.
#pragma once

class QMainWindow;
class QWidget;

namespace vela {

// Builds the window ("licenceWindow", 800 x 600) as a child of `parent`, with
// the page ":/new/prefix1/resources/license.html" read up to its first zero
// byte. The window is not shown.
QMainWindow *createLicenceWindow(QWidget *parent);

} // namespace vela
