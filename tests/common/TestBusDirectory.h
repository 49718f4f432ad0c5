// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// A bus directory of the test's own: a fresh temporary folder, named to the program through
// TORVANE_BUS_DIR as soon as it exists, so tests never meet each other's windows or locks.
class TestBusDirectory
{
public:
    TestBusDirectory()
    {
        if (m_dir.isValid()) {
            qputenv("TORVANE_BUS_DIR", QFile::encodeName(m_dir.path()));
        }
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
