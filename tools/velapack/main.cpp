// velapack: builds, inspects and checks project packages.
#include "Commands.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// One row serves three uses: `name` is matched against the command line, `usage` is printed by the
// help text and by the wrong-count error, and the value `run` returns becomes the program's exit
// status.
struct Command {
    const char *name;
    // The exact number of arguments after the name. A negative value turns main's check off, so
    // the handler itself has to judge what it is given; the rows with options use -1.
    int argumentCount;
    const char *usage;
    int (*run)(const QStringList &args);
};

// Rows appear in the help in this order, and main takes the first row whose name is equal. A
// two-word name such as "build --watch" can match only because main joins those two words before
// the search.
const Command commands[] = {
    {"compress", 2, "compress IN OUT          IN's bytes as a packed block", velapack::compressCommand},
    {"decompress", 2, "decompress IN OUT        the content of a packed block", velapack::decompressCommand},
    {"list", 1, "list PACKAGE             one line per member: index, name, size [, unpacked size]", velapack::listCommand},
    {"unpack", 2, "unpack PACKAGE DIR       every member as a file, plus DIR/members.txt", velapack::unpackCommand},
    {"pack", 2, "pack DIR PACKAGE         the members named in DIR/members.txt as a package", velapack::packCommand},
    {"check", 1, "check PACKAGE            load the package as the player would and report problems", velapack::checkCommand},
    {"build", 2, "build PROJECT.json PACKAGE  a project description in JSON as a package (docs/project-json.md)", velapack::buildCommand},
    {"build --watch", 2, "build --watch PROJECT.json PACKAGE  the same, built again whenever the project's files change", velapack::watchBuildCommand},
    {"diff", -1, "diff OLD NEW [--html DIR] [--layers all|changed] [--clock \"YYYY-MM-DD HH:MM:SS\"] [--json]  what NEW changes against OLD; exit 0 same, 1 different, 2 trouble", velapack::diffCommand},
    {"font", -1, "font BDF OUT.qvf         a BDF bitmap font as a panel font; [--first 32] [--last 255]", velapack::fontCommand},
};

// Also the source of the man page's commands and options (help2man).
void printHelp(FILE *out)
{
    std::fprintf(out, "Usage: velapack COMMAND ARGUMENTS\n"
                      "Builds, inspects and checks project packages, and compiles projects written as JSON.\n"
                      "\nCommands:\n");
    // The usage lines come straight from the table, so a new row shows up in the help without a
    // change here.
    for (const Command &command : commands)
        std::fprintf(out, "  %s\n", command.usage);
    std::fprintf(out, "\nOptions:\n  --help                   this text\n  --version                the program's version\n");
    std::fprintf(out, "\nExit status: 0 done, 1 bad input, 2 usage error (also an output that is one of the\n"
                      "command's inputs).\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        printHelp(stderr);
        return velapack::UsageError;
    }
    QString name = args.takeFirst();
    // `value(0)` yields an empty string when "build" stands alone, where indexing would be out of
    // range. For "build --watch p.json out", the name becomes "build --watch" and two arguments
    // are left, which is the count its row asks for.
    if (name == QLatin1String("build") && args.value(0) == QLatin1String("--watch"))
        name += QLatin1Char(' ') + args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        printHelp(stdout);
        return velapack::Success;
    }
    if (name == QLatin1String("--version")) {
        std::printf("velapack %s\n", VELA_VERSION);
        return velapack::Success;
    }
    for (const Command &command : commands) {
        if (name != QLatin1String(command.name))
            continue;
        // "list a b" leaves two arguments against a count of 1, so the usage line is printed and
        // the handler is not called.
        if (command.argumentCount >= 0 && args.size() != command.argumentCount) {
            std::fprintf(stderr, "usage: velapack %s\n", command.usage);
            return velapack::UsageError;
        }
        return command.run(args);
    }
    // Reached only when no row matched, since a matching row returns from inside the loop.
    std::fprintf(stderr, "velapack: unknown command \"%s\" (see velapack --help)\n", qPrintable(name));
    return velapack::UsageError;
}
