// Drives dialogs whose constructors run them modally: when a dialog of a
// watched class is shown, its script runs inside the dialog's own modal loop.
// A watchdog closes every modal dialog that is still open after a few seconds,
// so a dialog that fails to close fails the test instead of hanging it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

class ModalScript : public QObject {
public:
    using Script = std::function<void(QDialog *)>;

    ModalScript()
    {
        qApp->installEventFilter(this);
        watchdog.setSingleShot(true);
        watchdog.setInterval(5000);   // [ms], far beyond any script's need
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
