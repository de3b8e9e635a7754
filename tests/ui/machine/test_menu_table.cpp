// The menu bar built from its table: each part's titles land in the table's
// order whatever order the parts are built in, and the entries with keys
// are the window's too.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <iterator>
#include <vector>

#include "ui/machine/menu_table.h"

using namespace rz47;

// Runs the menu builder on real windows and compares what the bar and the window then hold. The
// table of rows gives sequences of parts with the titles expected from each, and the test function
// runs once per row with a new window, so no row sees another's menus. A second test follows one
// window through two additions, checking which entries exist after each. Qt must know the vector
// of parts as a metatype before it can carry it as a test column.
Q_DECLARE_METATYPE(std::vector<rz47::MenuPart>)

namespace {

QStringList titlesOn(QMenuBar* bar)
{
    QStringList titles;
    for (const QAction* title : bar->actions())
        titles << title->text();
    return titles;
}

}  // namespace

class MenuTableTest : public QObject {
    Q_OBJECT
private slots:
    void titlesInTableOrder_data();
    void titlesInTableOrder();
    void entriesAndKeys();
};

// clang-format off
void MenuTableTest::titlesInTableOrder_data()
{
    QTest::addColumn<std::vector<MenuPart>>("parts");
    QTest::addColumn<QStringList>("titles");
    const QStringList all{"file", "Bix", "Informazioni", "vista", "quaderno"};
    QTest::newRow("as the program builds them") << std::vector{MenuPart::window, MenuPart::access, MenuPart::notebook}
                                                << all;
    QTest::newRow("last part first") << std::vector{MenuPart::notebook, MenuPart::access, MenuPart::window} << all;
    QTest::newRow("middle part last") << std::vector{MenuPart::window, MenuPart::notebook, MenuPart::access} << all;
    // The second access part must add nothing: four parts are given, yet the bar still has five
    // titles and one "vista".
    QTest::newRow("a part twice")
        << std::vector{MenuPart::access, MenuPart::window, MenuPart::access, MenuPart::notebook} << all;
    QTest::newRow("without the notebook") << std::vector{MenuPart::access, MenuPart::window}
                                          << QStringList{"file", "Bix", "Informazioni", "vista"};
    QTest::newRow("without the access") << std::vector{MenuPart::notebook, MenuPart::window}
                                        << QStringList{"file", "Bix", "Informazioni", "quaderno"};
}
// clang-format on

void MenuTableTest::titlesInTableOrder()
{
    QFETCH(std::vector<MenuPart>, parts);
    QFETCH(QStringList, titles);
    QMainWindow window;
    Menus menus(*window.menuBar(), window);
    for (MenuPart part : parts)
        menus.add(part);
    QCOMPARE(titlesOn(window.menuBar()), titles);
    // A title with a menu is found as its menu; one without acts itself.
    for (const QAction* title : window.menuBar()->actions()) {
        if (title->menu())
            QCOMPARE(title->menu()->objectName(), title->text());
        else
            QCOMPARE(menus.action(title->text().toStdString()), title);
    }
}

void MenuTableTest::entriesAndKeys()
{
    QMainWindow window;
    Menus menus(*window.menuBar(), window);
    QVERIFY(!menus.action("ingrandisci"));
    menus.add(MenuPart::window);
    QVERIFY(!menus.action("ingrandisci"));
    QVERIFY(menus.action("apri"));
    // The window part puts no action on the window itself, so the three counted at the end all
    // come from the access part.
    QVERIFY(window.actions().isEmpty());

    menus.add(MenuPart::access);
    const struct {
        const char* entry;
        QKeySequence key;
    } keyed[] = {
        {"ingrandisci", QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {"riduci", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"dimensione normale", QKeySequence(Qt::CTRL | Qt::Key_0)},
    };
    // Three rows are listed, so exactly three actions are expected; an entry given a key but no
    // row here fails this count.
    QCOMPARE(window.actions().size(), qsizetype(std::size(keyed)));
    for (const auto& row : keyed) {
        QAction* action = menus.action(row.entry);
        QVERIFY2(action, row.entry);
        QCOMPARE(action->objectName(), QString::fromUtf8(row.entry));
        QVERIFY2(action->shortcuts().contains(row.key), row.entry);
        // A platform's own zoom keys may already include the listed one, so it must be present but
        // not entered twice.
        QCOMPARE(action->shortcuts().count(row.key), 1);
        QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
        QVERIFY2(window.actions().contains(action), row.entry);
    }
    // The platform's usual zoom key has to come first, because QAction takes the first of its
    // shortcuts as the primary one, which its menu shows.
    QCOMPARE(menus.action("ingrandisci")->shortcuts().first(), QKeySequence(QKeySequence::ZoomIn));
}

QTEST_MAIN(MenuTableTest)
#include "test_menu_table.moc"
