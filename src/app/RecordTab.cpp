/*
 * Turns touches, clock settings and written values into a script that can be replayed, previewed
 * and saved. The slots pass each event to the recorder with its panel time, and script() builds
 * the text from the recorder and the clock's start time. The preview and the saved file both come
 * from script(), so they share one format. The record button toggles the recorder, and saving is
 * closed while it records.
 */
#include "RecordTab.h"

#include "PanelClock.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>

namespace vela {

// The clock is kept as a bare pointer and used without a null check, so it must be valid as long
// as the tab is in use.
RecordTab::RecordTab(const PanelClock *clock, const QString &packagePath, QWidget *parent)
    : QWidget(parent), clock(clock), packagePath(packagePath)
{
    recordButton = new QPushButton(tr("Record"), this);
    saveButton = new QPushButton(tr("Save script..."), this);
    saveButton->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(recordButton);
    buttons->addWidget(saveButton);
    buttons->addStretch();
    note = new QLabel(tr("Records the touches on the panel, the clock set on the Clock tab and the values "
                         "written on the Values tab, with their timing, as a velarun script. Times count "
                         "from the panel's start: record right after it to replay what happened. F3 saves "
                         "the frame and the device view as PNG beside the package."),
                      this);
    note->setWordWrap(true);
    preview = new QPlainTextEdit(this);
    preview->setReadOnly(true);
    preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(note);
    layout->addWidget(preview);
    connect(recordButton, &QPushButton::clicked, this, &RecordTab::s_recordOrStop);
    connect(saveButton, &QPushButton::clicked, this, &RecordTab::s_save);
}

// Ends a recording at a panel start, because panel times on either side of it count from different
// zeros. What was recorded stays and can still be saved.
void RecordTab::panelStarted()
{
    recorder.stop(clock->elapsedMs());
    recordButton->setText(tr("Record"));
    saveButton->setEnabled(!recorder.empty());
}

QString RecordTab::script() const
{
    const QString start = QDateTime::fromSecsSinceEpoch(clock->startedAt()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString package = QStringLiteral("--demo");
    // A resource path means nothing to a command line, so the built-in package becomes --demo. A
    // file path is made absolute, and quoted if it contains a space, so that the command works
    // from another folder.
    if (!packagePath.startsWith(QLatin1Char(':'))) {
        package = QDir::toNativeSeparators(QFileInfo(packagePath).absoluteFilePath());
        if (package.contains(QLatin1Char(' ')))
            package = QLatin1Char('"') + package + QLatin1Char('"');
    }
    return recorder.script({tr("A session recorded by velaplay; panel time counts from the panel's start."),
                            QStringLiteral("velarun %1 --clock \"%2\" --script THIS_FILE").arg(package, start)});
}

bool RecordTab::saveScript(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write is not needed here: QSaveFile remembers a failed write and commit() then
    // returns false, leaving a file already at that path as it was.
    file.write(script().toUtf8());
    return file.commit();
}

void RecordTab::s_recordOrStop()
{
    if (recorder.recording()) {
        recorder.stop(clock->elapsedMs());
        recordButton->setText(tr("Record"));
    } else {
        recorder.start(clock->elapsedMs());
        recordButton->setText(tr("Stop"));
    }
    // Asks the recorder again, after the toggle: the button is off once a recording starts and on
    // once it stops.
    saveButton->setEnabled(!recorder.recording());
    showScript();
}

void RecordTab::s_save()
{
    const QString folder = packagePath.startsWith(QLatin1Char(':')) ? QDir::currentPath()
                                                                    : QFileInfo(packagePath).absolutePath();
    const QString path = QFileDialog::getSaveFileName(this, tr("Save the touches as a velarun script"),
                                                      QDir(folder).filePath(QStringLiteral("touches.velarun")));
    // An empty path means the dialog was cancelled, which is no error and leaves the note alone.
    if (!path.isEmpty() && !saveScript(path))
        note->setText(tr("Cannot write %1.").arg(QDir::toNativeSeparators(path)));
}

void RecordTab::showScript()
{
    preview->setPlainText(script());
}

void RecordTab::s_pressed(qint64 panelMs, QPoint position)
{
    // The event goes to the recorder in either state; only the preview depends on recording.
    recorder.press(panelMs, position);
    if (recorder.recording())
        showScript();
}

void RecordTab::s_moved(qint64 panelMs, QPoint position)
{
    // Moves can come in quick succession, and the preview is rebuilt whole each time, so it waits
    // for the next press, release or other event that redraws it.
    recorder.move(panelMs, position);
}

void RecordTab::s_timeSet(qint64 seconds)
{
    // No panel time comes with this signal, so it is read from the clock here, unlike for the
    // touches, which bring their own.
    recorder.setClock(clock->elapsedMs(), seconds);
    if (recorder.recording())
        showScript();
}

void RecordTab::s_written(const ValueAddress &where, quint32 value)
{
    recorder.write(clock->elapsedMs(), where, value);
    if (recorder.recording())
        showScript();
}

void RecordTab::s_released(qint64 panelMs)
{
    recorder.release(panelMs);
    if (recorder.recording())
        showScript();
}

} // namespace vela
