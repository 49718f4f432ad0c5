// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// The real programs as separate processes on a display and a bus of their own, driven and
// observed from outside as a person would: window titles, keys, clicks and screenshots.
// The display is the test command's (xvfb-run); with a window manager, windows can be
// minimised and restored as a person does.
class Desktop
{
public:
    enum class WindowManager { None, Openbox };

    explicit Desktop(WindowManager windowManager = WindowManager::None);
    ~Desktop();

    bool isValid() const;
    QString busDirectory() const { return m_bus.path(); }

    // Starts a program with this desktop's bus and display; it is ended, if still running,
    // at the end. `environment` adds to or replaces variables of the test's own.
    QProcess *start(const QString &program, const QStringList &arguments = {},
                    const QProcessEnvironment &environment = {});

    // The id of a mapped window whose title is exactly `title`, waiting up to `timeoutMs`
    // for it; 0 when none came.
    quint64 waitForWindow(const QString &title, int timeoutMs = 20000) const;
    bool isWindowShown(const QString &title) const;
    // As waitForWindow, but by the UTF-8 title that the title bar shows: without the user's
    // locale on the machine the toolkit's older, locale-encoded window name is garbled.
    quint64 waitForTitle(const QString &title, int timeoutMs = 20000) const;
    // The mapped windows and their UTF-8 titles.
    QMap<quint64, QString> visibleWindows() const;

    // The window that the window manager names as active, and the one it stacks on top of
    // all others; 0 when it names none.
    quint64 activeWindow() const;
    quint64 topWindow() const;

    void focus(quint64 window) const;
    void minimize(quint64 window) const;
    // Restores a minimised window as the window manager's task list does.
    void activate(quint64 window) const;
    void key(quint64 window, const QString &keys) const;
    void click(quint64 window, int x, int y) const;
    QImage screenshot(quint64 window) const;
    // The first picture of the window's icon as the window manager reads it.
    QImage iconOf(quint64 window) const;
    // The window's WM_CLASS as xprop reads it: its instance name, then its class.
    QStringList classOf(quint64 window) const;

private:
    QString registryPath() const;
    QProcessEnvironment environment() const;
    QString run(const QString &program, const QStringList &arguments) const;
    QString xdotool(const QStringList &arguments) const;
    QByteArray xdotoolBytes(const QStringList &arguments) const; // output as the tool wrote it
    bool startWindowManager(WindowManager windowManager);

    QTemporaryDir m_bus;
    QString m_display;
    std::unique_ptr<QProcess> m_windowManager;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
