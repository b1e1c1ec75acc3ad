// The shared rich-text widgets: what the message sanitiser lets through, the
// editor's stored form and its paste, links in grid cells, and where stored
// files may be written.
#include "tests/support/TestSupport.h"

#include "core/Attachments.h"
#include "core/HtmlGrid.h"
#include "core/HtmlSanitizer.h"
#include "core/Ini.h"
#include "core/Pager.h"
#include "core/RichEditor.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>

class TstWidgets : public QObject {
    Q_OBJECT

private slots:
    void sanitizerDropsHostileMarkup_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("kept");       // text that must survive
        QTest::addColumn<QStringList>("absent"); // fragments that must be gone (case-insensitive)
        const QStringList active = {
            QStringLiteral("href"),       QStringLiteral("<a"),      QStringLiteral("<img"),
            QStringLiteral("script"),     QStringLiteral("alert"),   QStringLiteral("onerror"),
            QStringLiteral("onclick"),    QStringLiteral("url("),    QStringLiteral("javascript"),
            QStringLiteral("import"),     QStringLiteral("<iframe"), QStringLiteral("onload"),
            QStringLiteral("expression"), QStringLiteral("src=")};
        QTest::newRow("link") << "<a href=\"http://evil.example/x\">click</a>"
                              << "click" << active;
        QTest::newRow("javascript link") << "<A HREF='javascript:alert(1)'>go</A>"
                                         << "go" << active;
        QTest::newRow("image") << "<img src=\"http://evil.example/t.png\" onerror=\"alert(1)\">hi"
                               << "hi" << active;
        QTest::newRow("image, no blanks") << "<img/src=x/onerror=alert(1)>hi"
                                          << "hi" << active;
        QTest::newRow("script") << "<b>ok</b><script>alert(1)</script>"
                                << "<b>ok</b>" << active;
        QTest::newRow("script, upper case") << "<SCRIPT SRC=//evil.example></SCRIPT>ok"
                                            << "ok" << active;
        QTest::newRow("onclick") << "<p onclick=\"alert(1)\">text</p>"
                                 << "<p>text</p>" << active;
        QTest::newRow("event on span") << "<span onmouseover=alert(1) style=\"color:red\">t</span>"
                                       << "<span style=\"color:red\">t</span>" << active;
        QTest::newRow("style url")
            << "<span style=\"color:#ff0000; background:url(http://evil.example/)\">t</span>"
            << "<span style=\"color:#ff0000\">t</span>" << active;
        QTest::newRow("style expression") << "<span style=\"color:expression(alert(1))\">z</span>"
                                          << "z" << active;
        QTest::newRow("style element") << "<style>@import url(http://evil.example/a.css);</style>text"
                                       << "text" << active;
        QTest::newRow("javascript colour") << "<font color=\"javascript:alert(1)\">x</font>"
                                           << "<font>x</font>" << active;
        QTest::newRow("quote breaking out") << "<font color='\"><script>alert(1)</script>'>x</font>"
                                            << "x" << active;
        QTest::newRow("frame") << "<iframe src=\"http://evil.example\"></iframe>after"
                               << "after" << active;
        QTest::newRow("svg") << "<svg onload=alert(1)><circle/></svg>after"
                             << "after" << active;
        QTest::newRow("comment") << "<!-- <script>alert(1)</script> -->ok"
                                 << "ok" << active;
        QTest::newRow("lone brackets") << "a < b & c > d"
                                       << "a &lt; b &amp; c &gt; d" << active;
    }
    void sanitizerDropsHostileMarkup() {
        QFETCH(QString, html);
        QFETCH(QString, kept);
        QFETCH(QStringList, absent);
        const QString out = sanitizeMessageHtml(html);
        QVERIFY2(out.contains(kept), qPrintable(out));
        for (const QString &a : absent)
            QVERIFY2(!out.contains(a, Qt::CaseInsensitive), qPrintable(a + QStringLiteral(" in ") + out));
    }

    void sanitizerKeepsFormatting() {
        const QString in = QStringLiteral(
            "<p style=\"margin-top:0px; text-align:center\">a <b>b</b> <i>c</i> <u>d</u> <strong>e</strong> "
            "<em>f</em><br /><font face=\"Arial\" size=\"3\" color=\"#ff0000\">g</font><span style=\" "
            "font-family:'Noto Sans'; font-size:12pt; font-weight:700; font-style:italic; text-decoration: "
            "underline; color:#00ff00;\">h</span></p><ul><li>one</li></ul><ol><li>two</li></ol>");
        const QString out = QStringLiteral(
            "<p style=\"margin-top:0px; text-align:center\">a <b>b</b> <i>c</i> <u>d</u> <strong>e</strong> "
            "<em>f</em><br><font face=\"Arial\" size=\"3\" color=\"#ff0000\">g</font><span "
            "style=\"font-family:&#39;Noto Sans&#39;; font-size:12pt; font-weight:700; font-style:italic; "
            "text-decoration:underline; "
            "color:#00ff00\">h</span></p><ul><li>one</li></ul><ol><li>two</li></ol>");
        QCOMPARE(sanitizeMessageHtml(in), out);
        // The program's own grey entries pass unchanged.
        const QString grey = QStringLiteral("<font color=\"#808080\">Возвращено на исполнение</font>");
        QCOMPARE(sanitizeMessageHtml(grey), grey);
        // Unclosed elements are closed, stray closings ignored.
        QCOMPARE(sanitizeMessageHtml(QStringLiteral("<B>bold</i>")), QStringLiteral("<b>bold</b>"));
    }

    void editorStoresSanitisedBody() {
        TRichEditorFrame f;
        QVERIFY(f.isEmpty());
        f.Editor->setHtml(
            QStringLiteral("<p>Привет <b>мир</b> <span style=\"color:#ff0000\">красный</span></p>"));
        QVERIFY(!f.isEmpty());
        const QString html = f.messageHtml();
        QVERIFY2(html.contains(QStringLiteral("Привет")), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral("font-weight:700")), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral("color:#ff0000")), qPrintable(html));
        for (const char *gone : {"<body", "<html", "<head", "<div", "<style", "<!--"})
            QVERIFY2(!html.contains(QLatin1String(gone), Qt::CaseInsensitive), qPrintable(html));
        f.clear();
        QVERIFY(f.isEmpty());
        QVERIFY(!f.Editor->document()->isUndoAvailable());
        f.Editor->setPlainText(QStringLiteral("   \n  "));
        QVERIFY(f.isEmpty()); // blanks alone are no message
    }

    void pasteDropsLinksAndImages() {
        TRichEditorFrame f;
        auto *m = new QMimeData; // the clipboard takes it
        m->setHtml(
            QStringLiteral("<p>see <a href=\"http://evil.example\">this</a><img src=\"http://evil.example/p."
                           "png\"> <b onclick=\"x()\">now</b></p>"));
        QGuiApplication::clipboard()->setMimeData(m);
        f.Editor->paste();
        const QString doc = f.Editor->toHtml();
        QVERIFY2(!doc.contains(QStringLiteral("href")), qPrintable(doc));
        QVERIFY2(!doc.contains(QStringLiteral("<img"), Qt::CaseInsensitive), qPrintable(doc));
        QVERIFY2(!doc.contains(QStringLiteral("onclick")), qPrintable(doc));
        QCOMPARE(f.Editor->toPlainText(), QStringLiteral("see this now"));
        QVERIFY(f.messageHtml().contains(QStringLiteral("font-weight:700")));
    }

    // Only links the program wrote are live; a stored message's link is not.
    void gridLinks() {
        HtmlGrid g;
        g.setColumnCount(2);
        g.setRowCount(1);
        g.setColumnWidth(0, 200);
        g.setColumnWidth(1, 200);
        g.resize(450, 200);
        g.setHtml(0, 0, QStringLiteral("<A href=\"U7\">WWWWWWWWWW</A>"));
        g.setUserHtml(0, 1, QStringLiteral("<a href=\"U8\">WWWWWWWWWW</a>"));
        g.fitRowHeights(20);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const QPoint inFirst = g.visualRect(g.model()->index(0, 0)).topLeft() + QPoint(8, 8);
        const QPoint inSecond = g.visualRect(g.model()->index(0, 1)).topLeft() + QPoint(8, 8);
        QCOMPARE(g.anchorAt(inFirst), QStringLiteral("U7"));
        QCOMPARE(g.anchorAt(inSecond), QString());
        QList<QString> clicked;
        connect(&g, &HtmlGrid::linkActivated, this,
                [&](int, int column, const QString &href) { clicked << QString::number(column) + href; });
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, inFirst);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, inSecond);
        QCOMPARE(clicked, QList<QString>{QStringLiteral("0U7")});
        QVERIFY(g.rowHeight(0) >= 20);
    }

    // Plain cells keep only their text; what they show and what html() gives
    // follow every change of kind, and hints set first stay.
    void gridCellKinds() {
        HtmlGrid g;
        g.setColumnCount(1);
        g.setRowCount(1);
        const QString text = QStringLiteral("<b>a  b</b> & c");
        const QString escaped = QStringLiteral("&lt;b&gt;a &nbsp;b&lt;/b&gt; &amp; c");
        g.setHint(0, 0, QStringLiteral("подсказка"));
        g.setText(0, 0, text);
        QCOMPARE(g.html(0, 0), escaped);
        QCOMPARE(g.item(0, 0)->text(), text);
        g.setHtml(0, 0, QStringLiteral("<b>жирный</b>"));
        QCOMPARE(g.html(0, 0), QStringLiteral("<b>жирный</b>"));
        QCOMPARE(g.item(0, 0)->text(), QStringLiteral("жирный"));
        g.setText(0, 0, text);
        QCOMPARE(g.html(0, 0), escaped);
        QCOMPARE(g.item(0, 0)->toolTip(), QStringLiteral("подсказка"));
        // A plain cell made whole, then given HTML and text again.
        g.setRowCount(2);
        g.setCell(1, 0, HtmlGrid::newTextCell(text));
        QCOMPARE(g.html(1, 0), escaped);
        g.setHtml(1, 0, QStringLiteral("<i>x</i>"));
        QCOMPARE(g.html(1, 0), QStringLiteral("<i>x</i>"));
        g.setText(1, 0, QStringLiteral("y"));
        QCOMPARE(g.html(1, 0), QStringLiteral("y"));
    }

    // On a selected row a grey fragment is drawn in the highlight's text
    // colour, not grey on the highlight.
    void selectedRowHasNoGreyText() {
        HtmlGrid g;
        QFont big = g.font();
        big.setPointSize(28);
        big.setBold(true);
        g.setFont(big);
        g.setColumnCount(1);
        g.setRowCount(1);
        g.setColumnWidth(0, 500);
        g.resize(540, 200);
        g.setHtml(0, 0, QStringLiteral("<font color=\"#808080\">(версия 2)</font>"));
        g.fitRowHeights(20);
        g.setSelectionBehavior(QAbstractItemView::SelectRows);
        g.selectRow(0);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const QImage shot = g.viewport()->grab().toImage();
        const QRect cell = g.visualRect(g.model()->index(0, 0));
        const QColor highlighted = g.palette().color(QPalette::Active, QPalette::HighlightedText);
        const QColor highlightedInactive = g.palette().color(QPalette::Inactive, QPalette::HighlightedText);
        int grey = 0, light = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                grey += c == QColor(0x80, 0x80, 0x80);
                light += c == highlighted || c == highlightedInactive;
            }
        QCOMPARE(grey, 0);
        QVERIFY(light > 0);
    }

    // Pictures come only from the program: an address or a local file loads nothing.
    void gridLoadsNoOutsideResource() {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("big.png"));
        QImage(300, 300, QImage::Format_RGB32).save(png);
        HtmlDocument doc;
        doc.setHtml(QStringLiteral("<img src=\"file://%1\"><img src=\"%1\">").arg(png));
        QVERIFY(doc.size().height() < 100);
    }

    // Hundreds of pages scroll sideways: the window does not grow with them.
    void manyPagesKeepTheWidth() {
        Pager p;
        p.setPages(250, 500);
        QVERIFY(p.Page->text().contains(QStringLiteral("<B>250</B> <A href=\"251\">251</A>")));
        QVERIFY2(p.minimumSizeHint().width() < 400, qPrintable(QString::number(p.minimumSizeHint().width())));
        QVERIFY2(p.sizeHint().width() < 600, qPrintable(QString::number(p.sizeHint().width())));
        QList<int> asked;
        connect(&p, &Pager::pageRequested, this, [&](int n) { asked << n; });
        p.GoPrevPageBtn->click();
        p.GoNextPageBtn->click();
        p.GoLastPageBtn->click();
        emit p.Page->linkActivated(QStringLiteral("7"));
        emit p.Page->linkActivated(QStringLiteral("501")); // not a page
        QCOMPARE(asked, (QList<int>{249, 251, 500, 7}));
    }

    void bareNames_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("bare");
        QTest::newRow("plain") << "report.doc"
                               << "report.doc";
        QTest::newRow("folder") << "a/b.txt"
                                << "b.txt";
        QTest::newRow("up") << "../x"
                            << "x";
        QTest::newRow("up twice, backslashes") << "..\\..\\x.exe"
                                               << "x.exe";
        QTest::newRow("dot dot") << ".."
                                 << "";
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("folder only") << "dir/"
                                     << "";
        QTest::newRow("windows path") << "C:\\x\\y.doc"
                                      << "y.doc";
        QTest::newRow("drive relative") << "C:evil.txt"
                                        << "evil.txt";
        QTest::newRow("bare drive") << "C:"
                                    << "";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "passwd";
        QTest::newRow("ends in dot dot") << "x/.."
                                         << "";
        QTest::newRow("blanks") << "  план.xls "
                                << "план.xls";
    }
    void bareNames() {
        QFETCH(QString, stored);
        QFETCH(QString, bare);
        QCOMPARE(Attachments::bareName(stored), bare);
    }

    void writesOnlyInsideTheFolder() {
        QTemporaryDir dir;
        AppFiles::setAppDir(dir.path());
        Msg::Recorder rec;
        const QString path = Attachments::writeAttachment("one", QStringLiteral("../../escape.txt"));
        QCOMPARE(path,
                 QDir(dir.filePath(QStringLiteral("Attachments"))).filePath(QStringLiteral("escape.txt")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("escape.txt"))));
        // Written again: the copy is replaced, and a link in its place is not followed.
        QFile::remove(path);
        const QString outside = dir.filePath(QStringLiteral("outside.txt"));
        QFile o(outside);
        QVERIFY(o.open(QIODevice::WriteOnly));
        o.write("keep");
        o.close();
        QVERIFY(QFile::link(outside, path));
        QCOMPARE(Attachments::writeAttachment("two", QStringLiteral("escape.txt")), path);
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), QByteArray("two"));
        QVERIFY(o.open(QIODevice::ReadOnly));
        QCOMPARE(o.readAll(), QByteArray("keep"));
        // A refused name writes nothing and says why.
        QCOMPARE(Attachments::writeAttachment("x", QStringLiteral("..")), QString());
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Ошибка"));
        AppFiles::setAppDir(QString());
    }
};

ORVELIN_TEST_MAIN(TstWidgets)
#include "tst_widgets.moc"
