// The document editor at two sizes: a document of 100 fields (every kind),
// 200 files in 5 versions, 10,000 log entries and 1,000 remarks, and one of
// 10 fields, 20 files, 100 entries and 10 remarks. Through the window as a
// user works with it: open, switch versions, page the log and the remarks,
// open the process tab, save. Statements, round trips over a slow link and
// milliseconds (best of a few runs) per step, embedded and (when a server is
// given) on the server. Prints figures; asserts nothing.
//   bench_editor                                               embedded only
//   bench_editor [--server-only] HOST PORT DATABASE [RTT_PORT]  also (or only) against a server
#include "BenchSupport.h"

#include "cards/CardData.h"
#include "core/Db.h"
#include "core/Ini.h"
#include "core/Pager.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "documents/DocumentLog.h"
#include "documents/DocumentLogPage.h"
#include "documents/DocumentsModule.h"
#include "documents/TDocumentEdit.h"
#include "processes/ProcessesModule.h"

#include <QAction>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>

#include <functional>

using namespace TestSupport;

namespace {

QTextStream out(stdout);
constexpr int kRuns = 3;

struct Size {
    QString name;
    int fields, files, entries, remarks;
};
const Size kSmall{QStringLiteral("small"), 10, 20, 100, 10};
const Size kLarge{QStringLiteral("large"), 100, 200, 10000, 1000};
constexpr int kVersions = 5;

// A document of the admin's, still a project (so the editor is editable), in
// version 5; seeded in a few set-based statements.
int seed(const Size &s, int cardId, int userId, int departmentId, const QString &run) {
    Transaction t;
    const int doc = Db::insertReturningId(
        QStringLiteral(
            "insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, SHOW_NUMBER, USECARD_NUMBER, USE_PREFIX, "
            "PREFIX_EDIT, FILES_EDIT, REMARK_TYPE, CREATOR_ID, DOCUMENT_VERSION, STATUS) values "
            "(?, ?, 1, 1, 1, 1, 1, 1, ?, ?, 0) returning ID"),
        {cardId, QStringLiteral("Документ %1 %2").arg(s.name, run), userId, kVersions});
    const int post = Db::scalar(QStringLiteral("select first 1 ID from POST order by ID")).toInt();
    // Fields cycle through the eight kinds; every eighth holds files.
    Db::exec(
        QStringLiteral(
            "execute block (D integer = ?, N integer = ?, DEP integer = ?, PST integer = ?, U integer = ?) "
            "as declare i integer = 0; declare k integer; begin "
            "while (i < N) do begin k = mod(i, 8) + 1; "
            "insert into DOCUMENT_OBJECT (DOCUMENT_ID, PLACE_ITEM, OBJECT_TYPE, OBJECT_CAPTION, "
            "OBJECT_STAR, OBJECT_WIDTH, TEXT_VALUE, COMBO_INDEX, SORT_DATA, ADD_DATA) values (:D, :i + 1, "
            ":k, 'Поле ' || (:i + 1) || ':', iif(mod(:i, 3) = 0, 1, 0), iif(:k = 8, null, 60 + mod(:i, "
            "40)), "
            "decode(:k, 1, 'Строка ' || :i, 2, 'Текст поля ' || :i || ascii_char(13) || ascii_char(10) || "
            "'вторая строка', "
            "3, 'первый' || ascii_char(10) || 'второй' || ascii_char(10) || 'третий', 8, '15.03.2026', "
            "null), "
            "decode(:k, 3, 1, 5, :DEP, 6, :PST, 7, :U, null), iif(:k = 3, 1, null), iif(:k = 3, 1, "
            "null)); "
            "i = i + 1; end end"),
        {doc, s.fields, departmentId, post, userId});
    // Files spread over the file fields and the versions.
    Db::exec(QStringLiteral(
                 "execute block (D integer = ?, N integer = ?, V integer = ?) as "
                 "declare i integer = 0; declare nf integer; declare o integer; begin "
                 "select count(*) from DOCUMENT_OBJECT where DOCUMENT_ID = :D and OBJECT_TYPE = 4 into :nf; "
                 "while (i < N) do begin "
                 "select first 1 skip (mod(:i, :nf)) ID from DOCUMENT_OBJECT where DOCUMENT_ID = :D and "
                 "OBJECT_TYPE = 4 order by ID into :o; "
                 "insert into DOCUMENT_ATTACHMENT (DOCUMENT_OBJECT_ID, ATTACHMENT, FILENAME, FILE_VERSION, "
                 "ACTUAL) values (:o, 'содержимое', 'файл' || :i || '.docx', mod(:i, :V) + 1, 1); "
                 "i = i + 1; end end"),
             {doc, s.files, kVersions});
    // Log entries a minute apart, every 25th with a file; remarks likewise.
    Db::exec(QStringLiteral(
                 "execute block (D integer = ?, U integer = ?, N integer = ?, R integer = ?) as "
                 "declare i integer = 0; declare a integer; begin "
                 "while (i < N) do begin "
                 "insert into DOCUMENT_ACTIONS (DOCUMENT_ID, USER_ID, MESSAGE_TEXT, ATTACH_FLAG, STATE_STEP) "
                 "values (:D, :U, '<p>Комментарий номер ' || :i || ', <b>с выделением</b>.</p>', "
                 "iif(mod(:i, 25) = 0, 1, 0), mod(:i, 7)) returning ID into :a; "
                 "update DOCUMENT_ACTIONS set MESSAGE_DATETIME = dateadd(:i minute to timestamp '2026-01-01 "
                 "00:00') where ID = :a; "
                 "if (mod(:i, 25) = 0) then insert into DOCUMENT_ACTIONS_ATTACHMENT (ACTION_ID, ATTACHMENT, "
                 "FILENAME) values (:a, 'содержимое', 'вложение' || :i || '.pdf'); "
                 "i = i + 1; end "
                 "i = 0; while (i < R) do begin "
                 "insert into DOCUMENT_REMARKS (DOCUMENT_ID, USER_ID, MESSAGE_TEXT, STATE_STEP) values (:D, "
                 ":U, 'Замечание номер ' || :i, 2) returning ID into :a; "
                 "update DOCUMENT_REMARKS set MESSAGE_DATETIME = dateadd(:i minute to timestamp "
                 "'2026-01-01 00:00') where ID = :a; "
                 "i = i + 1; end end"),
             {doc, userId, s.entries, s.remarks});
    t.commit();
    return doc;
}

// Statements and round trips of one run (they do not vary) and the best time
// of kRuns; prepare runs before each and is not counted. Printed at once.
void measure(const QString &step, const Size &s, const std::function<void()> &prepare,
             const std::function<void()> &act) {
    Bench::Cost best;
    best.ms = -1;
    for (int i = 0; i < kRuns; ++i) {
        if (prepare)
            prepare();
        const Bench::Cost c = Bench::timed([&] {
            act();
            QCoreApplication::processEvents(); // painted, as the user sees it
        });
        best.statements = c.statements;
        best.roundTrips = c.roundTrips;
        best.ms = best.ms < 0 ? c.ms : qMin(best.ms, c.ms);
    }
    out << QStringLiteral("  %1 %2 %3 %4 %5\n")
               .arg(step, -26)
               .arg(s.name, -6)
               .arg(best.statements, 6)
               .arg(Bench::trips(best), 6)
               .arg(best.ms, 7);
    out.flush();
}

void click(QToolButton *b) {
    b->click();
}

void bench(TGenMDIForm *w, const Size &s, int doc) {
    TDocumentEdit *e = nullptr;
    measure(
        QStringLiteral("open"), s, [&] { Bench::closeAll(w); }, [&] { e = TDocumentEdit::open(w, doc); });
    if (!e) {
        out << "  cannot open the document\n";
        return;
    }
    e->resize(1100, 800);
    measure(
        QStringLiteral("version 5 -> 1"), s, [&] { e->DocVersion->setValue(kVersions); },
        [&] { e->DocVersion->setValue(1); });
    measure(
        QStringLiteral("version 1 -> 5"), s, [&] { e->DocVersion->setValue(1); },
        [&] { e->DocVersion->setValue(kVersions); });

    DocumentLogPage *log = e->ActionLog;
    e->PageControl->setCurrentWidget(e->CommentsTab);
    measure(
        QStringLiteral("comments tab"), s, [&] { e->PageControl->setCurrentWidget(e->DocumentTab); },
        [&] { e->PageControl->setCurrentWidget(e->CommentsTab); });
    measure(
        QStringLiteral("log: next page (of 10)"), s, [&] { log->goToPage(1); },
        [&] { click(log->PagerBar->GoNextPageBtn); });
    measure(
        QStringLiteral("log: last page (of 10)"), s, [&] { log->goToPage(1); },
        [&] { click(log->PagerBar->GoLastPageBtn); });
    measure(
        QStringLiteral("log: 100 a page"), s, [&] { log->setPageSize(10); },
        [&] { log->SizeItems.last()->trigger(); });
    measure(
        QStringLiteral("log: last page (of 100)"), s, [&] { log->goToPage(1); },
        [&] { click(log->PagerBar->GoLastPageBtn); });
    log->setPageSize(10);
    // The statements alone, without the grid: what the database's part is.
    const int lastOf100 = qMax(1, (s.entries + 99) / 100);
    measure(QStringLiteral("log data: last page of 100"), s, nullptr,
            [&] { DocumentLog::page(DocumentLog::Table::Actions, doc, lastOf100, 100); });
    measure(QStringLiteral("log data: page 1 of 100"), s, nullptr,
            [&] { DocumentLog::page(DocumentLog::Table::Actions, doc, 1, 100); });

    DocumentLogPage *remarks = e->RemarkLog;
    measure(
        QStringLiteral("remarks tab"), s, [&] { e->PageControl->setCurrentWidget(e->DocumentTab); },
        [&] { e->PageControl->setCurrentWidget(e->RemarksTab); });
    measure(
        QStringLiteral("remarks: next page"), s, [&] { remarks->goToPage(1); },
        [&] { click(remarks->PagerBar->GoNextPageBtn); });
    measure(
        QStringLiteral("remarks: last page"), s, [&] { remarks->goToPage(1); },
        [&] { click(remarks->PagerBar->GoLastPageBtn); });

    measure(
        QStringLiteral("process tab"), s, [&] { e->PageControl->setCurrentWidget(e->DocumentTab); },
        [&] { e->PageControl->setCurrentWidget(e->ProcessTab); });
    // "Сохранить" with nothing changed; it closes the window, so each run opens it again.
    measure(
        QStringLiteral("save, nothing changed"), s,
        [&] {
            Bench::closeAll(w);
            e = TDocumentEdit::open(w, doc);
        },
        [&] { e->OKBtnClick(); });
    Bench::closeAll(w);
}

void header() {
    out << QStringLiteral("  %1 %2 %3 %4 %5\n")
               .arg(QStringLiteral("step"), -26)
               .arg(QStringLiteral("size"), -6)
               .arg(QStringLiteral("stmts"), 6)
               .arg(QStringLiteral("trips"), 6)
               .arg(QStringLiteral("ms"), 7);
    out.flush();
}

void run(const QString &mode) {
    const QString runTag = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    const int admin = userIdByLogin(QStringLiteral("admin"));
    loginAs(admin);
    int card = 0;
    QElapsedTimer seeding;
    seeding.start();
    int small = 0, large = 0;
    {
        Bench::Direct direct;
        CardData::create(QStringLiteral("Карточка для замеров %1").arg(runTag), &card);
        small = seed(kSmall, card, admin, session().DepartmentId.toInt(), runTag);
        large = seed(kLarge, card, admin, session().DepartmentId.toInt(), runTag);
    }
    out << mode
        << QStringLiteral(": seeded a document of %1 fields, %2 files in %3 versions, %4 log entries, %5 "
                          "remarks and one of %6, %7, %8, %9 in %10 s\n")
               .arg(kLarge.fields)
               .arg(kLarge.files)
               .arg(kVersions)
               .arg(kLarge.entries)
               .arg(kLarge.remarks)
               .arg(kSmall.fields)
               .arg(kSmall.files)
               .arg(kSmall.entries)
               .arg(kSmall.remarks)
               .arg(seeding.elapsed() / 1000.0, 0, 'f', 1);
    header();
    auto w = mainWindow();
    Documents::install(w.get());
    Processes::install(w.get());
    w->resize(1200, 900);
    w->show();
    bench(w.get(), kSmall, small);
    bench(w.get(), kLarge, large);
}

} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    // Seeding writes thousands of rows in one transaction.
    return Bench::runModes(Bench::arguments(argc, argv), true, [](const QString &mode, Env &) {
        run(mode);
        return true;
    });
}
