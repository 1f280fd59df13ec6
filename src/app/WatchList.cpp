/*
 * Stores the watch list as a JSON object whose "watch" array holds one object per entry, and finds
 * the file that belongs to a package. load() replaces the entries and checks them against the
 * block's size and the readable types; save() writes them back under the same keys. The order of
 * the entries is kept, and addresses() returns them in that order, so values read for it match by
 * index.
 */
#include "WatchList.h"

#include "data/SystemBlock.h"
#include "data/ValueTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace vela {

// A single bit is accepted by name, whatever its typedAccess flag says.
bool watchableType(int type)
{
    return type == ValueType::singleBit || valueTypeInfo(type).typedAccess;
}

QString watchFileOf(const QString &packagePath)
{
    // A path starting with ":" is a Qt resource, which cannot be written beside, so the list goes
    // to the user's configuration folder under the package's file name: ":/a/demo.bin" gives
    // "demo.bin.watch" there.
    if (!packagePath.startsWith(QLatin1Char(':')))
        return packagePath + QStringLiteral(".watch");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(folder).filePath(QFileInfo(packagePath).fileName() + QStringLiteral(".watch"));
}

bool WatchList::load(const QString &path, QString *error)
{
    entries.clear();
    QFile file(path);
    // No file yet is the normal first start: an empty list, not an error.
    if (!file.exists())
        return true;
    QJsonParseError parseError{};
    // A file that cannot be opened gives a null document and so fails the same test as malformed
    // JSON.
    const QJsonDocument document = file.open(QIODevice::ReadOnly)
        ? QJsonDocument::fromJson(file.readAll(), &parseError) : QJsonDocument();
    if (!document.isObject() || !document.object().value(QStringLiteral("watch")).isArray()) {
        *error = QStringLiteral("%1 is not a watch list").arg(QDir::toNativeSeparators(path));
        return false;
    }
    for (const QJsonValue &item : document.object().value(QStringLiteral("watch")).toArray()) {
        const QJsonObject object = item.toObject();
        // A missing or non-numeric address becomes -1, which the range test skips. Testing the
        // doubles first keeps the casts to uint32_t in range.
        const double address = object.value(QStringLiteral("address")).toDouble(-1);
        const int type = object.value(QStringLiteral("type")).toInt();
        const double bit = object.value(QStringLiteral("bit")).toDouble(0);
        if (address < 0 || address >= SystemBlock::size || !watchableType(type) || bit < 0
            || bit >= 8.0 * SystemBlock::size)
            continue;
        entries.push_back({object.value(QStringLiteral("name")).toString(),
                           {uint32_t(address), type, uint32_t(bit)}});
    }
    return true;
}

bool WatchList::save(const QString &path) const
{
    QJsonArray list;
    for (const WatchEntry &entry : entries)
        list.append(QJsonObject{{QStringLiteral("name"), entry.name},
                                {QStringLiteral("address"), double(entry.where.address)},
                                {QStringLiteral("type"), entry.where.type},
                                {QStringLiteral("bit"), double(entry.where.bit)}});
    // The configuration folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("watch"), list}}).toJson());
    // QSaveFile replaces the old file only here; after a failed write commit() returns false and
    // the old list remains.
    return file.commit();
}

std::vector<ValueAddress> WatchList::addresses() const
{
    std::vector<ValueAddress> result;
    for (const WatchEntry &entry : entries)
        result.push_back(entry.where);
    return result;
}

} // namespace vela
