// The build command: a project description in JSON compiled into a package.
#include "Commands.h"

#include "ProjectCompiler.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velapack {

int buildCommand(const QStringList &args)
{
    QFile input(args[0]);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: cannot read the file").arg(args[0]));
    vela::CompiledProject project;
    QString error;
    if (!vela::compileProject(input.readAll(), args[0], QFileInfo(args[0]).absolutePath(), &project, &error))
        return fail(error);
    const QByteArray package = vela::packageFile(project, &error);
    if (package.isNull())
        return fail(QStringLiteral("%1: %2").arg(args[0], error));
    QSaveFile output(args[1]);
    if (!output.open(QIODevice::WriteOnly) || output.write(package) != package.size() || !output.commit())
        return fail(QStringLiteral("%1: cannot write the file").arg(args[1]));
    return Success;
}

} // namespace velapack
