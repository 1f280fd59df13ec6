// The font command: a BDF bitmap font converted into a panel font (.qvf).
#include "Commands.h"

#include "graphics/BdfFont.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace velapack {
namespace {

const char fontUsage[] = "usage: velapack font BDF OUT.qvf [--first CODE] [--last CODE]\n";

// For mistakes in the command line: it adds the usage text and returns UsageError, while
// unreadable or unusable files go through fail().
int usageError(const QString &message)
{
    std::fprintf(stderr, "velapack font: %s\n%s", qPrintable(message), fontUsage);
    return UsageError;
}

// A character code 0..255, decimal or "0x..." hex.
bool parseCode(const QString &text, uint8_t *code)
{
    bool ok = false;
    // Base 0 lets the prefix choose the base: "65" and "0x41" both give 65, and a leading 0 alone
    // means octal, so "010" gives 8.
    const int value = text.toInt(&ok, 0);
    if (!ok || value < 0 || value > 255)
        return false;
    *code = uint8_t(value);
    return true;
}

} // namespace

int fontCommand(const QStringList &args)
{
    QStringList files;
    uint8_t first = 32;
    uint8_t last = 255;
    for (int k = 0; k < args.size(); ++k) {
        const QString &arg = args[k];
        if (arg == QLatin1String("--first") || arg == QLatin1String("--last")) {
            // The value is parsed straight into the bound that the option names; the range test
            // between the two bounds waits until the loop has seen both.
            if (k + 1 >= args.size() || !parseCode(args[k + 1], arg == QLatin1String("--first") ? &first : &last))
                return usageError(QStringLiteral("%1 needs a character code 0..255").arg(arg));
            ++k;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        } else {
            files << arg;
        }
    }
    if (files.size() != 2)
        return usageError(QStringLiteral("expects a BDF file and an output file"));
    if (first > last)
        return usageError(QStringLiteral("--first %1 is above --last %2").arg(first).arg(last));

    if (refusesOverwrite(files[1], {files[0]}))
        return UsageError;
    QFile input(files[0]);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: cannot read the file").arg(files[0]));
    QString error;
    const QByteArray qvf = vela::convertBdfFont(input.readAll(), files[0], first, last, &error);
    if (qvf.isNull())
        return fail(error);
    QSaveFile output(files[1]);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed or short
    // write leaves an earlier output file as it was.
    if (!output.open(QIODevice::WriteOnly) || output.write(qvf) != qvf.size() || !output.commit())
        return fail(QStringLiteral("%1: cannot write the file").arg(files[1]));
    return Success;
}

} // namespace velapack
