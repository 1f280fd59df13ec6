// The diff command: what a new package (or project JSON) changes against an
// old one, as text, JSON or a page with the changed layers' pictures.
#include "Commands.h"

#include "DiffReport.h"
#include "data/HostClock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace velapack {

namespace {

// diff's own exit status, as the text tool's: 0 same, 1 different, 2 trouble.
enum DiffStatus { Same = 0, Different = 1, Trouble = 2 };

// Printed after the message when the command line itself is wrong; failures met later go through
// trouble(), which leaves it out.
const char diffUsage[] =
    "usage: velapack diff OLD NEW [--html DIR] [--layers all|changed] [--clock \"YYYY-MM-DD HH:MM:SS\"] [--json]\n";

// Filled by parseOptions, which sets oldPath and newPath last, so they hold values only once it
// has returned an empty string. An empty htmlDir means that no page is written.
struct DiffOptions {
    QString oldPath, newPath, htmlDir;
    LayerChoice layers = LayerChoice::Changed;
    int64_t clockSeconds = 0;
    bool json = false;
};

// Returns the status so that diffCommand can print the message and leave in one statement.
int trouble(const QString &message)
{
    std::fprintf(stderr, "velapack: diff: %s\n", qPrintable(message));
    return Trouble;
}

// The options, or an empty string saying what is wrong with them.
QString parseOptions(const QStringList &args, DiffOptions *options)
{
    QStringList inputs;
    // The current time is the default and is read before the loop, so a later --clock replaces it.
    // Both packages are compared at this one time.
    options->clockSeconds = vela::SystemClock().now();
    for (int k = 0; k < args.size(); ++k) {
        const QString &arg = args[k];
        // An option at the end of the line fails its own branch for want of a value and falls
        // through to the "--" test below, which reports it instead of taking it for an input path.
        const bool hasValue = k + 1 < args.size();
        if (arg == QLatin1String("--json")) {
            options->json = true;
        } else if (arg == QLatin1String("--html") && hasValue) {
            options->htmlDir = args[++k];
        } else if (arg == QLatin1String("--layers") && hasValue) {
            const QString choice = args[++k];
            if (choice != QLatin1String("all") && choice != QLatin1String("changed"))
                return QStringLiteral("--layers takes all or changed");
            options->layers = choice == QLatin1String("all") ? LayerChoice::All : LayerChoice::Changed;
        } else if (arg == QLatin1String("--clock") && hasValue) {
            const QDateTime time = QDateTime::fromString(args[++k], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!time.isValid())
                return QStringLiteral("--clock needs \"YYYY-MM-DD HH:MM:SS\"");
            // The text carries no zone, so Qt reads it as local time; the same --clock gives other
            // seconds on a host in another time zone.
            options->clockSeconds = time.toSecsSinceEpoch();
        } else if (arg.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option or option without its value: %1").arg(arg);
        } else {
            inputs << arg;
        }
    }
    if (inputs.size() != 2)
        return QStringLiteral("needs OLD and NEW");
    options->oldPath = inputs[0];
    options->newPath = inputs[1];
    return QString();
}

// The input that a file of the page would write over, or an empty string.
QString overwrittenInput(const DiffOptions &options, const DiffResult &result)
{
    for (const QString &file : htmlReportFiles(result)) {
        const QFileInfo output(QDir(options.htmlDir).filePath(file));
        // Canonical paths see through links and relative forms. A file that does not exist has an
        // empty canonical path, so without the exists() test a missing output would equal a
        // missing input.
        for (const QString &input : {options.oldPath, options.newPath})
            if (output.exists() && output.canonicalFilePath() == QFileInfo(input).canonicalFilePath())
                return input;
    }
    return QString();
}

} // namespace

int diffCommand(const QStringList &args)
{
    DiffOptions options;
    const QString wrong = parseOptions(args, &options);
    if (!wrong.isEmpty()) {
        std::fprintf(stderr, "velapack: diff: %s\n%s", qPrintable(wrong), diffUsage);
        return Trouble;
    }
    QByteArray oldPackage, newPackage;
    vela::ProjectArchive oldArchive, newArchive;
    QString error;
    if (!loadPackage(options.oldPath, &oldPackage, &oldArchive, &error)
        || !loadPackage(options.newPath, &newPackage, &newArchive, &error))
        return trouble(error);
    DiffResult result;
    result.records = diffArchives(oldArchive, newArchive);
    if (!compareLayers(oldPackage, newPackage, options.clockSeconds, result.records.layers, options.layers,
                       &result.layers, &error))
        return trouble(QStringLiteral("%1, %2: %3").arg(options.oldPath, options.newPath, error));
    // The report goes to stdout before the page is tried, so a refused or failed page still leaves
    // the full report, but with status 2 instead of 0 or 1.
    if (options.json)
        std::fputs(jsonReport(result).constData(), stdout);
    else
        for (const QString &line : textReport(result))
            std::printf("%s\n", qPrintable(line));
    if (!options.htmlDir.isEmpty()) {
        const QString input = overwrittenInput(options, result);
        if (!input.isEmpty())
            return trouble(QStringLiteral("%1 is an input; the page is not written over it").arg(input));
        if (!writeHtmlReport(result, options.oldPath, options.newPath, options.htmlDir, &error))
            return trouble(error);
    }
    return result.same() ? Same : Different;
}

} // namespace velapack
