/*
 * Checks the side-panel helpers: shortening full names to a surname plus initials, the list date
 * format measured against Qt's own formatting, and the SidePanel widget's collapsible captions,
 * link signal and lookup by name. Panel parts are found in the widget tree by object names made of
 * the panel name plus Caption or Body.
 */
#include "tests/support/TestSupport.h"

#include "core/ListTime.h"
#include "core/ShortName.h"
#include "core/SidePanel.h"
#include "core/Widgets.h"

#include <QLabel>
#include <QSignalSpy>

using namespace TestSupport;

class TstSidePanel : public QObject {
    Q_OBJECT

private slots:
    void shortNames_data() {
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("shortened");
        QTest::newRow("one word") << QStringLiteral("Администратор") << QStringLiteral("Администратор");
        QTest::newRow("two words") << QStringLiteral("Иванов Пётр") << QStringLiteral("Иванов П.");
        QTest::newRow("three words") << QStringLiteral("Иванов Пётр Сергеевич")
                                     << QStringLiteral("Иванов П.С.");
        // Only the two words after the surname become initials; a fourth is dropped.
        QTest::newRow("four words") << QStringLiteral("Ли Мин Хо Чжан") << QStringLiteral("Ли М.Х.");
        // Runs of blanks count as one separator and leading and trailing blanks are trimmed.
        QTest::newRow("extra blanks")
            << QStringLiteral("  Петрова   Анна  Ильинична ") << QStringLiteral("Петрова А.И.");
        QTest::newRow("one word in blanks") << QStringLiteral("   Гость  ") << QStringLiteral("Гость");
        QTest::newRow("empty") << QString() << QString();
        // The initial keeps the whole letter even when it takes two UTF-16 units, so a letter
        // beyond the basic plane is not split.
        QTest::newRow("letter beyond the basic plane")
            << QStringLiteral("Smith \U0001D4D0nna") << QStringLiteral("Smith \U0001D4D0.");
    }
    void shortNames() {
        QFETCH(QString, full);
        QFETCH(QString, shortened);
        QCOMPARE(shortName(full), shortened);
    }

    // Formatted by hand for speed; Qt's own formatting is the measure.
    void listTimes_data() {
        QTest::addColumn<QDateTime>("t");
        QTest::newRow("single digits") << QDateTime(QDate(2026, 3, 5), QTime(9, 7));
        QTest::newRow("double digits") << QDateTime(QDate(2026, 12, 31), QTime(23, 59));
        QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        QTest::newRow("year 2000") << QDateTime(QDate(2000, 10, 10), QTime(10, 10));
        QTest::newRow("last century") << QDateTime(QDate(1999, 6, 30), QTime(12, 1));
    }
    void listTimes() {
        QFETCH(QDateTime, t);
        // Two spaces separate date and time; the placeholder argument changes nothing for a valid
        // time.
        QCOMPARE(listTime(t), t.toString(QStringLiteral("dd.MM.yy  hh:mm")));
        QCOMPARE(listTime(t, QStringLiteral("—")), t.toString(QStringLiteral("dd.MM.yy  hh:mm")));
    }
    void noListTime() {
        // An invalid time gives an empty string, or the placeholder when one is passed.
        QCOMPARE(listTime(QDateTime()), QString());
        QCOMPARE(listTime(QDateTime(), QStringLiteral("—")), QStringLiteral("—"));
    }

    // A caption click toggles only its own panel's body, and a second click restores it.
    void captionCollapsesAndExpandsItsPanelOnly() {
        SidePanel side;
        const int a = side.addPanel(QStringLiteral("APanel"), QStringLiteral("<b>Первая</b>"),
                                    QStringLiteral("<A href=\"one\">Один</A>"));
        const int b = side.addPanel(QStringLiteral("BPanel"), QStringLiteral("Вторая"));
        side.show();
        // Object names are the panel name with Caption or Body appended.
        auto *caption = child<ClickableLabel>(&side, QStringLiteral("APanelCaption"));
        auto *body = child<QLabel>(&side, QStringLiteral("APanelBody"));
        QVERIFY(caption && body);
        QVERIFY(body->isVisible());
        QTest::mouseClick(caption, Qt::LeftButton);
        QVERIFY(side.isCollapsed(a));
        QVERIFY(!body->isVisible());
        QVERIFY(!side.isCollapsed(b));
        QVERIFY(child<QLabel>(&side, QStringLiteral("BPanelBody"))->isVisible());
        QTest::mouseClick(caption, Qt::LeftButton);
        QVERIFY(!side.isCollapsed(a));
        QVERIFY(body->isVisible());
        // The caption text survives the open/closed mark drawn beside it.
        QCOMPARE(side.panelCaption(a), QStringLiteral("<b>Первая</b>"));
        QVERIFY(caption->text().endsWith(QStringLiteral("<b>Первая</b>")));
    }

    void linkReportsItsAnchor() {
        SidePanel side;
        const int p = side.addPanel(QStringLiteral("P"), QStringLiteral("Панель"));
        // Each entry is anchor, text and suffix; links are joined by <BR> and the suffix follows
        // the closing tag.
        side.setPanelHtml(p, SidePanel::linksHtml(
                                 {{QStringLiteral("X1"), QStringLiteral("Первая"), {}},
                                  {QStringLiteral("X2"), QStringLiteral("Вторая"), QStringLiteral(" (2)")}}));
        QCOMPARE(side.panelHtml(p),
                 QStringLiteral("<A href=\"X1\">Первая</A><BR><A href=\"X2\">Вторая</A> (2)"));
        QSignalSpy spy(&side, &SidePanel::linkActivated);
        // Emitting the label's signal directly counts as a click; the panel passes the same anchor
        // on.
        emit child<QLabel>(&side, QStringLiteral("PBody"))->linkActivated(QStringLiteral("X2"));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("X2"));
    }

    void panelsFoundByNameAndHidden() {
        SidePanel side;
        side.addPanel(QStringLiteral("A"), QStringLiteral("A"));
        const int b = side.addPanel(QStringLiteral("B"), QStringLiteral("B"));
        QCOMPARE(side.panelIndex(QStringLiteral("B")), b);
        // An unknown name gives -1.
        QCOMPARE(side.panelIndex(QStringLiteral("C")), -1);
        side.setPanelVisible(b, false);
        QVERIFY(!side.isPanelVisible(b));
        side.setPanelHtml(7, QStringLiteral("x")); // out of range: ignored
        QCOMPARE(side.panelHtml(7), QString());
    }
};

ORVELIN_TEST_MAIN(TstSidePanel)
#include "tst_sidepanel.moc"
