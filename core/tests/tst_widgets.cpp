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
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

// Each private slot is a QTest case, and each slot ending in _data supplies the rows that the slot
// of the same name runs once per row.
class TstWidgets : public QObject {
    Q_OBJECT

private slots:
    void sanitizerDropsHostileMarkup_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("kept");       // text that must survive
        QTest::addColumn<QStringList>("absent"); // fragments that must be gone (case-insensitive)
        // Every row is checked against this whole list, so a row whose input holds no link or
        // image is still checked for script, url( and the rest.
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
        // Slashes stand where blanks would separate the tag name and its attributes; the element
        // must still be recognised as an image and removed.
        QTest::newRow("image, no blanks") << "<img/src=x/onerror=alert(1)>hi"
                                          << "hi" << active;
        QTest::newRow("script") << "<b>ok</b><script>alert(1)</script>"
                                << "<b>ok</b>" << active;
        QTest::newRow("script, upper case") << "<SCRIPT SRC=//evil.example></SCRIPT>ok"
                                            << "ok" << active;
        // Only the event attribute goes, and the element stays, so the kept text includes the bare
        // p element.
        QTest::newRow("onclick") << "<p onclick=\"alert(1)\">text</p>"
                                 << "<p>text</p>" << active;
        // The event attribute is dropped while the style on the same span survives unchanged.
        QTest::newRow("event on span") << "<span onmouseover=alert(1) style=\"color:red\">t</span>"
                                       << "<span style=\"color:red\">t</span>" << active;
        // Declarations inside style are filtered one by one: the colour stays, the url()
        // background goes, and no trailing semicolon remains after the last kept declaration.
        QTest::newRow("style url")
            << "<span style=\"color:#ff0000; background:url(http://evil.example/)\">t</span>"
            << "<span style=\"color:#ff0000\">t</span>" << active;
        QTest::newRow("style expression") << "<span style=\"color:expression(alert(1))\">z</span>"
                                          << "z" << active;
        // The content of a style element is dropped together with the element, so the @import
        // inside it never reaches the output.
        QTest::newRow("style element") << "<style>@import url(http://evil.example/a.css);</style>text"
                                       << "text" << active;
        // A colour value that is not a colour loses the attribute, but the font element itself is
        // kept.
        QTest::newRow("javascript colour") << "<font color=\"javascript:alert(1)\">x</font>"
                                           << "<font>x</font>" << active;
        // The single-quoted value holds a double quote followed by markup; no script may appear in
        // the output, so that quote must not end the attribute early.
        QTest::newRow("quote breaking out") << "<font color='\"><script>alert(1)</script>'>x</font>"
                                            << "x" << active;
        QTest::newRow("frame") << "<iframe src=\"http://evil.example\"></iframe>after"
                               << "after" << active;
        QTest::newRow("svg") << "<svg onload=alert(1)><circle/></svg>after"
                             << "after" << active;
        // A comment is discarded whole rather than parsed, so markup inside it never becomes an
        // element.
        QTest::newRow("comment") << "<!-- <script>alert(1)</script> -->ok"
                                 << "ok" << active;
        // Brackets and ampersands that start no tag and no reference are escaped rather than
        // dropped.
        QTest::newRow("lone brackets") << "a < b & c > d"
                                       << "a &lt; b &amp; c &gt; d" << active;
    }
    void sanitizerDropsHostileMarkup() {
        QFETCH(QString, html);
        QFETCH(QString, kept);
        QFETCH(QStringList, absent);
        const QString out = sanitizeMessageHtml(html);
        QVERIFY2(out.contains(kept), qPrintable(out));
        // The check ignores case, so variants such as HREF or SCRIPT count as found.
        for (const QString &a : absent)
            QVERIFY2(!out.contains(a, Qt::CaseInsensitive), qPrintable(a + QStringLiteral(" in ") + out));
    }

    void sanitizerKeepsFormatting() {
        const QString in = QStringLiteral(
            "<p style=\"margin-top:0px; text-align:center\">a <b>b</b> <i>c</i> <u>d</u> <strong>e</strong> "
            "<em>f</em><br /><font face=\"Arial\" size=\"3\" color=\"#ff0000\">g</font><span style=\" "
            "font-family:'Noto Sans'; font-size:12pt; font-weight:700; font-style:italic; text-decoration: "
            "underline; color:#00ff00;\">h</span></p><ul><li>one</li></ul><ol><li>two</li></ol>");
        // The expected string fixes the normal form: <br /> becomes <br>, blanks after style=" and
        // around colons go, single quotes inside style become &#39;, and the final semicolon goes.
        const QString out = QStringLiteral(
            "<p style=\"margin-top:0px; text-align:center\">a <b>b</b> <i>c</i> <u>d</u> <strong>e</strong> "
            "<em>f</em><br><font face=\"Arial\" size=\"3\" color=\"#ff0000\">g</font><span "
            "style=\"font-family:&#39;Noto Sans&#39;; font-size:12pt; font-weight:700; font-style:italic; "
            "text-decoration:underline; "
            "color:#00ff00\">h</span></p><ul><li>one</li></ul><ol><li>two</li></ol>");
        QCOMPARE(sanitizeMessageHtml(in), out);
        // The program's own grey entries pass unchanged.
        const QString grey = QStringLiteral("<font color=\"#808080\">Возвращено на исполнение</font>");
        // Text already in normal form must come back character for character.
        QCOMPARE(sanitizeMessageHtml(grey), grey);
        // Unclosed elements are closed, stray closings ignored.
        QCOMPARE(sanitizeMessageHtml(QStringLiteral("<B>bold</i>")), QStringLiteral("<b>bold</b>"));
    }

    // Input made to be slow or to take over the log: the output stays bounded
    // and what may be kept is kept. Each row ran for seconds to minutes when
    // the cost grew with the square of the length.
    void sanitizerBoundsHostileInput_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("out");
        // times repeats a Latin-1 piece n times, so times("<b>", 3) gives "<b><b><b>".
        auto times = [](const char *piece, int n) { return QString::fromLatin1(piece).repeated(n); };
        // 100 nested b elements come out as 32 opened and 32 closed, so nesting is capped at 32
        // levels and deeper tags are dropped.
        QTest::newRow("deep nesting is flattened")
            << times("<b>", 100) + "x" + times("</b>", 100) << times("<b>", 32) + "x" + times("</b>", 32);
        // The 60000 open paragraphs are capped the same way at 32, the unmatched </i> closings are
        // ignored, and the 32 kept paragraphs are closed at the end.
        QTest::newRow("60000 paragraphs, 60000 stray closings")
            << times("<p>", 60000) + times("</i>", 60000) << times("<p>", 32) + times("</p>", 32);
        // The 32 i elements fill the depth, so the inner b is dropped; its </b> must not close an
        // i, and all 32 </i> still match their openings.
        QTest::newRow("closings of dropped tags do not close kept ones")
            << times("<i>", 32) + "<b>a</b>b" + times("</i>", 32)
            << times("<i>", 32) + "ab" + times("</i>", 32);
        // Each bare ampersand becomes &amp;, so the output is 500000 characters long.
        QTest::newRow("100000 ampersands") << times("&", 100000) << times("&amp;", 100000);
        // Numeric references are kept as written, including &#0;, so 1 MB in gives the same 1 MB
        // out.
        QTest::newRow("1 MB of references") << times("&#0;", 250000) << times("&#0;", 250000);
        QTest::newRow("references") << "&amp; &#38; &#x26; &nbsp;"
                                    << "&amp; &#38; &#x26; &nbsp;";
        // Each form here is escaped: the short name a, an empty number, an empty hex number, an
        // eight-digit number, a known name without a semicolon, and digits followed by letters.
        QTest::newRow("not references")
            << "&a; &#; &#x; &#12345678; &amp &#1" + times("b", 40) + ";"
            << "&amp;a; &amp;#; &amp;#x; &amp;#12345678; &amp;amp &amp;#1" + times("b", 40) + ";";
        // A name of 40 letters is not taken as a reference, so its ampersand is escaped.
        QTest::newRow("long name is no reference") << "&" + times("a", 40) + ";"
                                                   << "&amp;" + times("a", 40) + ";";
        // font-size is clamped per unit: 999pt becomes 36pt, 0.1em becomes 0.5em, and 5000%
        // becomes 300%, while the keyword x-large passes unchanged.
        QTest::newRow("huge and tiny fonts")
            << "<span style=\"font-size:999pt\">a</span><span style=\"font-size:0.1em\">b</span>"
               "<span style=\"font-size:5000%\">c</span><span style=\"font-size:x-large\">d</span>"
            << "<span style=\"font-size:36pt\">a</span><span style=\"font-size:0.5em\">b</span>"
               "<span style=\"font-size:300%\">c</span><span style=\"font-size:x-large\">d</span>";
        // Margins and indents are clamped as well: -5000px becomes 0px, a text-indent of 99999px
        // becomes 100px, and -qt-block-indent 500 becomes 8; margin-top 12px is in range and
        // stays.
        QTest::newRow("margins and indents")
            << "<p style=\"margin-left:-5000px; margin-top:12px; text-indent:99999px; "
               "-qt-block-indent:500\">x</p>"
            << "<p style=\"margin-left:0px; margin-top:12px; text-indent:100px; -qt-block-indent:8\">x</p>";
        // In points the same clamping turns a negative text-indent into 0pt and a margin-right of
        // 500pt into 75pt.
        QTest::newRow("negative indent in points")
            << "<ul style=\"text-indent:-40pt; margin-right:500pt\"><li>x</li></ul>"
            << "<ul style=\"text-indent:0pt; margin-right:75pt\"><li>x</li></ul>";
    }
    void sanitizerBoundsHostileInput() {
        QFETCH(QString, html);
        QFETCH(QString, out);
        QCOMPARE(sanitizeMessageHtml(html), out);
    }

    // A message too long for the log is refused with a message, and kept in
    // the editor; one just below the limit goes.
    void editorRefusesOverlongMessage() {
        TRichEditorFrame f;
        // rec collects the messages the code would show, with a title and a text each, so they can
        // be counted and compared.
        Msg::Recorder rec;
        // 40000 repeats of a six-character word give 240000 characters; after the refusal the
        // editor still holds this exact text.
        const QString big = QString(QLatin1String("слово ")).repeated(40000);
        f.Editor->setPlainText(big);
        QVERIFY(!f.messageToPost());
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Ошибка"));
        QVERIFY2(rec.shown[0].text.startsWith(QStringLiteral("Сообщение слишком длинное")),
                 qPrintable(rec.shown[0].text));
        QCOMPARE(f.Editor->toPlainText(), big);
        // A short text yields a value that contains it, and rec.shown stays at one entry.
        f.Editor->setPlainText(QStringLiteral("Короткое"));
        const auto ok = f.messageToPost();
        QVERIFY(ok && ok->contains(QStringLiteral("Короткое")));
        f.Editor->clear();
        // An empty editor is refused with a second message, so the count goes from 1 to 2.
        QVERIFY(!f.messageToPost());
        QCOMPARE(rec.shown.size(), 2);
        QCOMPARE(rec.shown[1].text, QStringLiteral("Нельзя сохранить пустое сообщение."));
    }

    void editorStoresSanitisedBody() {
        TRichEditorFrame f;
        QVERIFY(f.isEmpty());
        f.Editor->setHtml(
            QStringLiteral("<p>Привет <b>мир</b> <span style=\"color:#ff0000\">красный</span></p>"));
        QVERIFY(!f.isEmpty());
        // messageHtml gives the stored form: bold shows up as font-weight:700 in a style, and the
        // document wrappers and comments that QTextEdit produces are absent.
        const QString html = f.messageHtml();
        QVERIFY2(html.contains(QStringLiteral("Привет")), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral("font-weight:700")), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral("color:#ff0000")), qPrintable(html));
        for (const char *gone : {"<body", "<html", "<head", "<div", "<style", "<!--"})
            QVERIFY2(!html.contains(QLatin1String(gone), Qt::CaseInsensitive), qPrintable(html));
        // clear empties the frame and also drops the undo history, so the earlier text cannot be
        // brought back by undo.
        f.clear();
        QVERIFY(f.isEmpty());
        QVERIFY(!f.Editor->document()->isUndoAvailable());
        // Text of only blanks and line breaks counts as empty.
        f.Editor->setPlainText(QStringLiteral("   \n  "));
        QVERIFY(f.isEmpty()); // blanks alone are no message
    }

    void pasteDropsLinksAndImages() {
        TRichEditorFrame f;
        // Ownership passes to the clipboard with setMimeData, so the test never deletes m.
        auto *m = new QMimeData; // the clipboard takes it
        m->setHtml(
            QStringLiteral("<p>see <a href=\"http://evil.example\">this</a><img src=\"http://evil.example/p."
                           "png\"> <b onclick=\"x()\">now</b></p>"));
        QGuiApplication::clipboard()->setMimeData(m);
        // Pasting goes through the editor's own handling; afterwards the document holds no link,
        // image or event attribute, while the words and the bold remain.
        f.Editor->paste();
        const QString doc = f.Editor->toHtml();
        QVERIFY2(!doc.contains(QStringLiteral("href")), qPrintable(doc));
        QVERIFY2(!doc.contains(QStringLiteral("<img"), Qt::CaseInsensitive), qPrintable(doc));
        QVERIFY2(!doc.contains(QStringLiteral("onclick")), qPrintable(doc));
        // The image adds no character to the plain text, so the words must match exactly.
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
        // setHtml marks a cell the program wrote, whose link is live; setUserHtml marks a stored
        // one, whose link must stay inert.
        g.setHtml(0, 0, QStringLiteral("<A href=\"U7\">WWWWWWWWWW</A>"));
        g.setUserHtml(0, 1, QStringLiteral("<a href=\"U8\">WWWWWWWWWW</a>"));
        g.fitRowHeights(20);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // A point 8 pixels inside each cell's top-left corner falls on the run of W letters,
        // inside the link text.
        const QPoint inFirst = g.visualRect(g.model()->index(0, 0)).topLeft() + QPoint(8, 8);
        const QPoint inSecond = g.visualRect(g.model()->index(0, 1)).topLeft() + QPoint(8, 8);
        // anchorAt gives the href only for the program's cell and an empty string for the stored
        // one.
        QCOMPARE(g.anchorAt(inFirst), QStringLiteral("U7"));
        QCOMPARE(g.anchorAt(inSecond), QString());
        QList<QString> clicked;
        connect(&g, &HtmlGrid::linkActivated, this,
                [&](int, int column, const QString &href) { clicked << QString::number(column) + href; });
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, inFirst);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, inSecond);
        // Only the click in the first cell emits linkActivated.
        QCOMPARE(clicked, QList<QString>{QStringLiteral("0U7")});
        // fitRowHeights(20) leaves the row at least 20 pixels high.
        QVERIFY(g.rowHeight(0) >= 20);
    }

    // Plain cells keep only their text; what they show and what html() gives
    // follow every change of kind, and hints set first stay.
    void gridCellKinds() {
        HtmlGrid g;
        g.setColumnCount(1);
        g.setRowCount(1);
        // The text holds markup characters, a double blank and an ampersand, and setText must keep
        // it as plain text.
        const QString text = QStringLiteral("<b>a  b</b> & c");
        // html() of a plain cell escapes <, > and &, and turns the second of two blanks into
        // &nbsp; so that the blank is not collapsed when shown as HTML.
        const QString escaped = QStringLiteral("&lt;b&gt;a &nbsp;b&lt;/b&gt; &amp; c");
        // The hint is set before any content and must still be the tooltip after the cell changes
        // kind twice.
        g.setHint(0, 0, QStringLiteral("подсказка"));
        g.setText(0, 0, text);
        QCOMPARE(g.html(0, 0), escaped);
        QCOMPARE(g.item(0, 0)->text(), text);
        g.setHtml(0, 0, QStringLiteral("<b>жирный</b>"));
        QCOMPARE(g.html(0, 0), QStringLiteral("<b>жирный</b>"));
        // For an HTML cell the item's text is the visible text without tags.
        QCOMPARE(g.item(0, 0)->text(), QStringLiteral("жирный"));
        g.setText(0, 0, text);
        QCOMPARE(g.html(0, 0), escaped);
        QCOMPARE(g.item(0, 0)->toolTip(), QStringLiteral("подсказка"));
        // A plain cell made whole, then given HTML and text again.
        g.setRowCount(2);
        // newTextCell builds a plain cell from scratch, and setCell installs it in the new second
        // row.
        g.setCell(1, 0, HtmlGrid::newTextCell(text));
        QCOMPARE(g.html(1, 0), escaped);
        g.setHtml(1, 0, QStringLiteral("<i>x</i>"));
        QCOMPARE(g.html(1, 0), QStringLiteral("<i>x</i>"));
        g.setText(1, 0, QStringLiteral("y"));
        // setText after setHtml turns the cell back to plain; "y" needs no escaping, so html()
        // returns it as it is.
        QCOMPARE(g.html(1, 0), QStringLiteral("y"));
    }

    // On a selected row a grey fragment is drawn in the highlight's text
    // colour, not grey on the highlight.
    void selectedRowHasNoGreyText() {
        HtmlGrid g;
        // A large bold font makes the grey text cover many pixels, so a count of zero grey pixels
        // shows that the colour was replaced.
        QFont big = g.font();
        big.setPointSize(28);
        big.setBold(true);
        g.setFont(big);
        g.setColumnCount(1);
        g.setRowCount(1);
        g.setColumnWidth(0, 500);
        g.resize(540, 200);
        // #808080 is the exact colour counted as grey below.
        g.setHtml(0, 0, QStringLiteral("<font color=\"#808080\">(версия 2)</font>"));
        g.fitRowHeights(20);
        g.setSelectionBehavior(QAbstractItemView::SelectRows);
        g.selectRow(0);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const QImage shot = g.viewport()->grab().toImage();
        const QRect cell = g.visualRect(g.model()->index(0, 0));
        const QColor highlighted = g.palette().color(QPalette::Active, QPalette::HighlightedText);
        // Both the active and the inactive highlighted-text colours are accepted, since the window
        // may or may not have focus when it is grabbed.
        const QColor highlightedInactive = g.palette().color(QPalette::Inactive, QPalette::HighlightedText);
        int grey = 0, light = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Only exact colour matches count, so anti-aliased edge pixels of other shades
                // fall into neither count.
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
        // The picture on disk is 300 by 300 pixels, so if either img loaded, the document would be
        // at least that tall.
        QImage(300, 300, QImage::Format_RGB32).save(png);
        HtmlDocument doc;
        doc.setHtml(QStringLiteral("<img src=\"file://%1\"><img src=\"%1\">").arg(png));
        QVERIFY(doc.size().height() < 100);
    }

    // Hundreds of pages scroll sideways: the window does not grow with them.
    void manyPagesKeepTheWidth() {
        Pager p;
        // Page 250 is current out of 500.
        p.setPages(250, 500);
        // The current page is bold and its neighbours are links whose href is the page number.
        QVERIFY(p.Page->text().contains(QStringLiteral("<B>250</B> <A href=\"251\">251</A>")));
        // The label scrolls sideways, so the widget's width hints stay small even with 500 pages.
        QVERIFY2(p.minimumSizeHint().width() < 400, qPrintable(QString::number(p.minimumSizeHint().width())));
        QVERIFY2(p.sizeHint().width() < 600, qPrintable(QString::number(p.sizeHint().width())));
        QList<int> asked;
        connect(&p, &Pager::pageRequested, this, [&](int n) { asked << n; });
        // The buttons request pages relative to 250: back gives 249, forward gives 251, and last
        // gives 500.
        p.GoPrevPageBtn->click();
        p.GoNextPageBtn->click();
        p.GoLastPageBtn->click();
        emit p.Page->linkActivated(QStringLiteral("7"));
        emit p.Page->linkActivated(QStringLiteral("501")); // not a page
        // The link to 7 is requested, while 501 lies past the page count and is ignored.
        QCOMPARE(asked, (QList<int>{249, 251, 500, 7}));
    }

    // Past a few pages the links are the first, the last and those around
    // the current one, however many pages there are.
    void pageLinksAroundTheCurrent_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        // With 25 pages every page is listed.
        QTest::newRow("all of 25") << 13 << 25
                                   << "1 2 3 4 5 6 7 8 9 10 11 12 [13] 14 15 16 17 18 19 20 21 22 23 24 25";
        // Past that, the list shows the first page, the current page with up to five on each side,
        // and the last page, with an ellipsis over each larger gap.
        QTest::newRow("first of 1000") << 1 << 1000 << "[1] 2 3 4 5 6 … 1000";
        QTest::newRow("middle of 1000")
            << 500 << 1000 << "1 … 495 496 497 498 499 [500] 501 502 503 504 505 … 1000";
        QTest::newRow("last of 1000") << 1000 << 1000 << "1 … 995 996 997 998 999 [1000]";
        // The window around 8 is pages 3 to 13, and only page 2 would be hidden between it and
        // page 1, so page 2 is shown instead of an ellipsis.
        QTest::newRow("no gap of one") << 8 << 30 << "1 2 3 4 5 6 7 [8] 9 10 11 12 13 … 30";
        // The window around 23 is pages 18 to 28, and only page 29 lies between it and page 30, so
        // page 29 is shown.
        QTest::newRow("near the end") << 23 << 30 << "1 … 18 19 20 21 22 [23] 24 25 26 27 28 29 30";
    }
    void pageLinksAroundTheCurrent() {
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(QString, shown);
        Pager p;
        p.setPages(current, count);
        QString text = p.Page->text();
        // Each link whose href and text are the same number becomes that bare number, because the
        // backreference requires them to match; the bold current page then becomes [n].
        text.replace(QRegularExpression(QStringLiteral("<A href=\"(\\d+)\">\\1</A>")), QStringLiteral("\\1"));
        text.replace(QRegularExpression(QStringLiteral("<B>(\\d+)</B>")), QStringLiteral("[\\1]"));
        QCOMPARE(text.trimmed(), shown);
    }

    void bareNames_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("bare");
        // bareName keeps the last part after either kind of separator, drops a drive prefix and
        // surrounding blanks, and gives an empty string for ".", "..", a trailing separator or a
        // bare drive.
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
        // The program's folder is pointed at the temporary directory, and the test resets it to an
        // empty string at the end so that later tests do not write there.
        AppFiles::setAppDir(dir.path());
        Msg::Recorder rec;
        // The name is cut to its bare form, so "../../escape.txt" lands in Attachments as
        // escape.txt and nothing appears in the folder above it.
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
        // A symbolic link now sits at the file's path; writing again must replace the link with a
        // new file, leaving "keep" in the outside file.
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

    // A link where the file goes or in place of the folder never carries the
    // bytes outside it; the written file is the user's alone.
    void linksAreNotFollowed_data() {
        QTest::addColumn<QString>("attack");
        QTest::addColumn<bool>("fromDatabase");
        // Three kinds of link combined with two sources of bytes give six rows.
        for (const char *a : {"hard link at the name", "symbolic link at the name", "folder is a link"}) {
            QTest::addRow("%s, bytes", a) << QString::fromLatin1(a) << false;
            QTest::addRow("%s, from the database", a) << QString::fromLatin1(a) << true;
        }
    }
    void linksAreNotFollowed() {
        QFETCH(QString, attack);
        QFETCH(bool, fromDatabase);
        TestSupport::Env env;
        const QDir dir(env.dir());
        const QString folder = dir.filePath(QStringLiteral("Attachments"));
        // The attachment folder is Attachments under the Env directory, and it is removed so the
        // row can rebuild it either as a link or as a fresh folder.
        QCOMPARE(Attachments::folder(), folder);
        QVERIFY(QDir(folder).removeRecursively());
        const QString outsideDir = dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(outsideDir));
        const QString outside = QDir(outsideDir).filePath(QStringLiteral("a.txt"));
        QFile o(outside);
        QVERIFY(o.open(QIODevice::WriteOnly));
        o.write("keep");
        o.close();
        if (attack == QLatin1String("folder is a link")) {
            QVERIFY(QFile::link(outsideDir, folder));
        } else {
            QVERIFY(QDir().mkpath(folder));
            const QString target = QDir(folder).filePath(QStringLiteral("a.txt"));
            // ::link makes a hard link, since QFile::link only makes symbolic ones.
            if (attack.startsWith(QLatin1String("hard")))
                QCOMPARE(
                    ::link(QFile::encodeName(outside).constData(), QFile::encodeName(target).constData()), 0);
            else
                QVERIFY(QFile::link(outside, target));
        }
        Msg::Recorder rec;
        QString written;
        if (fromDatabase) {
            // The row stores "new" as the blob, and writeBlob runs the select with its ID and
            // writes the result under the name a.txt.
            const int id = Db::insertReturningId(
                QStringLiteral("insert into DOCUMENT_ATTACHMENT (DOCUMENT_OBJECT_ID, ATTACHMENT, FILENAME) "
                               "values (0, ?, 'a.txt') returning ID"),
                {QByteArray("new")});
            written = Attachments::writeBlob(
                QStringLiteral("select ATTACHMENT from DOCUMENT_ATTACHMENT where ID=?"), {id},
                QStringLiteral("a.txt"));
        } else {
            written = Attachments::writeAttachment("new", QStringLiteral("a.txt"));
        }
        // In every row the outside file must still hold its original bytes.
        QVERIFY(o.open(QIODevice::ReadOnly));
        QCOMPARE(o.readAll(), QByteArray("keep"));
        // When the folder itself is a link, nothing is written, one message mentions the link, and
        // the outside folder still holds only a.txt.
        if (attack == QLatin1String("folder is a link")) {
            QCOMPARE(written, QString());
            QCOMPARE(rec.shown.size(), 1);
            QVERIFY2(rec.shown[0].text.contains(QStringLiteral("ссылка")), qPrintable(rec.shown[0].text));
            QCOMPARE(QDir(outsideDir).entryList(QDir::Files), QStringList(QStringLiteral("a.txt")));
        } else {
            // Otherwise the file is written at the link's own path as a new regular file holding
            // "new"; for a hard link, the outside file still reading "keep" shows that the two no
            // longer share data.
            QCOMPARE(written, QDir(folder).filePath(QStringLiteral("a.txt")));
            QVERIFY(rec.shown.isEmpty());
            QFile in(written);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QCOMPARE(in.readAll(), QByteArray("new"));
            QVERIFY(!QFileInfo(written).isSymLink());
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(written).constData(), &st), 0);
            // Masking with 0777 keeps only the permission bits, and 0600 means read and write for
            // the owner alone.
            QCOMPARE(st.st_mode & 0777, 0600u);
        }
    }
};

ORVELIN_TEST_MAIN(TstWidgets)
#include "tst_widgets.moc"
