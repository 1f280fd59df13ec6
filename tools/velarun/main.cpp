// velarun: runs a package headless, driven by a script of clock changes,
// waits, touches, screenshots and system-block reads and writes.
#include "DeviceFrames.h"
#include "ScriptRunner.h"
#include "runtime/HeadlessHost.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// The usage errors print it, --help prints it, and the man page's options
// are made from it (help2man).
const char usage[] =
    "Usage: velarun PACKAGE [--clock \"YYYY-MM-DD HH:MM:SS\"] [--trace KINDS] [--script FILE]\n"
    "  or:  velarun PACKAGE [--clock \"YYYY-MM-DD HH:MM:SS\"] --atlas DIR\n"
    "  or:  velarun --help | --version\n"
    "Runs a project package headless, exactly as the player starts it, and follows a\n"
    "script of clock changes, waits, touches, screenshots and value reads and writes.\n"
    "\n"
    "Options:\n"
    "  --demo             in place of PACKAGE: the demo package built into the player\n"
    "  --clock \"YYYY-MM-DD HH:MM:SS\"\n"
    "                     the host clock at the start, in local time (TZ); without it\n"
    "                     the real time\n"
    "  --script FILE      the script; \"-\" reads standard input, as does no --script\n"
    "                     when standard input is not a terminal\n"
    "  --trace KINDS      print the events of the kinds listed, comma-separated:\n"
    "                     sounds, marks, layers, scripts, delayed, alarms, schedules,\n"
    "                     samples\n"
    "  --atlas DIR        instead of a script, draw every layer in full into\n"
    "                     DIR/layerNNN.png\n"
    "  --help             this text\n"
    "  --version          the program's version\n"
    "\n"
    "Exit status: 0 done, 1 the package does not load or a script line is bad,\n"
    "2 usage error (also a shot, audio file or atlas over the package or script).\n";

// Returns the exit status so that main can report and leave in one statement. The message is used
// only during the call, so a qPrintable() of a temporary will do.
int usageError(const char *message)
{
    std::fprintf(stderr, "velarun: %s\n%s", message, usage);
    return 2;
}

bool readScript(const QString &path, QStringList *lines)
{
    QFile file;
    // The comma expression sets the name and then yields the result of open(); standard input is
    // opened from its handle and needs no name.
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        return false;
    *lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A final newline leaves an empty last entry, which the runner skips as a blank line.
    return true;
}

// The package file's bytes; a null array when it cannot be read.
QByteArray readPackage(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Arguments, clock, trace kinds and script are all dealt with before the package is loaded, so a
// mistake there ends the run without starting a panel.
int main(int argc, char *argv[])
{
    // Resources linked in from a static library have to be registered by hand like this before a
    // file in them can be opened.
    Q_INIT_RESOURCE(vela);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Looked for anywhere in the arguments, ahead of the parsing, so it wins even beside arguments
    // that would be refused.
    if (args.contains(QLatin1String("--help"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (args.contains(QLatin1String("--version"))) {
        std::printf("velarun %s\n", VELA_VERSION);
        return 0;
    }
    QString package, scriptPath, clockText, atlas, traceText;
    // The options that take a value, and what their value is.
    const struct {
        const char *name;
        const char *value;
        QString *into;
    } valued[] = {{"--clock", "a time \"YYYY-MM-DD HH:MM:SS\"", &clockText},
                  {"--script", "a script FILE (\"-\" for standard input)", &scriptPath},
                  {"--atlas", "a folder DIR to write the layers into", &atlas},
                  {"--trace", "a list of KINDS", &traceText}};
    // The word after a valued option is taken as it stands, even if it begins with "--", and a
    // repeated option keeps its last value. Only one package is accepted: once it is set, a second
    // path or "--demo" ends up as an unexpected argument.
    for (int k = 0; k < args.size(); ++k) {
        const auto option = std::find_if(std::begin(valued), std::end(valued),
                                         [&](const auto &o) { return args[k] == QLatin1String(o.name); });
        if (option != std::end(valued)) {
            if (k + 1 >= args.size())
                return usageError(qPrintable(QStringLiteral("%1 needs %2").arg(QLatin1String(option->name),
                                                                              QLatin1String(option->value))));
            *option->into = args[++k];
        } else if (package.isEmpty() && args[k] == QLatin1String("--demo")) {
            package = QString::fromLatin1(vela::defaultPackagePath);
        } else if (package.isEmpty() && !args[k].startsWith(QLatin1String("--"))) {
            package = args[k];
        } else {
            return usageError(qPrintable(QStringLiteral("unexpected argument \"%1\"").arg(args[k])));
        }
    }
    if (package.isEmpty())
        return usageError("no package given");

    // Starts at the real time but then stands still, moving only when it is set or the runner
    // advances it. A script's waits therefore take no real waiting.
    vela::ManualClock clock(vela::SystemClock().now());
    if (!clockText.isEmpty()) {
        int64_t seconds = 0;
        if (!parseLocalTime(clockText, &seconds))
            return usageError("--clock needs \"YYYY-MM-DD HH:MM:SS\"");
        clock.set(seconds);
    }
    QList<vela::TraceKind> traced;
    if (!traceText.isEmpty() && !parseTraceKinds(traceText, &traced))
        return usageError(qPrintable(QStringLiteral("unknown trace kind in \"%1\"").arg(traceText)));
    QStringList lines;
    if (!atlas.isEmpty() && !scriptPath.isEmpty())
        return usageError("--atlas and --script do not go together");
    // A piped script needs no option. On a terminal nothing is read: `lines` stays empty, and the
    // run only shows whether the package loads and starts.
    if (scriptPath.isEmpty() && atlas.isEmpty() && !isatty(STDIN_FILENO))
        scriptPath = QStringLiteral("-");
    if (!scriptPath.isEmpty() && !readScript(scriptPath, &lines)) {
        std::fprintf(stderr, "velarun: %s: cannot read the script\n", qPrintable(scriptPath));
        return 1;
    }

    // The device shots frame the panel as the player's window does.
    const QByteArray packageBytes = readPackage(package);
    // Made before the project, which takes its size, and kept in main because the runner holds a
    // pointer to it for the device shots.
    QImage devicePicture = vela::devicePictureOf(packageBytes);
    vela::HeadlessHost host(true);
    vela::ProjectClass project(&host, &clock, devicePicture.size(), packageBytes);
    QTextStream out(stdout);
    ScriptRunner runner(&project, &clock, &devicePicture, &out, traced);
    // Set before start(), so that events of the start itself can be traced; they are stamped @0,
    // as no panel time has passed.
    project.setTrace(&runner);
    // Two separate checks: here the package did not load and has a reason to print, while below it
    // loaded but the panel is not running after start().
    if (!project.isReady()) {
        std::fprintf(stderr, "velarun: %s: %s\n", qPrintable(package), qPrintable(project.loadProblem().reason));
        return 1;
    }
    project.start();
    if (!project.running()) {
        std::fprintf(stderr, "velarun: %s: the panel did not start\n", qPrintable(package));
        return 1;
    }
    // The files that must not be written over. Standard input has no path to protect.
    QStringList inputs{package};
    if (scriptPath != QLatin1String("-"))
        inputs << scriptPath;
    if (!atlas.isEmpty()) {
        QString overwritten;
        const bool written = writeAtlas(&project, atlas, inputs, &overwritten);
        project.shutdown();
        // Tested before `written`, which is false in this case too: an atlas over an input is a
        // usage error with status 2, any other failure gives 1.
        if (!overwritten.isEmpty()) {
            std::fprintf(stderr, "velarun: %s: the atlas would write over %s, an input of this run\n",
                         qPrintable(atlas), qPrintable(overwritten));
            return 2;
        }
        if (!written)
            std::fprintf(stderr, "velarun: %s: cannot write the atlas\n", qPrintable(atlas));
        return written ? 0 : 1;
    }
    // Must come before run(), as shots and audio captures are checked against this list when their
    // commands run.
    runner.setInputs(inputs);
    const bool ok = runner.run(lines, scriptPath == QLatin1String("-") ? QStringLiteral("stdin") : scriptPath);
    // Called even when a line failed, so that a capture begun before it still gets a header with
    // the right sizes.
    runner.finishAudio();
    project.shutdown();
    // A refused overwrite also makes run() return false, so it is asked about first; otherwise it
    // would end as 1, a bad line.
    if (runner.refusedOverwrite())
        return 2;
    return ok ? 0 : 1;
}
