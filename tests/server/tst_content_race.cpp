// SPDX-License-Identifier: MIT
#include "server/ContentDirectory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <thread>

class TestContentRace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void swappedFolderNeverLeadsOutside();
};

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Someone who may write in the content directory exchanges one of its folders with a link to
// an outside folder, again and again, while files are read through that folder: a check of
// the path followed by an open of it would serve the outside file now and then.
void TestContentRace::swappedFolderNeverLeadsOutside()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = root.filePath("content");
    QVERIFY(QDir().mkpath(folder + "/swap"));
    writeFile(folder + "/swap/data.txt", "inside");
    QVERIFY(QDir().mkpath(root.filePath("outside")));
    writeFile(root.filePath("outside/data.txt"), "outside");
    QVERIFY(QFile::link(root.filePath("outside"), folder + "/other"));
    const QByteArray swap = QFile::encodeName(folder + "/swap");
    const QByteArray other = QFile::encodeName(folder + "/other");
    const ContentDirectory content(folder);

    std::atomic<bool> stop{false};
    std::atomic<int> exchanges{0};
    std::thread swapper([&] {
        while (!stop) {
            if (::renameat2(AT_FDCWD, swap.constData(), AT_FDCWD, other.constData(),
                            RENAME_EXCHANGE) == 0) {
                ++exchanges;
            }
        }
    });
    int inside = 0;
    int outside = 0;
    QElapsedTimer timer;
    timer.start();
    // Long enough for the old check-then-open to be caught many times over.
    while (timer.elapsed() < 3000 && outside == 0) {
        const std::optional<QByteArray> got = content.read("swap/data.txt");
        inside += got == QByteArray("inside") ? 1 : 0;
        outside += got == QByteArray("outside") ? 1 : 0;
    }
    stop = true;
    swapper.join();
    QVERIFY(exchanges > 0);
    QCOMPARE(outside, 0);
    QVERIFY(inside > 0);
}

QTEST_GUILESS_MAIN(TestContentRace)
#include "tst_content_race.moc"
