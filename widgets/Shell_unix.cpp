// SPDX-License-Identifier: MIT
#include "widgets/Shell.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Any value above 32 means success to callers; the Windows shell hands back a handle here.
constexpr int ShellSuccess = 42;
constexpr int ShellOutOfResources = 0;
constexpr int ShellFileNotFound = 2;
constexpr int ShellPathNotFound = 3;
constexpr int ShellAccessDenied = 5;
constexpr int ShellOutOfMemory = 8;
constexpr int ShellBadFormat = 11;
constexpr int ShellNoAssociation = 31;

int shellError(int error)
{
    switch (error) {
    case ENOENT:
        return ShellFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ShellPathNotFound;
    case EACCES:
    case EPERM:
        return ShellAccessDenied;
    case ENOMEM:
        return ShellOutOfMemory;
    case ENOEXEC:
        return ShellBadFormat;
    default:
        return ShellOutOfResources;
    }
}

// The errno that starting `path` would meet, or 0; checked beforehand because a detached
// start does not tell why it failed.
int executableError(const QString &path)
{
    // A NUL would cut the name short in the system call and name another file.
    if (path.isEmpty() || path.contains(QChar(0))) {
        return ENOENT;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat status
    {
    };
    if (::stat(native.constData(), &status) != 0) {
        return errno;
    }
    if (!S_ISREG(status.st_mode)) {
        return EACCES;
    }
    if (::access(native.constData(), X_OK) != 0) {
        return errno;
    }
    return 0;
}

// A scheme of two or more letters: "C:" stays a drive-letter path.
bool isWebAddress(const QString &file)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(file).hasMatch() && !QFileInfo::exists(file);
}

// The desktop's opener gets the address as stored: going through a URL object would lower
// the scheme and host and refuse what it does not parse (a space, "%zz", "|").
int openWebAddress(const QString &address, const LateFailure &onLateFailure)
{
    if (address.contains(QChar(0))) {
        return ShellFileNotFound;
    }
    auto *opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({address});
    opener->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, onLateFailure](int exitCode, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if ((status != QProcess::NormalExit || exitCode != 0) && onLateFailure) {
                             onLateFailure(ShellNoAssociation);
                         }
                     });
    opener->start();
    if (!opener->waitForStarted()) {
        delete opener;
        return ShellNoAssociation;
    }
    return ShellSuccess;
}

int startExecutable(const QString &path, const QString &parameters)
{
    if (const int error = executableError(path); error != 0) {
        return shellError(error);
    }
    QProcess process;
    // The absolute path keeps a bare name from being looked up on PATH.
    process.setProgram(QFileInfo(path).absoluteFilePath());
    process.setArguments(QProcess::splitCommand(parameters));
    // The checks above passed, so a failure here is a file the system cannot run.
    return process.startDetached() ? ShellSuccess : ShellBadFormat;
}

} // namespace

bool isExecutableFile(const QString &path)
{
    return executableError(path) == 0;
}

int defaultShellExecute(const QString &operation, const QString &file, const QString &parameters,
                        const LateFailure &onLateFailure)
{
    if (!operation.isEmpty() &&
        operation.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0) {
        return ShellNoAssociation;
    }
    if (isWebAddress(file)) {
        return openWebAddress(file, onLateFailure);
    }
    return startExecutable(file, parameters);
}

} // namespace platform
