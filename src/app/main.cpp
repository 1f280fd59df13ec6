// velaplay [--watch] [PACKAGE]: the desktop player. It runs PACKAGE, or
// without one the project package built into its resources; with --watch it
// runs PACKAGE anew whenever the file changes. Qt's standard options (such as
// -platform) pass to QApplication.
#include "VELAPlayClass.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstring>

namespace {

constexpr int usageError = 2;

void describe(QCommandLineParser *parser)
{
    parser->setApplicationDescription(QStringLiteral(
        "Runs a panel project package: PACKAGE, or the one built into the program.\n"
        "Zoom with + and -, leave with Escape; F12 opens the tools window, F3 saves screenshots.\n"
        "Qt's standard options are accepted too."));
    // Qt's own options are single-dash words (-platform, -reverse): read as
    // words, they are never taken for -v or -h.
    parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser->addHelpOption();
    parser->addVersionOption();
    parser->addOption(QCommandLineOption(
        QStringLiteral("watch"),
        QStringLiteral("Run PACKAGE anew in the same window whenever the file changes; a file that does "
                       "not load leaves the running panel and says why.")));
    parser->addOption(QCommandLineOption(
        QStringLiteral("fresh"),
        QStringLiteral("With --watch, start each reload at the package's start screen instead of the layer "
                       "that was shown.")));
    parser->addOption(QCommandLineOption(
        QStringLiteral("no-about"), QStringLiteral("Start without the about box (the context menu turns it off for good).")));
    parser->addPositionalArgument(QStringLiteral("PACKAGE"),
                                  QStringLiteral("The project package file to run."),
                                  QStringLiteral("[PACKAGE]"));
}

// --help and --version answer without a display: they are looked for before
// the GUI application, which needs one, is made.
void answerHelpOrVersion(int argc, char *argv[])
{
    QCommandLineParser parser;
    describe(&parser);
    QStringList words;
    for (int k = 0; k < argc; ++k)
        words << QString::fromLocal8Bit(argv[k]);
    parser.parse(words);   // Qt's options are unknown here; only the answers below count
    for (const char *answer : {"help", "version"}) {
        if (parser.isSet(QLatin1String(answer))) {
            // The parser prints the answer and ends the program.
            QCoreApplication app(argc, argv);
            parser.process({words.first(), QStringLiteral("--") + QLatin1String(answer)});
        }
    }
    if (parser.isSet(QStringLiteral("help-all"))) {
        // Qt's GUI options are listed by a GUI application only; the minimal
        // platform needs no display.
        qputenv("QT_QPA_PLATFORM", "minimal");
        QApplication app(argc, argv);
        parser.process(app);
    }
}

// Qt's default platform needs an X or Wayland display and aborts without
// one; the platform asked for by -platform or QT_QPA_PLATFORM may not.
bool displayMissing(int argc, char *argv[])
{
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "-platform") == 0 || std::strcmp(argv[k], "--platform") == 0)
            return false;
    }
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("velaplay"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELA_VERSION));
    answerHelpOrVersion(argc, argv);
    if (displayMissing(argc, argv)) {
        std::fprintf(stderr, "velaplay: no display to show the panel on: set DISPLAY, or run with "
                             "-platform offscreen\n");
        return 1;
    }

    // The player paints with the CPU only. Without this the X11 platform
    // loads the OpenGL driver at start, which with a software renderer maps
    // a whole compiler (about 50 MB resident); a value set by the user wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The resources live in a static library and register only when asked.
    Q_INIT_RESOURCE(vela);
    QApplication app(argc, argv);   // takes Qt's own options out of the arguments
    QCommandLineParser parser;
    describe(&parser);
    QString error;
    if (!parser.parse(app.arguments()))
        error = parser.errorText();
    else if (parser.positionalArguments().size() > 1)
        error = QStringLiteral("more than one package given");
    else if (parser.isSet(QStringLiteral("watch")) && parser.positionalArguments().isEmpty())
        error = QStringLiteral("--watch needs a PACKAGE");
    else if (parser.isSet(QStringLiteral("fresh")) && !parser.isSet(QStringLiteral("watch")))
        error = QStringLiteral("--fresh goes with --watch");
    if (!error.isEmpty()) {
        std::fprintf(stderr, "velaplay: %s\nSee velaplay --help.\n", qPrintable(error));
        return usageError;
    }
    vela::VELAPlayClass window(parser.positionalArguments().value(0));
    if (parser.isSet(QStringLiteral("watch")))
        window.watchPackage(parser.isSet(QStringLiteral("fresh")) ? vela::VELAPlayClass::ReloadStart::startScreen
                                                                   : vela::VELAPlayClass::ReloadStart::shownLayer);
    window.useSettings();
    if (parser.isSet(QStringLiteral("no-about")))
        window.skipAbout();
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        window.runWithoutDisplay();
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    window.start();
    return app.exec();
}
