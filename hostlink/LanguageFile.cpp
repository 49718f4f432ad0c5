// SPDX-License-Identifier: MIT
#include "LanguageFile.h"

#include "core/ExePath.h"

#include <QFileInfo>
#include <QLocale>

namespace languagefile {

QString languageOf(const QString &locale)
{
    // Counts the leading run of lowercase ASCII letters. A run of 2 or 3 letters must be followed
    // by the end or by one of _ - . @: "pt-BR" gives "pt", "en1" is rejected at the '1', "C" has a
    // run of 0, and "english" has a run of 7, both rejected.
    qsizetype end = 0;
    while (end < locale.size() && locale[end] >= u'a' && locale[end] <= u'z') {
        ++end;
    }
    if (end < 2 || end > 3) {
        return {};
    }
    if (end < locale.size() && locale[end] != u'_' && locale[end] != u'-' && locale[end] != u'.' &&
        locale[end] != u'@') {
        return {};
    }
    return locale.left(end);
}

QStringList languagesOf(const QStringList &locales)
{
    QStringList languages;
    for (const QString &locale : locales) {
        const QString language = languageOf(locale);
        // Keeps the first-seen order, so the earlier locale's preference wins: "de_DE", "de-AT",
        // "en" gives "de", "en".
        if (!language.isEmpty() && !languages.contains(language)) {
            languages.append(language);
        }
    }
    return languages;
}

QStringList messagesLanguages()
{
    return languagesOf(QLocale::system().uiLanguages());
}

QString languageFileFor(const QString &executable, const QStringList &languages)
{
    // Worked out first because it is both the preferred choice and the final fallback.
    QString beside = platform::withExtension(executable, QStringLiteral(".itl"));
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    for (const QString &language : languages) {
        QString installed = installedLanguageFile(executable, language);
        if (QFileInfo::exists(installed)) {
            return installed;
        }
    }
    return beside;
}

} // namespace languagefile
