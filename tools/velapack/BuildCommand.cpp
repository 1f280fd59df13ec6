// The build command: a project description in JSON compiled into a package.
#include "Commands.h"

#include "ProjectCompiler.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velapack {

QByteArray buildPackage(const QString &projectPath, QString *error, QStringList *inputs)
{
    *inputs = QStringList{projectPath};
    QFile input(projectPath);
    if (!input.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read the file").arg(projectPath);
        return QByteArray();
    }
    vela::CompiledProject project;
    if (!vela::compileProject(input.readAll(), projectPath, QFileInfo(projectPath).absolutePath(), &project, error))
        return QByteArray();
    *inputs << project.inputFiles;
    const QByteArray package = vela::packageFile(project, error);
    if (package.isNull())
        *error = QStringLiteral("%1: %2").arg(projectPath, *error);
    return package;
}

bool writePackage(const QString &path, const QByteArray &package, QString *error)
{
    QSaveFile output(path);
    if (output.open(QIODevice::WriteOnly) && output.write(package) == package.size() && output.commit())
        return true;
    *error = QStringLiteral("%1: cannot write the file").arg(path);
    return false;
}

int buildCommand(const QStringList &args)
{
    QString error;
    QStringList inputs;
    const QByteArray package = buildPackage(args[0], &error, &inputs);
    if (refusesOverwrite(args[1], inputs))
        return UsageError;
    if (package.isNull())
        return fail(error);
    // What the player would refuse is an error, and nothing is written; what
    // it would skip or draw cut is a warning.
    bool loads = false;
    reviewPackage(args[0], package, QStringLiteral("warning: "), &loads);
    if (!loads)
        return BadInput;
    if (!writePackage(args[1], package, &error))
        return fail(error);
    return Success;
}

} // namespace velapack
