// SPDX-License-Identifier: MIT
#include "LanguageFile.h"

#include "core/ExePath.h"

#include <QDir>
#include <QFileInfo>

namespace languagefile {

QString languageOf(const QString &locale)
{
    qsizetype end = 0;
    while (end < locale.size() && locale[end] >= u'a' && locale[end] <= u'z') {
        ++end;
    }
    if (end < 2 || end > 3) {
        return {};
    }
    if (end < locale.size() && locale[end] != u'_' && locale[end] != u'.' && locale[end] != u'@') {
        return {};
    }
    return locale.left(end);
}

QString messagesLanguage()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) {
            return languageOf(value);
        }
    }
    return {};
}

QString installedLanguageFile(const QString &executable, const QString &language)
{
    const QString name = platform::withExtension(platform::fileNamePart(executable), QString());
    return QDir::cleanPath(platform::directoryPart(executable) +
                           QStringLiteral("../../share/%1/languages/%2.itl").arg(name, language));
}

QString languageFileFor(const QString &executable, const QString &language)
{
    QString beside = platform::withExtension(executable, QStringLiteral(".itl"));
    if (QFileInfo::exists(beside) || language.isEmpty()) {
        return beside;
    }
    const QString installed = installedLanguageFile(executable, language);
    return QFileInfo::exists(installed) ? installed : beside;
}

} // namespace languagefile
