// SPDX-License-Identifier: MIT
#include "widgets/Shell.h"

#include <windows.h>

namespace platform {

bool isExecutableFile(const QString &path)
{
    // The path goes to the system calls in the local code page.
    const QByteArray native = path.toLocal8Bit();
    const DWORD attributes = ::GetFileAttributesA(native.constData());
    DWORD binaryType = 0;
    // A missing path or a directory is false. Anything else must be recognised by GetBinaryTypeA
    // as an executable image.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           ::GetBinaryTypeA(native.constData(), &binaryType);
}

int defaultShellExecute(const QString &operation, const QString &file, const QString &parameters,
                        const LateFailure &)
{
    // An empty verb or argument string is passed as null, so the shell uses its default verb and
    // adds no arguments.
    const QByteArray verb = operation.toLocal8Bit();
    const QByteArray target = file.toLocal8Bit();
    const QByteArray arguments = parameters.toLocal8Bit();
    // The shell answers at once, success or failure; nothing is reported later.
    const HINSTANCE result = ::ShellExecuteA(
        nullptr, verb.isEmpty() ? nullptr : verb.constData(), target.constData(),
        arguments.isEmpty() ? nullptr : arguments.constData(), nullptr, SW_SHOWNORMAL);
    // The returned HINSTANCE carries the shell's result code: above 32 is success, and 0 to 32 is
    // a failure number.
    return int(reinterpret_cast<INT_PTR>(result));
}

} // namespace platform
