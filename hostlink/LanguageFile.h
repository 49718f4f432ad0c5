// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Where the host link finds the language file when it does not ask the host server.
namespace languagefile {

// The user's interface languages in order of preference, as the desktop lists them
// (QLocale::system().uiLanguages(), which honours LANGUAGE before LC_ALL, LC_MESSAGES and
// LANG): "de:en" gives "de", "en".
QStringList messagesLanguages();
// Each entry cut before its territory, script, code set or modifier ("de_DE.UTF-8" and
// "de-DE" give "de"), without repeats. Entries such as "C" and "POSIX" and anything else that
// is no language code of two or three small letters are left out, so that a variable can
// never name a path.
QStringList languagesOf(const QStringList &locales);
QString languageOf(const QString &locale);

// The installed language file for `language`. Linux: <exe dir>/../../share/<exe name without
// its extension>/languages/<language>.itl, for an executable installed as <prefix>/lib/<name>/.
// Windows: <exe dir>/languages/<language>.itl, as the portable folder holds them.
QString installedLanguageFile(const QString &executable, const QString &language);

// The language file to read: the one beside the executable (its path with the extension
// ".itl") whenever it is there, else the installed one of the first of `languages` that has
// one, else the file beside the executable, which then fails to open as before.
QString languageFileFor(const QString &executable, const QStringList &languages);

} // namespace languagefile
