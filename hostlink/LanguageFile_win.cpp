// SPDX-License-Identifier: MIT
#include "LanguageFile.h"

#include "core/ExePath.h"

namespace languagefile {

QString installedLanguageFile(const QString &executable, const QString &language)
{
    // Appended directly to the directory part, so that part must end in a separator; with no ".."
    // there is nothing to clean.
    return platform::directoryPart(executable) + QStringLiteral("languages/%1.itl").arg(language);
}

} // namespace languagefile
