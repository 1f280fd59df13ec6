// velapack_boot: the commands of velapack that the build runs before the
// built-in resources exist. The system font and the demo package are made
// with `font` and `build`; velapack itself carries those resources (diff
// draws layers with the system font), so the build cannot use it for them.
#include "Commands.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("font"))
        return velapack::fontCommand(args.mid(1));
    if (args.value(0) == QLatin1String("build") && args.size() == 3)
        return velapack::buildCommand(args.mid(1));
    std::fprintf(stderr, "usage: velapack_boot font BDF OUT.qvf [--first N] [--last N]\n"
                         "       velapack_boot build PROJECT.json PACKAGE\n");
    return velapack::UsageError;
}
