/*
 * Builds demo packages and diffs them in memory. A test loads the project JSON, edits a copy,
 * compiles both to bytes and passes the two arrays to the diff, which compares records first and
 * then draws layers.
 */
#include "DemoPairs.h"

#include "ProjectCompiler.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace velapack {

QJsonObject demoProject()
{
    QFile file(QStringLiteral(VELA_DEMO_DIR "/demo.json"));
    // A file that cannot be opened gives an empty object, the same result as JSON that does not
    // parse to an object.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray buildProject(const QJsonObject &project)
{
    vela::CompiledProject compiled;
    QString error;
    // The compiler's message stays in the local `error`, so a caller learns of a failure only from
    // the empty array.
    if (!vela::compileProject(QJsonDocument(project).toJson(), QStringLiteral("demo.json"),
                              QStringLiteral(VELA_DEMO_DIR), &compiled, &error))
        return QByteArray();
    return vela::packageFile(compiled, &error);
}

int layerNamed(const QJsonObject &project, const QString &name)
{
    const QJsonArray layers = project.value(QLatin1String("layers")).toArray();
    // The first match wins when several layers share a name; -1 means none has it.
    for (int k = 0; k < layers.size(); ++k)
        if (layers[k].toObject().value(QLatin1String("name")).toString() == name)
            return k;
    return -1;
}

bool diffPackages(const QByteArray &oldPackage, const QByteArray &newPackage, LayerChoice choice, DiffResult *result,
                  QString *error)
{
    vela::ProjectArchive oldArchive, newArchive;
    // The old package is read first and a failure stops there, leaving `result` untouched.
    if (!readArchive(oldPackage, QStringLiteral("old"), &oldArchive, error)
        || !readArchive(newPackage, QStringLiteral("new"), &newArchive, error))
        return false;
    // The records must be compared before the pictures, because compareLayers takes their
    // `layers`.
    result->records = diffArchives(oldArchive, newArchive);
    return compareLayers(oldPackage, newPackage, pairClock, result->records.layers, choice, &result->layers, error);
}

} // namespace velapack
