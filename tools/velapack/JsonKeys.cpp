#include "JsonKeys.h"

#include "CompilerSection.h"

#include <QSet>
#include <vector>

namespace vela {
namespace {

// An open object or array, and where in it the scan is.
struct Level {
    bool isObject;
    QString path;          // of the object or array itself
    QSet<QByteArray> keys; // of an object, so far
    QByteArray key;        // of an object: the key whose value comes next
    int index = 0;         // of an array: the element that comes next
};

// The end of the string that starts at `at` (its opening quote): the index
// of its closing quote.
int stringEnd(const QByteArray &json, int at)
{
    int k = at + 1;
    while (k < json.size() && json[k] != '"')
        k += json[k] == '\\' ? 2 : 1;
    return k;
}

QString childPath(const Level &level)
{
    return level.isObject ? memberPath(level.path, QString::fromUtf8(level.key)) : indexPath(level.path, level.index);
}

} // namespace

QString repeatedKey(const QByteArray &json, int *line)
{
    std::vector<Level> levels;
    *line = 1;
    for (int k = 0; k < json.size(); ++k) {
        const char c = json[k];
        if (c == '\n') {
            ++*line;
        } else if (c == '{' || c == '[') {
            const QString path = levels.empty() ? QString() : childPath(levels.back());
            levels.push_back({c == '{', path, {}, {}, 0});
        } else if (c == '}' || c == ']') {
            if (!levels.empty())
                levels.pop_back();
        } else if (c == ',') {
            if (!levels.empty() && !levels.back().isObject)
                ++levels.back().index;
        } else if (c == '"') {
            const int end = stringEnd(json, k);
            const QByteArray text = json.mid(k + 1, end - k - 1);
            int next = end + 1;
            while (next < json.size() && (json[next] == ' ' || json[next] == '\t' || json[next] == '\r'
                                          || json[next] == '\n'))
                ++next;
            // A string followed by ':' is a key of the object it lies in.
            if (next < json.size() && json[next] == ':' && !levels.empty() && levels.back().isObject) {
                Level &object = levels.back();
                if (object.keys.contains(text))
                    return memberPath(object.path, QString::fromUtf8(text));
                object.keys.insert(text);
                object.key = text;
            }
            k = end;
        }
    }
    return QString();
}

} // namespace vela
