// SPDX-License-Identifier: MIT
#include "ProgramUnderTest.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

// An empty DISPLAY or a bus folder that could not be made leaves m_display empty or the bus
// invalid; either way isValid is false and no window manager starts.
Desktop::Desktop(WindowManager windowManager)
{
    m_display = qEnvironmentVariable("DISPLAY");
    if (!m_bus.isValid() || m_display.isEmpty()) {
        return;
    }
    // The bus folder is made owner-only (read, write and search).
    QFile::setPermissions(m_bus.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!startWindowManager(windowManager)) {
        // A manager that failed to start clears the display, so isValid turns false and the test
        // stops at its first check.
        m_display.clear();
    }
    // As an installed host system leaves it: the server's window suffix in the registry.
    QFile registry(registryPath());
    if (registry.open(QIODevice::WriteOnly)) {
        registry.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Zantro\\torvane\\demon]\r\n"
                       "\"ViewerHandle\"=\"00000000\"\r\n");
    }
}

QString Desktop::registryPath() const
{
    return m_bus.filePath(QStringLiteral("registry.reg"));
}

bool Desktop::startWindowManager(WindowManager windowManager)
{
    // With no manager there is nothing to wait for; m_windowManager stays null.
    if (windowManager == WindowManager::None) {
        return true;
    }
    // A manager that ran before left its check window's name on the root.
    run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-remove"),
                                  QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    // The manager is kept apart from m_processes so that the destructor can end it after all of
    // them.
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessEnvironment(environment());
    m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // The manager is there once it has named its check window on the root.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id"))) {
            return true;
        }
        QTest::qWait(50);
    }
    qWarning("openbox did not start");
    return false;
}

QProcessEnvironment Desktop::environment() const
{
    // Every process started here, through start, run or the manager, gets this environment: the
    // system's, with this desktop's display, bus, registry file and Qt's X11 backend put over it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("TORVANE_BUS_DIR"), m_bus.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("TORVANE_REGISTRY"), registryPath());
    // The program speaks the user's language; unless a test asks for one, English.
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

Desktop::~Desktop()
{
    // The window manager goes last, once the windows it manages are gone.
    m_processes.push_back(std::move(m_windowManager));
    for (auto &process : m_processes) {
        if (!process) {
            continue;
        }
        if (process->state() == QProcess::NotRunning) {
            continue;
        }
        // Each process gets 5 s to end on SIGTERM, then SIGKILL and up to 5 s more.
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

bool Desktop::isValid() const
{
    return m_bus.isValid() && !m_display.isEmpty();
}

QProcess *Desktop::start(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &extra)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = this->environment();
    // Variables in `extra` are inserted over the desktop's own, so a test can replace LANG or
    // PATH.
    for (const QString &name : extra.keys()) {
        environment.insert(name, extra.value(name));
    }
    process->setProcessEnvironment(environment);
    // Standard error goes to the test's own, while standard output stays readable, as the traced
    // parameters and the server's log need.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    process->waitForStarted(10000);
    // The desktop keeps ownership; the returned pointer stays valid until the destructor ends and
    // frees the process.
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

QString Desktop::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    process.waitForFinished(10000);
    // Output is decoded in the local 8-bit encoding and trimmed, so a single id or line compares
    // directly.
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QStringList Desktop::classOf(quint64 window) const
{
    // WM_CLASS(STRING) = "instance", "Class"
    const QString line = run(QStringLiteral("xprop"), {"-id", QString::number(window), "WM_CLASS"});
    // For `WM_CLASS(STRING) = "tintara", "Tintara"`, the text after '=' splits at the comma into
    // two parts; trimming them and removing the quotes gives {"tintara", "Tintara"}.
    const QStringList quoted = line.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    QStringList names;
    for (const QString &name : quoted) {
        names << name.trimmed().remove(u'"');
    }
    return names;
}

QString Desktop::xdotool(const QStringList &arguments) const
{
    return run(QStringLiteral("xdotool"), arguments);
}

QByteArray Desktop::xdotoolBytes(const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
    // The bytes are left undecoded and only trailing newlines are cut; visibleWindows decodes them
    // as UTF-8 rather than in the local encoding that run uses.
    QByteArray output = process.readAllStandardOutput();
    while (output.endsWith('\n')) {
        output.chop(1);
    }
    return output;
}

quint64 Desktop::waitForWindow(const QString &title, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    // Anchored and escaped, "About" becomes ^About$, so a title that only contains the text, such
    // as "About Tintara", does not match.
    const QString pattern = QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
    while (!deadline.hasExpired()) {
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), pattern});
        if (!found.isEmpty()) {
            // Several matches give several lines; the first id wins.
            return found.split(QLatin1Char('\n')).first().toULongLong();
        }
        QTest::qWait(50);
    }
    qWarning() << "no window titled" << title << "among" << visibleWindows().values();
    return 0;
}

QMap<quint64, QString> Desktop::visibleWindows() const
{
    QMap<quint64, QString> windows;
    // The pattern "." matches any title with at least one character, so untitled windows are left
    // out.
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--name"), QStringLiteral(".")});
    for (const QString &window : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        windows.insert(window.toULongLong(),
                       QString::fromUtf8(xdotoolBytes({QStringLiteral("getwindowname"), window})));
    }
    return windows;
}

quint64 Desktop::waitForTitle(const QString &title, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QMap<quint64, QString> seen;
    while (!deadline.hasExpired()) {
        seen = visibleWindows();
        // QMap::key gives a default key of 0 when no title matches, the same 0 that reports "none"
        // to callers.
        if (const quint64 window = seen.key(title)) {
            return window;
        }
        QTest::qWait(50);
    }
    qWarning() << "no window titled" << title << "among" << seen.values();
    return 0;
}

bool Desktop::isWindowShown(const QString &title) const
{
    const QString pattern = QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
    return !xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), pattern})
                .isEmpty();
}

quint64 Desktop::activeWindow() const
{
    return xdotool({QStringLiteral("getactivewindow")}).toULongLong();
}

quint64 Desktop::topWindow() const
{
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x..., 0x...", bottom first.
    const QString stacking =
        run(QStringLiteral("xprop"),
            {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    // For "... window id # 0x400001, 0x600003", the text after '#' and then after the last comma
    // is "0x600003", which reads as hex with its 0x prefix; an empty list gives 0.
    const QString top =
        stacking.section(QLatin1Char('#'), 1).section(QLatin1Char(','), -1).trimmed();
    return top.toULongLong(nullptr, 16);
}

void Desktop::focus(quint64 window) const
{
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
}

void Desktop::minimize(quint64 window) const
{
    xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(window)});
}

void Desktop::activate(quint64 window) const
{
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
}

void Desktop::key(quint64 window, const QString &keys) const
{
    // Focusing first sends the keys to that window. "Tab Right Right" becomes three key names,
    // typed 20 ms apart.
    focus(window);
    QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")};
    arguments += keys.split(QLatin1Char(' '));
    xdotool(arguments);
}

void Desktop::click(quint64 window, int x, int y) const
{
    // No --sync: it would wait forever when the pointer is already there.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
             QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

QImage Desktop::screenshot(quint64 window) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral("import"),
                  {QStringLiteral("-window"), QString::number(window), QStringLiteral("png:-")});
    process.waitForFinished(20000);
    // ImageMagick's import writes a PNG to standard output; a failed capture gives a null image.
    return QImage::fromData(process.readAllStandardOutput(), "PNG");
}

QImage Desktop::iconOf(quint64 window) const
{
    const QString text =
        run(QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(window), QStringLiteral("-notype"),
             QStringLiteral("-format"), QStringLiteral("_NET_WM_ICON"), QStringLiteral("32c"),
             QStringLiteral("=$0+"), QStringLiteral("_NET_WM_ICON")});
    // "=$0+" prints every value, comma-separated in decimal: width, height, then width × height
    // ARGB pixels. A 32 × 32 icon needs 2 + 1024 values.
    const QStringList values = text.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    if (values.size() < 2) {
        return {};
    }
    const int width = values[0].trimmed().toInt();
    const int height = values[1].trimmed().toInt();
    // A non-positive size or too few values gives a null image instead of reading past the list.
    if (width <= 0 || height <= 0 || values.size() < 2 + width * height) {
        return {};
    }
    QImage icon(width, height, QImage::Format_ARGB32);
    for (int i = 0; i < width * height; ++i) {
        // Pixel i sits at column i % width and row i / width; with width 32, value 35 is pixel (3,
        // 1). Each value is already an ARGB32 word, and values after the first picture are
        // ignored.
        icon.setPixel(i % width, i / width, values[2 + i].trimmed().toUInt());
    }
    return icon;
}
