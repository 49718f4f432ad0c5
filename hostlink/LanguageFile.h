// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Where the host link finds the language file when it does not ask the host server.
namespace languagefile {

// The language of the user's messages as POSIX finds it: LC_ALL, else LC_MESSAGES, else LANG
// (the first that is set and not empty), cut before its territory, code set or modifier:
// "de_DE.UTF-8" gives "de". Empty for "C" and "POSIX" and for anything that is no language
// code of two or three small letters, so a variable can never name a path.
QString messagesLanguage();
QString languageOf(const QString &locale);

// The installed language file for `language`: <exe dir>/../../share/<exe name without its
// extension>/languages/<language>.itl, for an executable installed as <prefix>/lib/<name>/.
QString installedLanguageFile(const QString &executable, const QString &language);

// The language file to read: the one beside the executable (its path with the extension
// ".itl") whenever it is there, else the installed one for `language` when it is there, else
// the file beside the executable, which then fails to open as before.
QString languageFileFor(const QString &executable, const QString &language);

} // namespace languagefile
