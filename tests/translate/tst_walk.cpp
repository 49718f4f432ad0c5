// SPDX-License-Identifier: MIT
#include "WalkFixture.h"

#include "core/Exception.h"
#include "translate/Lexaro2000.h"

#include <QBuffer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// Feeds an in-memory language file to the engine through a QBuffer, which needs a mutable byte
// array, hence the copy.
void load(TLexaro2000 &engine, QByteArray file)
{
    QBuffer stream(&file);
    stream.open(QIODevice::ReadOnly);
    engine.LoadFromStream(stream);
}

// Copies the engine's collected lines into a QByteArrayList so that QCOMPARE can check them
// against a list literal.
QByteArrayList itlLines(const TLexaro2000 &engine)
{
    QByteArrayList lines;
    for (const std::string &line : engine.ItlLines()) {
        lines.append(QByteArray::fromStdString(line));
    }
    return lines;
}

// A window with every kind of property the walk knows, its items and scale, and a few
// controls, one of them inside a frame.
struct Scene
{
    // The Scene owns the window; the controls made below are its Qt children and are deleted with
    // it.
    std::unique_ptr<TFixtureWindow> window = std::make_unique<TFixtureWindow>();
    // Pointers into the window's items and children, kept for the checks; the window owns them.
    TFixtureItem *first = nullptr;
    TFixtureItem *second = nullptr;
    QPushButton *exit = nullptr;
    QFrame *frame = nullptr;
    QLabel *nested = nullptr;
    QLabel *about = nullptr;
    TFixtureItem reference; // held by Buddy, owned by nobody in the window

    // Texts with the LX_ prefix are marked for translation; "plain" in Lines is not and must stay
    // as it is. The object name, wide text, font family and Buddy's title carry the prefix too,
    // and leftAlone expects them untouched.
    Scene()
    {
        window->setObjectName("LX_Window");
        window->setWindowTitle("LX_Title");
        window->setToolTip("LX_Tip");
        window->setCaption("LX_Cap");
        window->setLines({"LX_L1", "plain", "LX_L3"});
        window->setWideText("LX_Wide");
        window->setCount(7);
        window->setHint("LX_Hint");
        QFont font = window->font();
        font.setFamily("LX_Font");
        window->setFont(font);
        reference.setTitle("LX_Ref");
        window->setBuddy(&reference);

        first = window->Items()->Add<TFixtureItem>();
        first->setTitle("LX_I1");
        first->setNotes({"LX_N1", "LX_N2"});
        second = window->Items()->Add<TFixtureItem>();
        second->setTitle("LX_I2");
        window->Scale()->setCaption("LX_S1");
        window->Scale()->setScaleInscript("LX_S2");
        window->Scale()->setUserTickText("LX_S3");

        exit = new QPushButton("LX_Exit", window.get());
        frame = new QFrame(window.get());
        nested = new QLabel("LX_Nested", frame);
        about = new QLabel("LX_About", window.get());
        // Setting the properties above already counted writes; resetting here makes the counters
        // count only what the walk writes.
        window->captionWrites = 0;
        window->linesWrites = 0;
    }
};

} // namespace

class TestWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void walkOrderAndItlLines();
    void leftAlone();
    void markedText_data();
    void markedText();
    void unmarkedTextsAreNotWritten();
    void excludedWindowStillWalksControls();
    void walkingAgainChangesNothing();
    void translateObjectStaysOnTheObject();
    void collection();
};

// With auto-create on and an empty dictionary every marked text misses, is recorded as
// "[key]=key|$$" and becomes its key without the prefix. Example: "LX_Title" gives the line
// "[Title]=Title|$$" and the title "Title".
void TestWalk::walkOrderAndItlLines()
{
    Scene scene;
    TLexaro2000 engine{std::string()};
    engine.setAutoCreateItlFile(true);
    QObjectList visited;
    engine.setOnTranslateObject([&](TLexaro2000 &, QObject *object, bool &doTranslate) {
        visited.append(object);
        QVERIFY(doTranslate);
    });
    engine.TranslateComponent(scene.window.get());

    // The lines follow the walk: the window's properties, the items (each title before its notes),
    // the scale set, Hint, then the child controls with the frame's label before the next sibling.
    // Within a string list the last entry comes first (L3 before L1, N2 before N1), and "plain"
    // adds no line.
    QCOMPARE(itlLines(engine),
             (QByteArrayList{"[Title]=Title|$$", "[Tip]=Tip|$$", "[Cap]=Cap|$$", "[L3]=L3|$$",
                             "[L1]=L1|$$", "[I1]=I1|$$", "[N2]=N2|$$", "[N1]=N1|$$", "[I2]=I2|$$",
                             "[S1]=S1|$$", "[S2]=S2|$$", "[S3]=S3|$$", "[Hint]=Hint|$$",
                             "[Exit]=Exit|$$", "[Nested]=Nested|$$", "[About]=About|$$"}));
    // Items and the scale set are reached through their properties only, once each, although
    // every item refers back to its collection.
    QCOMPARE(visited,
             (QObjectList{scene.window.get(), scene.first, scene.second, scene.window->Scale(),
                          scene.exit, scene.frame, scene.nested, scene.about}));

    QCOMPARE(scene.window->windowTitle(), QString("Title"));
    QCOMPARE(scene.window->Caption(), QString("Cap"));
    QCOMPARE(scene.window->Lines(), (QStringList{"L1", "plain", "L3"}));
    QCOMPARE(scene.first->Notes(), (QStringList{"N1", "N2"}));
    QCOMPARE(scene.second->Title(), QString("I2"));
    QCOMPARE(scene.window->Scale()->UserTickText(), QString("S3"));
    QCOMPARE(scene.nested->text(), QString("Nested"));
    // Caption and Lines are each written once, so a list is set as a whole, not entry by entry.
    QCOMPARE(scene.window->captionWrites, 1);
    QCOMPARE(scene.window->linesWrites, 1);
}

// Without a file the walk still strips the prefix of marked texts, as Hint shows, but leaves the
// object name, Status, the byte-array WideText, the font family, the Buddy's title and the integer
// Count as they are.
void TestWalk::leftAlone()
{
    Scene scene;
    TLexaro2000 engine{std::string()};
    engine.TranslateComponent(scene.window.get());

    QCOMPARE(scene.window->objectName(), QString("LX_Window"));
    QCOMPARE(scene.window->Status(), QString("LX_Status"));
    QCOMPARE(scene.window->WideText(), QByteArray("LX_Wide"));
    QCOMPARE(scene.window->font().family(), QString("LX_Font"));
    QCOMPARE(scene.reference.Title(), QString("LX_Ref"));
    QCOMPARE(scene.window->Count(), 7);
    QCOMPARE(scene.window->Hint(), QString("Hint"));
}

// The "LX_" prefix counts only in upper case at the very start of a text; the rest is the key,
// looked up without letter case, and a miss yields the key itself. Files without a mark that hold
// non-ASCII bytes are read as Windows-1252.
void TestWalk::markedText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QByteArray exit("[exit]=Beenden|$$");
    QTest::newRow("found") << exit << "LX_Exit"
                           << "Beenden";
    QTest::newRow("found in any case") << exit << "LX_EXIT"
                                       << "Beenden";
    QTest::newRow("missing") << QByteArray() << "LX_Exit"
                             << "Exit";
    QTest::newRow("prefix case counts") << exit << "lx_Exit"
                                        << "lx_Exit";
    QTest::newRow("leading blank") << exit << " LX_Exit"
                                   << " LX_Exit";
    // Nothing after the prefix gives an empty key: without "[]" in the file the text becomes
    // empty, with it the text takes that value.
    QTest::newRow("prefix only") << exit << "LX_"
                                 << "";
    QTest::newRow("prefix only, empty key") << QByteArray("[]=Leer|$$") << "LX_"
                                            << "Leer";
    QTest::newRow("umlaut value") << QByteArray("[exit]=Schlie\xDF"
                                                "en|$$")
                                  << "LX_Exit" << QString::fromUtf8("Schließen");
    QTest::newRow("umlaut key") << QByteArray("[gr\xF6\xDF"
                                              "e]=Size|$$")
                                << QString::fromUtf8("LX_größe") << "Size";
    QTest::newRow("euro sign") << QByteArray("[price]=5 \x80|$$") << "LX_Price"
                               << QString::fromUtf8("5 €");
    // The value is written as it stands; a value that starts with the prefix is not looked up
    // again.
    QTest::newRow("translation keeps prefix") << QByteArray("[a]=LX_b|$$") << "LX_a"
                                              << "LX_b";
}

// The same text goes to a fixture property and to a child button's text, so both paths of the walk
// must give the same result.
void TestWalk::markedText()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    TLexaro2000 engine{std::string()};
    load(engine, file);
    TFixtureWindow window;
    window.setCaption(text);
    auto *button = new QPushButton(text, &window);
    engine.TranslateComponent(&window);
    QCOMPARE(window.Caption(), expected);
    QCOMPARE(button->text(), expected);
}

// Texts without the prefix, the non-ASCII caption and the lower-case "lx_b" among them, are not
// written back (the counters stay at zero) and are not recorded in ItlLines.
void TestWalk::unmarkedTextsAreNotWritten()
{
    TLexaro2000 engine{std::string()};
    engine.setAutoCreateItlFile(true);
    TFixtureWindow window;
    window.setCaption(QString::fromUtf8("plain Ω"));
    window.setLines({"a", "lx_b"});
    window.captionWrites = 0;
    window.linesWrites = 0;
    engine.TranslateComponent(&window);
    QCOMPARE(window.captionWrites, 0);
    QCOMPARE(window.linesWrites, 0);
    QCOMPARE(window.Caption(), QString::fromUtf8("plain Ω"));
    QVERIFY(engine.ItlLines().empty());
}

// Clearing doTranslate for the window skips its own properties, and with them the items reached
// through them, yet the child controls are still walked and lose their prefix.
void TestWalk::excludedWindowStillWalksControls()
{
    Scene scene;
    TLexaro2000 engine{std::string()};
    engine.setOnTranslateObject([&](TLexaro2000 &, QObject *object, bool &doTranslate) {
        doTranslate = object != scene.window.get();
    });
    engine.TranslateComponent(scene.window.get());
    QCOMPARE(scene.window->windowTitle(), QString("LX_Title"));
    QCOMPARE(scene.first->Title(), QString("LX_I1"));
    QCOMPARE(scene.exit->text(), QString("Exit"));
    QCOMPARE(scene.nested->text(), QString("Nested"));
}

// The first walk leaves no marked texts, so the second adds no lines and writes no property; the
// button keeps the translation from the file.
void TestWalk::walkingAgainChangesNothing()
{
    Scene scene;
    TLexaro2000 engine{std::string()};
    load(engine, "[exit]=Beenden|$$");
    engine.setAutoCreateItlFile(true);
    engine.TranslateComponent(scene.window.get());
    const QByteArrayList lines = itlLines(engine);
    // Reset between the walks so that the check counts only what the second walk writes.
    scene.window->captionWrites = 0;
    engine.TranslateComponent(scene.window.get());
    QCOMPARE(itlLines(engine), lines);
    QCOMPARE(scene.exit->text(), QString("Beenden"));
    QCOMPARE(scene.window->captionWrites, 0);
}

// TranslateObject handles only the given object's own properties: the child keeps its prefix. S1
// is found in the file, S2 misses and falls back to its key, and "plain" is unmarked.
void TestWalk::translateObjectStaysOnTheObject()
{
    TLexaro2000 engine{std::string()};
    load(engine, "[s1]=Skala|$$");
    TScaleProps scale;
    scale.setCaption("LX_S1");
    scale.setScaleInscript("LX_S2");
    scale.setUserTickText("plain");
    auto *child = new TFixtureItem(&scale);
    child->setTitle("LX_Child");
    QSignalSpy changes(&scale, &TScaleProps::OnChange);
    engine.TranslateObject(&scale);
    QCOMPARE(scale.Caption(), QString("Skala"));
    QCOMPARE(scale.ScaleInscript(), QString("S2"));
    QCOMPARE(scale.UserTickText(), QString("plain"));
    // One change for Caption and one for ScaleInscript, none for the unmarked UserTickText.
    QCOMPARE(changes.size(), 2); // written through the setters
    QCOMPARE(child->Title(), QString("LX_Child"));
}

// Add parents the item to the collection; deleting an item removes it and shifts the later indexes
// down; adding it to another collection moves it there; an index out of range throws.
void TestWalk::collection()
{
    platform::Collection items;
    auto *a = items.Add<TFixtureItem>();
    auto *b = items.Add(new TFixtureItem);
    auto *c = items.Add<TFixtureItem>();
    QCOMPARE(items.Count(), 3);
    QCOMPARE(b->parent(), &items);
    QCOMPARE(items.Items(1), b);

    // With b gone, c moves from index 2 to 1.
    delete b;
    QCOMPARE(items.Count(), 2);
    QCOMPARE(items.Items(1), c);

    platform::Collection other;
    // Adding a to other takes it out of items, leaving only c, at index 0.
    other.Add(a);
    QCOMPARE(items.Count(), 1);
    QCOMPARE(items.Items(0), c);
    QCOMPARE(other.Items(0), a);

    QVERIFY_THROWS_EXCEPTION(platform::Exception, items.Items(1));
    QVERIFY_THROWS_EXCEPTION(platform::Exception, items.Items(-1));
    // Delete removes by index, here the last item left.
    items.Delete(0);
    QCOMPARE(items.Count(), 0);
}

QTEST_MAIN(TestWalk)
#include "tst_walk.moc"
