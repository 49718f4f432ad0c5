// SPDX-License-Identifier: MIT
#include "FileBeneath.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace {

// The path the system resolved an open handle to, in the form it gives for every handle, so
// that two of them compare; empty when it cannot tell.
QString finalPathOf(HANDLE handle)
{
    wchar_t path[32768];
    const DWORD length = ::GetFinalPathNameByHandleW(handle, path, DWORD(std::size(path)),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= std::size(path)) {
        return {};
    }
    return QDir::cleanPath(QString::fromWCharArray(path, qsizetype(length)));
}

HANDLE openForReading(const QString &path, DWORD flags)
{
    return ::CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                         GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, flags, nullptr);
}

} // namespace

std::optional<QByteArray> readFileBeneath(const std::string &root, const std::string &relative,
                                          qint64 maxSize, const RebaseAbsolute &)
{
    const QString rootPath = QString::fromLocal8Bit(root);
    HANDLE rootHandle = openForReading(rootPath, FILE_FLAG_BACKUP_SEMANTICS);
    if (rootHandle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const QString rootFinal = finalPathOf(rootHandle);
    ::CloseHandle(rootHandle);
    // Whatever links the name passes through, the file that was opened is checked: where the
    // system resolved this very handle must lie inside the directory.
    HANDLE file = openForReading(rootPath + u'/' + QString::fromLocal8Bit(relative), 0);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<QByteArray> content;
    const QString fileFinal = finalPathOf(file);
    LARGE_INTEGER size{};
    if (!rootFinal.isEmpty() && fileFinal.startsWith(rootFinal + u'/', Qt::CaseInsensitive) &&
        ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size) &&
        size.QuadPart <= maxSize) {
        QByteArray bytes(qsizetype(size.QuadPart), Qt::Uninitialized);
        DWORD read = 0;
        if (bytes.isEmpty() ||
            (::ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr) &&
             read == DWORD(bytes.size()))) {
            content = bytes;
        }
    }
    ::CloseHandle(file);
    return content;
}
