// Drives dialogs whose constructors run them modally: when a dialog of a
// watched class is shown, its script runs inside the dialog's own modal loop.
// A watchdog closes every modal dialog that is still open after a minute,
// so a dialog that fails to close fails the test instead of hanging it. Also
// the event-loop helpers of the tests that drive the worker thread.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <vector>

// How long a test waits for something that should happen [ms]: only a
// broken program reaches it, so it is far beyond what a slow, loaded machine
// under the sanitizers needs; a passing test never waits for it.
constexpr int patienceMs = 60000;

// Runs the event loop until `done` holds; the deadline only keeps a broken
// program from hanging the test.
template <typename Condition>
bool processEventsUntil(Condition done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < patienceMs) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return done();
}

class ModalScript : public QObject {
public:
    using Script = std::function<void(QDialog *)>;

    ModalScript()
    {
        qApp->installEventFilter(this);
        watchdog.setSingleShot(true);
        watchdog.setInterval(patienceMs);
        connect(&watchdog, &QTimer::timeout, [this] {
            timedOut = true;
            while (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        watchdog.start();
    }
    ~ModalScript() override { qApp->removeEventFilter(this); }

    // Runs `script` each time a dialog that `matches` is shown.
    void on(std::function<bool(QObject *)> matches, Script script)
    {
        rules.push_back({std::move(matches), std::move(script)});
    }

    bool timedOut = false;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        for (const Rule &rule : rules) {
            if (!rule.matches(object))
                continue;
            // Posted, so that it runs once the dialog's modal loop is running.
            QPointer<QDialog> dialog = static_cast<QDialog *>(object);
            Script script = rule.script;
            QTimer::singleShot(0, dialog, [dialog, script] {
                if (dialog)
                    script(dialog);
            });
        }
        return false;
    }

private:
    struct Rule {
        std::function<bool(QObject *)> matches;
        Script script;
    };
    std::vector<Rule> rules;
    QTimer watchdog;
};

// True for objects of class T.
template <typename T>
std::function<bool(QObject *)> isA()
{
    return [](QObject *object) { return qobject_cast<T *>(object) != nullptr; };
}

// Dialogs that another thread has opened: a fault, since only the GUI thread
// may touch widgets, and invisible to ModalScript (the application's event
// filter sees the GUI thread's objects only). Each one open is asked, through
// its own thread's event loop, to close, so that such a fault fails a test
// instead of hanging it. Returns whether there was one.
inline bool closeDialogsOfOtherThreads()
{
    bool found = false;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        QDialog *dialog = qobject_cast<QDialog *>(widget);
        if (!dialog || dialog->thread() == qApp->thread() || !dialog->isVisible())
            continue;
        found = true;
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    }
    return found;
}
