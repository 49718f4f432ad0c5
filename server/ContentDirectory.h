// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

// The directory from which the server hands out files. Nothing outside it is ever served: a
// name (relative to the directory, or absolute and inside it) is walked one step at a time
// from the directory, "..", and symbolic links that stay inside it included, and must land
// on a regular file inside it, however the entries change while it is walked.
class ContentDirectory
{
public:
    // Throws platform::Exception when `path` is not an existing directory.
    explicit ContentDirectory(const QString &path);

    // The directory's canonical path, ending in '/'.
    const QString &path() const { return m_path; }

    // The file's bytes, or nothing when the name does not lead to a readable regular file
    // inside the directory (or it is too large to travel on the bus).
    std::optional<QByteArray> read(const std::string &name) const;

    // Where a client's executable path maps to: the directory plus the path's file-name part
    // ("C:\Books\demo.exe" and "/opt/demo.exe" both give "<dir>/demo.exe").
    std::string map(const std::string &exePath) const;

private:
    // An absolute path below the directory as a path relative to it; nothing for any other.
    std::optional<std::string> relativeTo(const std::string &absolute) const;

    QString m_path;
    QString m_givenPath; // as given, made absolute and clean, ending in '/'
};
