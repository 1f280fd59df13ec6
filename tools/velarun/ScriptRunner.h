// The velarun script language: one command per line, "#" starts a comment.
#pragma once

#include "data/HostClock.h"
#include "data/PanelTrace.h"
#include "runtime/ProjectClass.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextStream>

// The kinds named in a comma-separated list; false for an unknown name.
bool parseTraceKinds(const QString &list, QList<vela::TraceKind> *kinds);

class ScriptRunner : public vela::PanelTrace {
public:
    // `traced`: the kinds whose events are printed as "@MS EVENT".
    ScriptRunner(vela::ProjectClass *project, vela::ManualClock *clock, const QImage *devicePicture,
                 QTextStream *out, const QList<vela::TraceKind> &traced = {});

    void traceEvent(vela::TraceKind kind, const std::string &event) override;

    // The files the run reads (the package, the script): a shot or an audio
    // capture into one of them is refused.
    void setInputs(const QStringList &inputs) { inputs_ = inputs; }
    // Runs every line; on the first bad line prints "LINE: message" to
    // stderr and returns false.
    bool run(const QStringList &lines, const QString &scriptName);
    // The run stopped at a line that would have written over an input.
    bool refusedOverwrite() const { return refused_; }
    // Completes the audio capture's WAV file; the run calls it at its end.
    void finishAudio();

private:
    // Runs one command; returns an error text, or an empty string.
    QString runCommand(const QStringList &words);
    QString wait(const QString &milliseconds);
    void advance(int milliseconds);
    void press(QPoint position);
    void release();
    QString shot(const QStringList &arguments);
    QString objectText(const QString &number);
    QString readValue(const QStringList &arguments);
    QString writeValue(const QStringList &arguments);
    QString startAudio(const QString &path);
    QString playSound(const QString &slot);
    QString playTone(const QString &frequency, const QString &duration);
    void pullAudio();
    // An error text when `path` is one of the inputs; empty otherwise.
    QString refuseInput(const QString &path);

    vela::ProjectClass *project_;
    vela::ManualClock *clock_;
    const QImage *devicePicture_;
    QTextStream *out_;
    bool buttonHeld_ = false;
    QList<vela::TraceKind> traced_;
    int64_t panelTimeMs_ = 0;   // since start
    QFile audioFile_;           // the capture, while one runs
    int64_t audioPulledMs_ = 0; // panel time the capture has pulled up to
    QStringList inputs_;
    bool refused_ = false;
};

// Draws every layer in full on its own into DIR/layerNNN.png. Writes nothing
// and names the input in `overwritten` when one of those files is one of
// `inputs`.
bool writeAtlas(vela::ProjectClass *project, const QString &directory, const QStringList &inputs,
                QString *overwritten);

// "YYYY-MM-DD HH:MM:SS" in the process's local time, as seconds since 1970.
bool parseLocalTime(const QString &text, int64_t *seconds);
