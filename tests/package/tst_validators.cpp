// SPDX-License-Identifier: MIT
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString Packaging = QStringLiteral(TINTARA_SOURCE_DIR "/packaging/");
const QString Generated = QStringLiteral(TINTARA_BUILD_DIR "/packaging/");

} // namespace

// The freedesktop and Debian validators on the files the package installs. Each runs where
// its tool is installed (scripts/install-deps installs them) and is skipped elsewhere.
class TestValidators : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void validatorIsSilent_data();
    void validatorIsSilent();
};

void TestValidators::validatorIsSilent_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    // A silent tool prints nothing when all is well; appstreamcli prints a summary, and only
    // its tagged lines (E: error, W: warning, I: info) are findings.
    QTest::addColumn<bool>("silent");

    QTest::newRow("desktop entry")
        << "desktop-file-validate" << QStringList{Packaging + "org.tintara.Tintara.desktop"}
        << true;
    QTest::newRow("metainfo") << "appstreamcli"
                              << QStringList{"validate", "--no-net", "--no-color",
                                             Packaging + "org.tintara.Tintara.metainfo.xml"}
                              << false;
    for (const char *page : {"tintara.1", "mentaro-server.1"}) {
        QTest::newRow(page) << "man" << QStringList{"--warnings", "-E", "UTF-8",         "-l",
                                                    "-Tutf8",     "-Z", Generated + page}
                            << true;
    }
}

void TestValidators::validatorIsSilent()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    QFETCH(bool, silent);
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        QSKIP(qPrintable(tool + " is not installed"));
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("MANWIDTH", "80");
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    QVERIFY(process.waitForStarted(10000));
    QVERIFY2(process.waitForFinished(60000), qPrintable(tool + " did not end within a minute"));
    const QString errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // man writes the formatted page to standard output; its warnings go to standard error.
    const QString output =
        tool == u"man" ? QString() : QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    if (silent) {
        QVERIFY2(output.isEmpty(), qPrintable(output));
    } else {
        static const QRegularExpression finding(QStringLiteral("^[EWI]: "),
                                                QRegularExpression::MultilineOption);
        QVERIFY2(!output.contains(finding), qPrintable(output));
    }
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestValidators)
#include "tst_validators.moc"
