// SPDX-License-Identifier: MIT
#include "server/ServerOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <cmath>
#include <map>
#include <unistd.h>

namespace {

// Base name of the installed desktop entry, metainfo and icon files, and the id their contents
// must carry.
const QString AppId = QStringLiteral("org.tintara.Tintara");
// One icons row per size; the 256 icon also serves as the reference that the others are compared
// with.
const QList<int> IconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// finished is false when the program failed to start or ran past the timeout; exitCode is -1 when
// the exit was not normal, such as a crash.
struct ProcessResult
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output; // standard output and error together
};

// Waits up to 10 s for the start and 2 min for the finish; start failure short-circuits the second
// wait. Output is read before any kill so partial output still reaches the failure message, and a
// killed process gets 5 s to end before QProcess is destroyed.
ProcessResult run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProcessResult result;
    result.finished = process.waitForStarted(10000) && process.waitForFinished(120000);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAll();
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    return result;
}

// The keys of a desktop entry's [Desktop Entry] group, localised keys as written ("Name[de]").
std::map<QString, QString> readDesktopEntry(const QString &path)
{
    QFile file(path);
    std::map<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly)) {
        return keys;
    }
    bool inGroup = false;
    for (const QByteArray &rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == u"[Desktop Entry]";
        } else if (inGroup && line.contains(u'=') && !line.startsWith(u'#')) {
            const qsizetype equals = line.indexOf(u'=');
            keys[line.left(equals).trimmed()] = line.mid(equals + 1).trimmed();
        }
    }
    return keys;
}

// Mean difference per channel (0..255) of two images of the same size.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * first.width() * first.height());
}

} // namespace

// initTestCase installs the build once into a temporary prefix; every other slot inspects files
// under that prefix.
class TestInstall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void programLinkIsRelative();
    void binHoldsOnlyPrograms();
    void desktopEntry();
    void metainfo();
    void icons_data();
    void icons();
    void scalableIcon();
    void manPages_data();
    void manPages();
    void serverManPageNamesEveryOption();
    void installedServerAnswersHelpAndVersion();

private:
    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }
    QByteArray gunzip(const QString &relative);

    // Deleted with its contents when the test object is destroyed, so nothing outlives the run.
    QTemporaryDir m_prefix;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    // CMAKE_COMMAND and TINTARA_BUILD_DIR are preprocessor macros; a failed install aborts the
    // whole case and prints cmake's merged output.
    const ProcessResult install =
        run(QStringLiteral(CMAKE_COMMAND),
            {"--install", TINTARA_BUILD_DIR, "--prefix", m_prefix.path()});
    QVERIFY2(install.finished && install.exitCode == 0, install.output.constData());
}

void TestInstall::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    const auto row = [](const QString &path, bool executable) {
        // Each path is its own row name, so a failure names the missing file.
        QTest::newRow(qPrintable(path)) << path << executable;
    };
    row("lib/tintara/tintara", true);
    row("bin/mentaro-server", true);
    row("share/applications/" + AppId + ".desktop", false);
    row("share/metainfo/" + AppId + ".metainfo.xml", false);
    row("share/icons/hicolor/scalable/apps/" + AppId + ".svg", false);
    row("share/man/man1/tintara.1.gz", false);
    row("share/man/man1/mentaro-server.1.gz", false);
    row("share/tintara/languages/en.itl", false);
    row("share/tintara/languages/de.itl", false);
    row("share/tintara/languages/el.itl", false);
    row("share/doc/tintara/copyright", false);
    row("share/doc/tintara/changelog.gz", false);
}

void TestInstall::installedFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo info(installed(path));
    // A symbolic link is rejected even if its target exists, so each listed file must be a real
    // regular file.
    QVERIFY2(info.isFile() && !info.isSymLink(), qPrintable(info.filePath() + " is missing"));
    QVERIFY(info.size() > 0);
    QCOMPARE(info.isExecutable(), executable);
}

void TestInstall::programLinkIsRelative()
{
    const QFileInfo link(installed("bin/tintara"));
    QVERIFY2(link.isSymLink(), "bin/tintara is not a symbolic link");
    // Relative, so that the tree can be moved (a package is built in a staging folder).
    QCOMPARE(link.canonicalFilePath(),
             QFileInfo(installed("lib/tintara/tintara")).canonicalFilePath());
    // readlink does not append a terminator, hence the zeroed buffer and the length capped one
    // below its size; the returned length must equal the literal's length without its null.
    const QByteArray linkText = QFile::encodeName(link.filePath());
    char target[256] = {};
    QCOMPARE(::readlink(linkText.constData(), target, sizeof target - 1),
             qsizetype(sizeof "../lib/tintara/tintara" - 1));
    QCOMPARE(QByteArray(target), QByteArray("../lib/tintara/tintara"));
}

void TestInstall::binHoldsOnlyPrograms()
{
    // System also lists broken links and special files; comparing with a sorted two-entry list
    // relies on QDir's default name order.
    const QStringList entries =
        QDir(installed("bin")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    QCOMPARE(entries, (QStringList{"mentaro-server", "tintara"}));
}

void TestInstall::desktopEntry()
{
    // Non-const because operator[] inserts empty values for absent keys, which the checks below
    // then see as empty.
    auto keys = readDesktopEntry(installed("share/applications/" + AppId + ".desktop"));
    QCOMPARE(keys["Type"], QString("Application"));
    QCOMPARE(keys["Exec"], QString("tintara"));
    QVERIFY(QFileInfo(installed("bin/" + keys["Exec"])).isExecutable());
    QCOMPARE(keys["Icon"], AppId);
    for (const char *key : {"Name", "Name[de]", "GenericName", "GenericName[de]", "Comment",
                            "Comment[de]", "Keywords", "Keywords[de]"}) {
        QVERIFY2(!keys[key].isEmpty(), key);
    }
    // Different German texts show the entries were translated, not copied.
    QVERIFY(keys["GenericName"] != keys["GenericName[de]"]);
    QVERIFY(keys["Comment"] != keys["Comment[de]"]);

    static const QStringList mainCategories{
        "AudioVideo", "Audio",  "Video",   "Development", "Education", "Game",   "Graphics",
        "Network",    "Office", "Science", "Settings",    "System",    "Utility"};
    const QStringList categories = keys["Categories"].split(u';', Qt::SkipEmptyParts);
    QStringList mains;
    for (const QString &category : categories) {
        if (mainCategories.contains(category)) {
            mains.append(category);
        }
    }
    // Exactly one main category may appear, and it must be Education; other, additional categories
    // are ignored.
    QCOMPARE(mains, QStringList{"Education"});
}

void TestInstall::metainfo()
{
    QFile file(installed("share/metainfo/" + AppId + ".metainfo.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString id;
    QString launchable;
    QStringList summaryLanguages;
    QStringList descriptionLanguages;
    QString screenshot;
    QString rating;
    QStringList releases;
    QStringList path;
    // path mirrors the element nesting so that where can name the element by its full path, such
    // as component/releases/release.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            path.removeLast();
            continue;
        }
        if (!xml.isStartElement()) {
            continue;
        }
        path.append(xml.name().toString());
        const QString where = path.join(u'/');
        // An element without xml:lang gives an empty string, which marks the untranslated text in
        // the checks below.
        const QString language = xml.attributes().value("xml:lang").toString();
        if (where == u"component/id") {
            // readElementText consumes the end element, so the entry is popped here; otherwise the
            // next end element would pop the wrong level.
            id = xml.readElementText();
            path.removeLast();
        } else if (where == u"component/launchable") {
            QCOMPARE(xml.attributes().value("type").toString(), QString("desktop-id"));
            launchable = xml.readElementText();
            path.removeLast();
        } else if (where == u"component/summary") {
            summaryLanguages.append(language);
        } else if (where == u"component/description/p") {
            descriptionLanguages.append(language);
        } else if (where == u"component/screenshots/screenshot/image") {
            screenshot = xml.readElementText();
            path.removeLast();
        } else if (where == u"component/content_rating") {
            rating = xml.attributes().value("type").toString();
        } else if (where == u"component/releases/release") {
            releases.append(xml.attributes().value("version").toString());
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(id, AppId);
    QCOMPARE(launchable, AppId + ".desktop");
    QVERIFY(QFileInfo::exists(installed("share/applications/" + launchable)));
    QVERIFY(summaryLanguages.contains("") && summaryLanguages.contains("de"));
    QVERIFY(descriptionLanguages.contains("") && descriptionLanguages.contains("de"));
    QVERIFY2(screenshot.startsWith("https://"), qPrintable(screenshot));
    QCOMPARE(rating, QString("oars-1.1"));
    QVERIFY(!releases.isEmpty());
    // The first release listed must be the version being built.
    QCOMPARE(releases.first(), QString(TINTARA_VERSION));
}

void TestInstall::icons_data()
{
    QTest::addColumn<int>("size");
    for (int size : IconSizes) {
        QTest::newRow(qPrintable(QString("%1x%1").arg(size))) << size;
    }
}

void TestInstall::icons()
{
    QFETCH(int, size);
    const QString path =
        installed(QString("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId));
    const QImage icon(path);
    QVERIFY2(!icon.isNull(), qPrintable(path + " holds no readable image"));
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    // The corner must be mostly transparent and the centre fully opaque.
    QVERIFY(qAlpha(icon.pixel(0, 0)) < 128); // the rounded corner lets the background through
    QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);

    // One design at every size: each is close to the largest one scaled down.
    const QImage largest(installed(QString("share/icons/hicolor/256x256/apps/%1.png").arg(AppId)));
    // For the 256 row the reference is compared with itself; the limit 12 is on the 0..255 scale
    // that meanDifference uses.
    const QImage scaled =
        largest.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double difference = meanDifference(icon, scaled);
    QVERIFY2(difference < 12, qPrintable(QString("mean difference %1").arg(difference)));
}

void TestInstall::scalableIcon()
{
    QFile file(installed("share/icons/hicolor/scalable/apps/" + AppId + ".svg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name().toString(), QString("svg"));
    QCOMPARE(xml.attributes().value("viewBox").toString(), QString("0 0 256 256"));
    // Reads to the end, so that malformed XML anywhere in the file sets hasError.
    while (!xml.atEnd()) {
        xml.readNext();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
}

QByteArray TestInstall::gunzip(const QString &relative)
{
    // Any failure yields an empty array; on success the output holds the decompressed page, since
    // gzip -dc writes it to standard output.
    const ProcessResult result = run("gzip", {"-dc", installed(relative)});
    return result.finished && result.exitCode == 0 ? result.output : QByteArray();
}

void TestInstall::manPages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("tintara") << "tintara"
                             << "TINTARA";
    QTest::newRow("mentaro-server") << "mentaro-server"
                                    << "MENTARO-SERVER";
}

void TestInstall::manPages()
{
    QFETCH(QString, page);
    QFETCH(QString, title);
    const QByteArray text = gunzip("share/man/man1/" + page + ".1.gz");
    QVERIFY2(!text.isEmpty(), "the page does not decompress");
    // The roff header must carry the upper-case title and section 1, and the NAME line must be in
    // "page \-" form.
    QVERIFY(text.contains(QString(".TH %1 1 ").arg(title).toUtf8()));
    QVERIFY(text.contains(".SH NAME\n" + page.toUtf8() + " \\-"));
    QVERIFY2(!text.contains('@'), "a placeholder was left unfilled");
    QVERIFY(text.contains("Tintara " TINTARA_VERSION));
}

void TestInstall::serverManPageNamesEveryOption()
{
    // Hyphens in roff are written "\-", so they are unescaped before searching for option names.
    const QString page = QString::fromUtf8(gunzip("share/man/man1/mentaro-server.1.gz"))
                             .replace(QLatin1String("\\-"), QLatin1String("-"));
    const QRegularExpression longOption(QStringLiteral("--[a-z][a-z-]+"));
    QStringList options;
    for (const QRegularExpressionMatch &match : longOption.globalMatch(ServerOptions::helpText())) {
        options.append(match.captured());
    }
    options.removeDuplicates();
    options.removeAll("--help-all"); // Qt's own options; the page has no use for them
    // The lower bound guards against a pattern that matches almost nothing, which would pass the
    // loop vacuously.
    QVERIFY(options.size() >= 9);
    for (const QString &option : options) {
        QVERIFY2(page.contains(option), qPrintable(option + " is not in the manual page"));
    }
}

void TestInstall::installedServerAnswersHelpAndVersion()
{
    const QString server = installed("bin/mentaro-server");
    const ProcessResult version = run(server, {"--version"});
    QVERIFY(version.finished);
    QCOMPARE(version.exitCode, 0);
    // The version text is compared exactly, including the trailing newline; an unknown option must
    // exit with 1 and name the option in its merged output.
    QCOMPARE(version.output, QByteArray("mentaro-server " TINTARA_VERSION "\n"));
    const ProcessResult help = run(server, {"--help"});
    QVERIFY(help.finished);
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.output.contains("--send-params <TITLE>"), help.output.constData());
    const ProcessResult wrong = run(server, {"--bogus"});
    QVERIFY(wrong.finished);
    QCOMPARE(wrong.exitCode, 1);
    QVERIFY2(wrong.output.contains("bogus"), wrong.output.constData());
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
