// SPDX-License-Identifier: MIT
#include "ContentDirectory.h"

#include "FileBeneath.h"
#include "core/Exception.h"
#include "core/ExePath.h"
#include "core/PathBytes.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>

namespace {

// A reply must fit the bus's 64 MiB limit together with its stamp and flag byte.
constexpr qint64 MaximumFileSize = 64 * 1024 * 1024 - 16;

} // namespace

ContentDirectory::ContentDirectory(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        throw platform::Exception("The content directory " + path.toStdString() +
                                  " does not exist");
    }
    // The canonical path has its links resolved. The trailing '/' makes the prefix test in
    // relativeTo match whole components only, so "/srv/books/" does not match "/srv/booksX/a".
    m_path = info.canonicalFilePath();
    if (!m_path.endsWith(u'/')) {
        m_path += u'/';
    }
    // The path as given is kept too, because absolute names and link targets may reach the
    // directory through that path rather than the canonical one.
    m_givenPath = QDir::cleanPath(info.absoluteFilePath());
    if (!m_givenPath.endsWith(u'/')) {
        m_givenPath += u'/';
    }
}

std::optional<std::string> ContentDirectory::relativeTo(const std::string &absolute) const
{
    // The canonical prefix is tried first; the first prefix that matches is cut off.
    for (const QString &prefix : {m_path, m_givenPath}) {
        const std::string bytes = platform::pathBytes(prefix);
        if (absolute.compare(0, bytes.size(), bytes) == 0) {
            return absolute.substr(bytes.size());
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> ContentDirectory::read(const std::string &name) const
{
    // Empty names and names with a NUL byte are refused; the system call would cut the name at the
    // NUL.
    if (name.empty() || name.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::optional<std::string> relative = name;
    // Absolute as the system writes it: "/books/a.itl", on Windows "C:\Books\a.itl" too.
    if (name.front() == '/' || std::filesystem::path(name).is_absolute()) {
        // Native separators become '/' before the prefix test; an absolute name outside the
        // directory gives nothing.
        relative = relativeTo(
            platform::pathBytes(QDir::fromNativeSeparators(platform::pathFromBytes(name))));
    }
    if (!relative) {
        return std::nullopt;
    }
    // The callback lets a link with an absolute target inside the directory be followed.
    return readFileBeneath(platform::pathBytes(m_path), *relative, MaximumFileSize,
                           [this](const std::string &absolute) { return relativeTo(absolute); });
}

std::string ContentDirectory::map(const std::string &exePath) const
{
    // Only joins the strings; it does not check whether the file exists.
    return platform::pathBytes(m_path) + platform::fileNamePart(exePath);
}
