/*
 * Tests the export of report tables end to end. initTestCase builds a department with three users
 * and three missions; report() drives the mission report parameter window to a by-department
 * table, and each test exports that table and inspects the result. Each workbook is checked in two
 * ways: part() pulls XML parts out of the archive with unzip to check merges, styles, margins and
 * widths, and readBack() converts the workbook to CSV through LibreOffice, which is skipped when
 * it is not installed. Two tests call XlsxExport::write directly to check error texts and a large
 * table.
 */
#include "ReportFixture.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/TGenMDIForm.h"
#include "reports/TMissionReportForm.h"
#include "reports/TReportTableForm.h"
#include "reports/XlsxExport.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

using namespace TestSupport;
using namespace ReportFixture;

namespace {

// RFC 4180 fields: quoted fields may hold separators, quotes and line feeds.
QList<QStringList> parseCsv(const QString &text) {
    // A one-pass reader: quoted says whether the current character lies inside a quoted field.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // Inside quotes, a doubled quote stands for one literal quote.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    // A single quote ends the quoted part; anything after it is appended to the
                    // same field.
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (ch == QLatin1Char('\n')) {
            row << field;
            field.clear();
            rows << row;
            row.clear();
        } else if (ch != QLatin1Char('\r')) {
            field += ch;
        }
    }
    // A last line without a line feed is still added as a row.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    // The merged title widens every row to column Z; the empty tail says nothing.
    for (QStringList &r : rows)
        while (!r.isEmpty() && r.last().isEmpty())
            r.removeLast();
    // A row of only empty cells ends up as an empty list, which the placeholder test relies on.
    return rows;
}

// Tries both names on PATH in turn. An empty result makes the read-back tests skip.
QString soffice() {
    for (const char *name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

} // namespace

class TstExport : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    std::unique_ptr<TGenMDIForm> w;
    QTemporaryDir work;
    int dept = 0, empty = 0;

    // The workbook as a spreadsheet application reads it, as CSV rows.
    QList<QStringList> readBack(const QString &xlsx) {
        // Gives an empty list when LibreOffice is missing, when it times out or when it writes no
        // CSV.
        const QString office = soffice();
        if (office.isEmpty())
            return {};
        const QString out = work.filePath(QStringLiteral("csv"));
        QDir().mkpath(out);
        // A profile of its own, so parallel runs and a user's desktop session do not meet.
        const QString profile = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
        QProcess p;
        p.start(office, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                         QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                         QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                         QStringLiteral("--outdir"), out, xlsx});
        // Waits up to 180 seconds. On a timeout the process is killed and waited for, so it does
        // not outlive the test.
        if (!p.waitForFinished(180000)) {
            p.kill();
            p.waitForFinished();
            qWarning("soffice did not finish");
            return {};
        }
        // The converter names its output after the input's base name, with a .csv suffix.
        QFile csv(QDir(out).filePath(QFileInfo(xlsx).completeBaseName() + QStringLiteral(".csv")));
        if (!csv.open(QIODevice::ReadOnly)) {
            // The converter's error output goes into the warning to show why no CSV appeared.
            qWarning("no CSV: %s", p.readAllStandardError().constData());
            return {};
        }
        return parseCsv(QString::fromUtf8(csv.readAll()));
    }

    // An XML part of the workbook, for what CSV cannot show.
    static QString part(const QString &xlsx, const QString &name) {
        QProcess p;
        // unzip -p writes the named member to standard output; a timeout or a missing member gives
        // an empty string.
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, name});
        if (!p.waitForFinished(30000))
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Drives the parameter window as a user would: a period covering the fixture's missions, the
    // department's name and ID set as replies for that window, then activated() and the second
    // report type. The button's click gives the table window.
    TReportTableForm *report(int department, const QString &name) {
        auto *f = TMissionReportForm::open(w.get());
        f->BeginDate->setSelectedDate(QDate(2027, 3, 10));
        f->EndDate->setSelectedDate(QDate(2027, 3, 20));
        w->setReply(f->windowNumber(), 51, name);
        w->setReply(f->windowNumber(), 52, QString::number(department));
        f->activated();
        f->ReportType->setCurrentIndex(1);
        return f->ReportBtnClick();
    }

private slots:
    // Builds data once for all tests: "Отдел «Север»" holds three users and "Пустой отдел" none.
    void initTestCase() {
        QVERIFY(work.isValid());
        env = std::make_unique<Env>();
        const int status = addStatus(QStringLiteral("Отчеты"));
        dept = addDepartment(QStringLiteral("Отдел «Север»"), rootDepartment(), 1);
        empty = addDepartment(QStringLiteral("Пустой отдел"), rootDepartment(), 1);
        const int a = addUser(QStringLiteral("Ёлкин Пётр Ильич"), QStringLiteral("a"), QStringLiteral("x"),
                              dept, status);
        // The comma and the quotes force the CSV to quote this name, which exercises parseCsv.
        const int b = addUser(QStringLiteral("Щукина Юлия, \"старшая\""), QStringLiteral("b"),
                              QStringLiteral("x"), dept, status);
        // A name shaped like a formula must stay text in the workbook.
        addUser(QStringLiteral("=1+1"), QStringLiteral("f"), QStringLiteral("x"), dept, status);
        // In the expected table, these three missions add up to 3 created, 2 accepted, 1
        // discarded, 0 finished and 1 archived.
        mission(a, b, at(10, 3), at(11, 3));
        mission(a, b, at(12, 3), {}, at(13, 3));
        mission(b, a, at(20, 3), at(20, 3), {}, {}, at(20, 3));
        loginAs(a);
        w = mainWindow();
    }

    // Closes every child window and flushes deferred deletes, so closed windows are really gone
    // before the next test looks windows up by name.
    void cleanup() {
        for (TChildForm *f : w->childWindows())
            f->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void workbookReadsBackCellByCell() {
        Msg::Recorder rec;
        TReportTableForm *t = report(dept, QStringLiteral("Отдел «Север»"));
        QVERIFY(t);
        // A non-empty result is the path of the written workbook.
        const QString path = t->ExportBtnClick();
        QVERIFY(!path.isEmpty());
        QVERIFY(rec.shown.isEmpty());
        // Handed to the desktop, and the table window is gone.
        QCOMPARE(rec.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        // Deletion is deferred, so the flush must come before checking that the table window is
        // gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w->findChildWindow(QStringLiteral("MissionReportTableForm1")));

        const QString sheet = part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        // The merge A1:Z1 matches the title span in the writer; the absence of formula elements
        // shows that "=1+1" was stored as a string.
        QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:Z1\"/>")));
        QVERIFY(!sheet.contains(QStringLiteral("<f>")));
        // The margin is 20/72 of an inch, 0.2777… as written in the sheet.
        QVERIFY(sheet.contains(QStringLiteral("<pageMargins left=\"0.2777")));
        QVERIFY(part(path, QStringLiteral("xl/workbook.xml"))
                    .contains(QStringLiteral("name=\"Отчет по поручениям\"")));
        // Each cell carries a bordered style; bold header and totals styles exist.
        const QString styles = part(path, QStringLiteral("xl/styles.xml"));
        QVERIFY(styles.contains(QStringLiteral("<left style=\"thin\">")));
        QVERIFY(styles.contains(QStringLiteral("<b/>")));
        // Maps each column's 1-based index to its width.
        QRegularExpression cols(QStringLiteral("<col min=\"(\\d+)\" max=\"\\d+\" width=\"([\\d.]+)\""));
        QMap<int, double> widths;
        for (auto m = cols.globalMatch(sheet); m.hasNext();) {
            const auto hit = m.next();
            widths[hit.captured(1).toInt()] = hit.captured(2).toDouble();
        }
        // Six columns: the name and five counts.
        QCOMPARE(widths.size(), 6);
        // The longest name has 22 characters. Because a totals row exists it is fitted as bold:
        // 22×1.15+2 = 27.3.
        QVERIFY(widths[1] >= QStringLiteral("Щукина Юлия, \"старшая\"").size());
        QVERIFY(widths[6] >= QStringLiteral("Архивировано").size());
        // The count column is widest at its bold header "Создано": 7×1.15+2 = 10.05, below the
        // name column.
        QVERIFY(widths[2] < widths[1]);

        if (soffice().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed: the workbook is not read back");
        const QList<QStringList> cells = readBack(path);
        // The title is one cell holding two lines. The totals row sums each column, e.g. 0+2+1 = 3
        // created.
        const QList<QStringList> expected{
            {QStringLiteral("Отчет по поручениям: По подразделению — Отдел «Север»\nПериод:  с 10.03.2027 по "
                            "20.03.2027")},
            {"ФИО", "Создано", "Принято", "Отклонено", "Завершено", "Архивировано"},
            {"=1+1", "0", "0", "0", "0", "0"},
            {"Ёлкин Пётр Ильич", "2", "1", "0", "0", "0"},
            {"Щукина Юлия, \"старшая\"", "1", "1", "1", "0", "1"},
            {"Итого:", "3", "2", "1", "0", "1"},
        };
        QCOMPARE(cells, expected);
    }

    void emptyReportExportsItsPlaceholder() {
        Msg::Recorder rec;
        TReportTableForm *t = report(empty, QStringLiteral("Пустой отдел"));
        const QString path = t->ExportBtnClick();
        QVERIFY(!path.isEmpty());
        const QString sheet = part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        // With no data rows there is no totals row.
        QVERIFY(!sheet.contains(QStringLiteral("Итого")));
        if (soffice().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed: the workbook is not read back");
        const QList<QStringList> cells = readBack(path);
        // Four rows: the title, the header, a row whose cells are all empty, and the placeholder
        // text.
        QCOMPARE(cells.size(), 4);
        QCOMPARE(cells[1].first(), QStringLiteral("ФИО"));
        QVERIFY(cells[2].isEmpty());
        QCOMPARE(cells[3], QStringList{QStringLiteral("Нет данных")});
    }

    // Nowhere to write: the user is told, and the table stays open for another try.
    void failedExportKeepsTheWindow() {
        Msg::Recorder rec;
        TReportTableForm *t = report(dept, QStringLiteral("Отдел «Север»"));
        const QByteArray old = qgetenv("TMPDIR");
        // A plain file where the temporary folder should be: nothing can be created in it.
        QFile blocker(work.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Qt takes its temporary path from TMPDIR on Unix, so the export tries to create its
        // workbook under a plain file.
        qputenv("TMPDIR", blocker.fileName().toLocal8Bit());
        const QString path = t->ExportBtnClick();
        // Restored right after the call, so the later steps and tests use the real temporary
        // folder.
        qputenv("TMPDIR", old);
        QVERIFY(path.isEmpty());
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().title, QStringLiteral("Ошибка"));
        QVERIFY(rec.opened.isEmpty());
        QVERIFY(w->findChildWindow(QStringLiteral("MissionReportTableForm1")));
    }

    // The desktop cannot open the workbook: the user is told in Russian where
    // the written file is, and the table stays. An export that opens it
    // closes the table and hands the front back to its report window.
    void exportOpenedOrNot_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true;
        QTest::newRow("not opened") << false;
    }
    void exportOpenedOrNot() {
        QFETCH(bool, opens);
        // report() then opens a second parameter window, and that second window is the one that
        // should get the front back.
        TMissionReportForm::open(w.get()); // opened first, and not the caller
        Msg::Recorder rec;
        // Makes the recorder's desktop open fail for the "not opened" row.
        rec.openFails = !opens;
        TReportTableForm *t = report(dept, QStringLiteral("Отдел «Север»"));
        QVERIFY(t);
        auto *caller = w->findChildWindow(QStringLiteral("MissionReportForm2"));
        QVERIFY(caller);
        // A real click, so the button's connection to the export is covered as well.
        QTest::mouseClick(t->ExportBtn, Qt::LeftButton);
        // The desktop is asked to open the file in both rows.
        QCOMPARE(rec.opened.size(), 1);
        const QString path = rec.opened.first().toLocalFile();
        QVERIFY(QFileInfo(path).size() > 0);
        TChildForm *active = activeAfterClose(w.get());
        QVERIFY(active);
        QCOMPARE(active->windowName(),
                 opens ? QStringLiteral("MissionReportForm2") : QStringLiteral("MissionReportTableForm1"));
        QCOMPARE(w->findChildWindow(QStringLiteral("MissionReportTableForm1")) != nullptr, !opens);
        if (opens) {
            QVERIFY(rec.shown.isEmpty());
        } else {
            QCOMPARE(rec.shown.size(), 1);
            QVERIFY(
                rec.shown.first().text.startsWith(QStringLiteral("Отчет записан в файл, но открыть его")));
            // The path in the message uses native separators.
            QVERIFY(rec.shown.first().text.contains(QDir::toNativeSeparators(path)));
        }
        QFile::remove(path);
    }

    // The library's reasons come in Russian, not its own English texts.
    void writeFailureInRussian() {
        XlsxExport::Sheet sheet;
        sheet.name = QStringLiteral("Отчет");
        sheet.headers = {QStringLiteral("ФИО")};
        // The folder does not exist, so nothing can be written there.
        const QString path = work.filePath(QStringLiteral("нет такой папки/отчет.xlsx"));
        const QString error = XlsxExport::write(path, sheet);
        QVERIFY(error.startsWith(QStringLiteral("Не удалось ")));
        // The path is removed first because it may appear in the message; any Latin letter left
        // would be an untranslated text.
        QVERIFY2(!QString(error).remove(path).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                 qPrintable(error));
        QVERIFY(!QFile::exists(path));
    }

    // A large table: every row written, numbers stay numbers.
    void largeTableWritesEveryRow() {
        XlsxExport::Sheet s;
        s.name = QStringLiteral("Отчет по процессам");
        s.title = QStringLiteral("Заголовок");
        s.headers = QStringList{"ФИО", "Создано", "Завершено"};
        // The third column always holds "007", which must stay text.
        for (int i = 0; i < 3000; ++i)
            s.rows << QStringList{QStringLiteral("Сотрудник %1").arg(i), QString::number(i),
                                  QStringLiteral("007")};
        int calls = 0, last = 0;
        const QString path = work.filePath(QStringLiteral("large.xlsx"));
        QCOMPARE(XlsxExport::write(path, s,
                                   [&](int done, int total) {
                                       ++calls;
                                       last = done;
                                       QCOMPARE(total, 3000);
                                   }),
                 QString());
        // 3000 rows at one call per 250 give 12 calls, plus the final one.
        QVERIFY(calls > 1);
        QCOMPARE(last, 3000);
        const QString sheet = part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        // The last row, i = 2999, sits at zero-based row 3001, which is row 3002 in sheet terms.
        QVERIFY(
            sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B3002\" s=\"\\d+\"><v>2999</v></c>"))));
        // "007" stays text (a shared string), not the number 7.
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C3\" s=\"\\d+\" t=\"s\">"))));
    }
};

ORVELIN_TEST_MAIN(TstExport)
#include "tst_export.moc"
