// SPDX-License-Identifier: MIT
#include "LanguageFile.h"

#include "core/ExePath.h"

#include <QDir>

namespace languagefile {

QString installedLanguageFile(const QString &executable, const QString &language)
{
    // The relative part is appended directly, so this relies on directoryPart ending in a
    // separator; cleanPath then folds away the two ".." steps.
    const QString name = platform::withExtension(platform::fileNamePart(executable), QString());
    return QDir::cleanPath(platform::directoryPart(executable) +
                           QStringLiteral("../../share/%1/languages/%2.itl").arg(name, language));
}

} // namespace languagefile
