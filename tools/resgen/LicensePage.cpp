// The licence page: our own page with the full licence texts of what we ship
// appended, each as a preformatted section named after its file.
#include "Pictures.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace resgen {
namespace {

const QByteArray placeholder("@LICENSE_TEXTS@");

bool readFile(const QString &path, QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "resgen: cannot read %s\n", qPrintable(path));
        return false;
    }
    content = file.readAll();
    return true;
}

} // namespace

QByteArray licensePage(const QString &pagePath, const QStringList &textPaths)
{
    QByteArray page;
    if (!readFile(pagePath, page))
        return {};
    if (!page.contains(placeholder)) {
        std::fprintf(stderr, "resgen: %s has no %s line\n", qPrintable(pagePath), placeholder.constData());
        return {};
    }
    QByteArray sections;
    for (const QString &path : textPaths) {
        QByteArray text;
        if (!readFile(path, text))
            return {};
        const QString name = QFileInfo(path).completeBaseName().toHtmlEscaped();
        sections += "<h2 id=\"" + name.toUtf8() + "\">" + name.toUtf8() + "</h2>\n<pre>"
                    + QString::fromUtf8(text).toHtmlEscaped().toUtf8() + "</pre>\n";
    }
    // The licence window shows the page up to its first zero byte.
    page.replace(placeholder, sections);
    page.replace('\0', ' ');
    return page;
}

} // namespace resgen
