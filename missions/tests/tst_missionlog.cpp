// The page "Действия" of the mission editor: paging, cell texts, posting a
// message with files, what a hostile message keeps, opening and saving
// files, the page size in settings.ini; and the mission's own file list.
#include "tests/support/TestSupport.h"

#include "core/Attachments.h"
#include "core/Db.h"
#include "core/FileList.h"
#include "core/HtmlGrid.h"
#include "core/Ini.h"
#include "core/Pager.h"
#include "core/RichEditor.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "missions/MissionFiles.h"
#include "missions/MissionLogPage.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace TestSupport;

namespace {
// shownIds reads this column's HTML as an integer, so each row can be matched against the ID that
// Db::insertReturningId returned when the entry was inserted.
constexpr int kId = 4; // hidden column with the entry's ID

// A file that cannot be opened yields the marker text instead of an empty array, so a missing file
// never compares equal to expected content, including empty content.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY inside this void helper returns from the helper only; the calling test function is still
// marked failed but goes on running.
void writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

// Each slot runs against a fresh Env made in init and dropped in cleanup, so the tables start
// empty and whole-table count(*) checks can expect zero.
class TstMissionLog : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // ID of the logged-in user, who is the author of every post made through the page and the
    // creator of the mission.
    int me = 0;
    // ID of the second user, who is the mission's worker and the author of entries that are not
    // the logged-in user's own.
    int other = 0;
    // ID of the mission whose log every slot reads and writes; init sets it again for each slot.
    int mission = 0;

    // Inserts with ATTACH_FLAG 0, so callers that attach files set the flag themselves. A default
    // QDateTime is invalid, so without a time the stored MESSAGE_DATETIME is left as the insert
    // set it.
    int addEntry(int missionId, int userId, const QString &text, const QDateTime &when = {}) {
        const int id = Db::insertReturningId(
            QStringLiteral("insert into MISSION_ACTIONS (MISSION_ID, USER_ID, MESSAGE_TEXT, ATTACH_FLAG) "
                           "values (?, ?, ?, 0) returning ID"),
            {missionId, userId, text});
        if (when.isValid())
            Db::exec(QStringLiteral("update MISSION_ACTIONS set MESSAGE_DATETIME=? where ID=?"), {when, id});
        return id;
    }
    // n entries a minute apart, the last one newest.
    QList<int> addEntries(int n) {
        QList<int> ids;
        // The start is n minutes back, so entry i falls at start+60·i. For n=25 the first entry is
        // 25 minutes ago and the last is 1 minute ago, and ids keeps insertion order, oldest
        // first.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-60 * n);
        for (int i = 0; i < n; ++i)
            ids << addEntry(mission, me, QStringLiteral("Запись %1").arg(i + 1), start.addSecs(60 * i));
        return ids;
    }
    // Returns IDs in the grid's row order, top to bottom, so comparisons also check the sort.
    static QList<int> shownIds(MissionLogPage &p) {
        QList<int> ids;
        for (int r = 0; r < p.Grid->rowCount(); ++r)
            ids << p.Grid->html(r, kId).toInt();
        return ids;
    }
    // readPageSize comes before load so that the first query already uses the size from
    // settings.ini. The page is resized and shown so that column widths, row heights and
    // visualRect are real for the geometry checks.
    std::unique_ptr<MissionLogPage> openPage() {
        auto p = std::make_unique<MissionLogPage>();
        p->resize(900, 600);
        p->readPageSize();
        p->setMission(mission);
        p->load();
        p->show();
        return p;
    }

private slots:
    // Builds one department under the root, one status and two users, logs in as the first, and
    // creates the mission with the second user as worker and the first as creator.
    void init() {
        env = std::make_unique<Env>();
        const int dep = addDepartment(QStringLiteral("Канцелярия"), rootDepartment(), 1);
        const int status = addStatus(QStringLiteral("Сотрудник"));
        me = addUser(QStringLiteral("Петров Петр Петрович"), QStringLiteral("petrov"), QStringLiteral("x"),
                     dep, status);
        other = addUser(QStringLiteral("Сидоров Иван"), QStringLiteral("sidorov"), QStringLiteral("x"), dep,
                        status);
        loginAs(me);
        mission = Db::insertReturningId(
            QStringLiteral(
                "insert into MISSION (TITLE, WORKER_ID, CREATOR_ID) values (?, ?, ?) returning ID"),
            {QStringLiteral("Отчет"), other, me});
    }
    void cleanup() { env.reset(); }

    // With the default size of 10, 25 entries make ceil(25/10)=3 pages and 10 rows on page 1. In
    // the page label the current page is bold and every other page is a link whose href is its
    // number.
    void pagesOfTwentyFive() {
        const QList<int> ids = addEntries(25);
        auto p = openPage();
        QCOMPARE(p->pageCount(), 3);
        QCOMPARE(p->Grid->rowCount(), 10);
        // addEntries gives the last entry the latest time, so it must head page 1.
        QCOMPARE(shownIds(*p).first(), ids.last()); // newest first
        QCOMPARE(p->PagerBar->Page->text(),
                 QStringLiteral("<B>1</B> <A href=\"2\">2</A> <A href=\"3\">3</A> "));
        QVERIFY(!p->PagerBar->GoFirstPageBtn->isEnabled());
        QVERIFY(!p->PagerBar->GoPrevPageBtn->isEnabled());
        QVERIFY(p->PagerBar->GoNextPageBtn->isEnabled());
        QVERIFY(!p->Grid->horizontalHeader()->isHidden());

        // The counter is reset just before the jump, so only the statements that load the new page
        // are counted.
        Db::resetStatementCount();
        p->PagerBar->GoLastPageBtn->click();
        QVERIFY(Db::statementCount() <= 3);
        QCOMPARE(p->currentPage(), 3);
        // Page 3 holds the 21st to 25th newest entries, which are ids[4] down to ids[0], still
        // newest first.
        QCOMPARE(shownIds(*p), (QList<int>{ids[4], ids[3], ids[2], ids[1], ids[0]})); // the oldest five
        QVERIFY(!p->PagerBar->GoNextPageBtn->isEnabled());
        QVERIFY(!p->PagerBar->GoLastPageBtn->isEnabled());
        QVERIFY(p->PagerBar->GoFirstPageBtn->isEnabled());
        QCOMPARE(p->PagerBar->Page->text(),
                 QStringLiteral("<A href=\"1\">1</A> <A href=\"2\">2</A> <B>3</B> "));

        p->PagerBar->GoPrevPageBtn->click();
        QCOMPARE(p->currentPage(), 2);
        // Page 2 starts at the 11th newest entry, which is index 24-10=14.
        QCOMPARE(shownIds(*p).first(), ids[14]);
        // Emitting the label's signal acts like a click on the link whose href is "1".
        emit p->PagerBar->Page->linkActivated(QStringLiteral("1"));
        QCOMPARE(p->currentPage(), 1);
    }

    // However many entries of a page have files, the page costs three statements.
    void filesOfAPageInOneStatement() {
        // Four entries, each with ATTACH_FLAG raised by hand and two attachment rows, so page 1
        // has eight files spread over four entries.
        for (int i = 0; i < 4; ++i) {
            const int entry = addEntry(mission, me, QStringLiteral("с файлами"));
            Db::exec(QStringLiteral("update MISSION_ACTIONS set ATTACH_FLAG=1 where ID=?"), {entry});
            for (int f = 0; f < 2; ++f)
                Db::exec(
                    QStringLiteral("insert into MISSION_ACTION_ATTACHMENT (ACTION_ID, ATTACHMENT, FILENAME) "
                                   "values (?, ?, ?)"),
                    {entry, QByteArray("x"), QStringLiteral("f%1_%2.txt").arg(i).arg(f)});
        }
        Db::resetStatementCount();
        // The four entries fit on one page of ten, so page.entries holds all of them, and each
        // entry must carry both of its files.
        const MissionLog::Page page = MissionLog::loadPage(mission, 1, 10);
        QCOMPARE(Db::statementCount(), 3);
        QCOMPARE(page.entries.size(), 4);
        for (const MissionLog::Entry &e : page.entries)
            QCOMPARE(e.files.size(), 2);
    }

    // An empty log gives zero pages rather than one, an empty page label, a hidden header and all
    // four navigation buttons disabled.
    void noEntries() {
        auto p = openPage();
        QCOMPARE(p->Grid->rowCount(), 0);
        QCOMPARE(p->pageCount(), 0);
        QVERIFY(p->Grid->horizontalHeader()->isHidden());
        QCOMPARE(p->PagerBar->Page->text(), QString());
        for (QToolButton *b : {p->PagerBar->GoFirstPageBtn, p->PagerBar->GoPrevPageBtn,
                               p->PagerBar->GoNextPageBtn, p->PagerBar->GoLastPageBtn})
            QVERIFY(!b->isEnabled());
    }

    // Each row passes "today" explicitly, so the expected texts do not depend on the test
    // machine's clock. Anything that is neither today nor yesterday, a future day included, takes
    // the dd.MM.yy form.
    void dateTexts_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("text");
        // With 2026-03-10 as today, the "older" row is d-2, which is written 08.03.26.
        const QDate d(2026, 3, 10);
        QTest::newRow("today") << QDateTime(d, QTime(9, 5)) << d << "Сегодня  09:05";
        QTest::newRow("yesterday") << QDateTime(d.addDays(-1), QTime(23, 59)) << d << "В ч е р а  23:59";
        QTest::newRow("older") << QDateTime(d.addDays(-2), QTime(7, 0)) << d << "08.03.26  07:00";
        // 31 December is still "yesterday" on 1 January, so the day comparison must cross the year
        // boundary.
        QTest::newRow("yesterday over new year")
            << QDateTime(QDate(2025, 12, 31), QTime(10, 30)) << QDate(2026, 1, 1) << "В ч е р а  10:30";
        QTest::newRow("tomorrow (clocks apart)")
            << QDateTime(d.addDays(1), QTime(0, 1)) << d << "11.03.26  00:01";
    }
    void dateTexts() {
        QFETCH(QDateTime, when);
        QFETCH(QDate, today);
        QFETCH(QString, text);
        QCOMPARE(MissionLog::dateText(when, today), text);
    }

    // Row 0 is the logged-in user's entry from now and row 1 is the other user's entry from a day
    // earlier. The onShowUserInfo hook records which user ID an author click asks for.
    void cellsOfARow() {
        const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
        addEntry(mission, other, QStringLiteral("<b>вчера</b>"), yesterday);
        addEntry(mission, me, QStringLiteral("сегодня"));
        int shown = 0;
        auto main = mainWindow();
        main->onShowUserInfo = [&](int id) { shown = id; };
        auto p = openPage();
        QVERIFY(QTest::qWaitForWindowExposed(p.get()));
        QVERIFY(p->Grid->item(0, 0)->text().startsWith(QStringLiteral("Сегодня  ")));
        QCOMPARE(p->Grid->item(1, 0)->text(),
                 QStringLiteral("В ч е р а  ") + yesterday.toString(QStringLiteral("hh:mm")));
        // "Сегодня" and the time stay on one line, as drawn in the cell.
        const QFontMetrics fm(p->Grid->font());
        for (int r = 0; r < 2; ++r) {
            const QString text = p->Grid->item(r, 0)->text();
            // boundingRect wraps the text to the column width less 5. A height of exactly one line
            // means that the date word and the time did not break apart.
            const QRect lines =
                fm.boundingRect(QRect(0, 0, p->Grid->columnWidth(0) - 5, 1000), Qt::TextWordWrap, text);
            QVERIFY2(lines.height() == fm.height(), qPrintable(text));
        }
        // The author cell links to "U" plus the user's ID, with one name word per <BR>, which
        // gives three lines for a three-part name.
        QCOMPARE(p->Grid->html(0, 1),
                 QStringLiteral("<A href=\"U%1\">Петров<BR>Петр<BR>Петрович</A>").arg(me));
        // The message cell keeps the stored markup as it is. Row 0 has no files, so its file
        // column is empty.
        QCOMPARE(p->Grid->html(1, 2), QStringLiteral("<b>вчера</b>"));
        QCOMPARE(p->Grid->html(0, 3), QString());
        // Three words, three lines: the row is taller than one line.
        QVERIFY(p->Grid->rowHeight(0) > 2 * p->Grid->fontMetrics().height());
        // A click on the author opens the user's card.
        const QPoint at = p->Grid->visualRect(p->Grid->model()->index(1, 1)).topLeft() + QPoint(8, 8);
        // Clicking at (8, 8) inside the author cell of row 1 hits the other user's link, so the
        // hook must receive that user's ID.
        QTest::mouseClick(p->Grid->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(shown, other);
    }

    // Twelve entries make two pages, and the page is left on page 2 so that the post can be seen
    // to return to page 1.
    void postWithTwoFiles() {
        addEntries(12);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("акт.txt")), b = dir.filePath(QStringLiteral("b.bin"));
        writeFile(a, "first file");
        writeFile(b, QByteArray(100000, 'z'));
        // This path is never written, so it does not exist when the entry is saved; the same holds
        // for extra below.
        const QString gone = dir.filePath(QStringLiteral("gone.doc"));
        auto p = openPage();
        p->goToPage(2);
        FileDialogs::Recorder dialogs;
        const QString extra = dir.filePath(QStringLiteral("extra.txt"));
        // Each click of the attach button takes the next answer list in order: the first click
        // gets a and gone, the second gets b and extra.
        dialogs.openAnswers << QStringList{a, gone} << QStringList{b, extra};
        p->AddActionAttachmentBtn->click();
        p->AddActionAttachmentBtn->click();
        QCOMPARE(p->ActionAttachment->newPaths(), (QStringList{a, gone, b, extra}));
        // "Удалить файл" takes the selected path only, and nothing without a selection.
        p->ActionAttachment->clearSelection();
        p->DelActionAttachmentBtn->click();
        QCOMPARE(p->ActionAttachment->count(), 4);
        // Row 3 holds extra, the last path added, so only that path goes.
        p->ActionAttachment->setCurrentRow(3);
        p->DelActionAttachmentBtn->click();
        QCOMPARE(p->ActionAttachment->newPaths(), (QStringList{a, gone, b}));
        // The recorder keeps the titles of the dialogs that were asked, in order.
        QCOMPARE(dialogs.asked.first(), QStringLiteral("Прикрепить файл..."));
        // The save button stays disabled until the editor has text in it.
        QVERIFY(!p->SaveActionBtn->isEnabled());
        p->RichEditor->Editor->setFocus();
        typeText(p->RichEditor->Editor, QStringLiteral("Готово"));
        QVERIFY(p->SaveActionBtn->isEnabled());
        p->SaveActionBtn->click();

        // The highest ID of the mission is the entry just posted, since the twelve earlier ones
        // were inserted before it.
        const Rows entry = Db::select(
            QStringLiteral("select first 1 ID, USER_ID, ATTACH_FLAG, MESSAGE_TEXT from MISSION_ACTIONS "
                           "where MISSION_ID=? order by ID desc"),
            {mission});
        const int id = entry.first().toInt(QStringLiteral("ID"));
        QCOMPARE(entry.first().toInt(QStringLiteral("ATTACH_FLAG")), 1);
        QCOMPARE(entry.first().toInt(QStringLiteral("USER_ID")), me);
        QVERIFY(entry.first().str(QStringLiteral("MESSAGE_TEXT")).contains(QStringLiteral("Готово")));
        const Rows files = Db::select(
            QStringLiteral(
                "select ID, FILENAME from MISSION_ACTION_ATTACHMENT where ACTION_ID=? order by ID"),
            {id});
        // Three paths remained but only two rows exist: the missing file was passed over, and
        // FILENAME holds the bare name without its folder.
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).str(QStringLiteral("FILENAME")), QStringLiteral("акт.txt"));
        QCOMPARE(files.at(1).str(QStringLiteral("FILENAME")), QStringLiteral("b.bin"));

        // Back on page 1 with the new entry at the top, the editor emptied.
        QCOMPARE(p->currentPage(), 1);
        QCOMPARE(p->Grid->html(0, kId).toInt(), id);
        // Each file becomes an icon from the "ssys:" scheme keyed by its name, followed by a link
        // whose href is the attachment row's ID; files are joined by <BR>.
        QCOMPARE(p->Grid->html(0, 3),
                 QStringLiteral("<IMG src=\"ssys:акт.txt\"> <A href=\"%1\">акт.txt</A><BR>"
                                "<IMG src=\"ssys:b.bin\"> <A href=\"%2\">b.bin</A>")
                     .arg(files.at(0).toInt(QStringLiteral("ID")))
                     .arg(files.at(1).toInt(QStringLiteral("ID"))));
        QVERIFY(p->RichEditor->isEmpty());
        QCOMPARE(p->ActionAttachment->count(), 0);
        QVERIFY(!p->SaveActionBtn->isEnabled());
        // No status or unread mark changes.
        QCOMPARE(Db::scalar(QStringLiteral("select STATUS from MISSION where ID=?"), {mission}).toInt(), 1);

        // Opening a file writes it into "Attachments" and hands it over;
        // a second opening replaces the copy.
        QVERIFY(QTest::qWaitForWindowExposed(p.get()));
        // The recorder captures the URLs handed over for opening and the message boxes shown, so
        // nothing is launched or shown.
        Msg::Recorder rec;
        // The offset (30, 8) from the cell's top-left lands on the first link, just past its icon.
        const QPoint link = p->Grid->visualRect(p->Grid->model()->index(0, 3)).topLeft() + QPoint(30, 8);
        QTest::mouseClick(p->Grid->viewport(), Qt::LeftButton, {}, link);
        const QString copy = QDir(env->dir()).filePath(QStringLiteral("Attachments/акт.txt"));
        QCOMPARE(rec.opened.size(), 1);
        QCOMPARE(rec.opened[0].toLocalFile(), copy);
        // The copy is overwritten by hand; the second click must rewrite it from the stored bytes,
        // which brings back "first file".
        writeFile(copy, "changed");
        QTest::mouseClick(p->Grid->viewport(), Qt::LeftButton, {}, link);
        QCOMPARE(readAll(copy), QByteArray("first file"));

        // "Сохранить в папку..." writes every file of the entry there.
        QTemporaryDir target;
        dialogs.folderAnswers << target.path();
        // A right click on the file cell shows the attachment menu; the menu is hidden and its
        // save-to-folder slot is called directly, as choosing the item would do.
        p->GridContextMenu(p->Grid->visualRect(p->Grid->model()->index(0, 3)).center());
        QVERIFY(p->AttachPopupMenu->isVisible());
        p->AttachPopupMenu->hide();
        p->SaveToFolderItemClick();
        QCOMPARE(dialogs.asked.last(), QStringLiteral("Укажите папку для сохранения:"));
        QCOMPARE(readAll(QDir(target.path()).filePath(QStringLiteral("акт.txt"))), QByteArray("first file"));
        // The 100000-byte file checks that larger content is written out whole.
        QCOMPARE(readAll(QDir(target.path()).filePath(QStringLiteral("b.bin"))), QByteArray(100000, 'z'));
        // Elsewhere in the grid the right button offers the page sizes.
        p->GridContextMenu(p->Grid->visualRect(p->Grid->model()->index(0, 2)).center());
        QVERIFY(p->ActionsPopupMenu->isVisible());
        p->ActionsPopupMenu->hide();
    }

    // A file that fails while it is read leaves no entry behind: the entry
    // and its files are one transaction.
    void failedFileLeavesNoEntry() {
        QTemporaryDir dir;
        const QString ok = dir.filePath(QStringLiteral("ok.txt"));
        writeFile(ok, "fine");
        const QString unreadable = QStringLiteral("/proc/self/mem"); // a file whose reading fails
        // The path must exist as a regular file, so the failure comes from reading it, not from
        // the skip that a missing path gets.
        QVERIFY(QFileInfo(unreadable).isFile());
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 MissionLog::post(mission, me, QStringLiteral("x"), {ok, unreadable}));
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from MISSION_ACTIONS")).toInt(), 0);
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from MISSION_ACTION_ATTACHMENT")).toInt(), 0);
    }

    // Text made only of spaces and line breaks counts as empty. The refusal is a warning box
    // titled "Ошибка", and no row is written.
    void emptyMessageRefused() {
        auto p = openPage();
        Msg::Recorder rec;
        p->RichEditor->Editor->setPlainText(QStringLiteral("  \n "));
        // The slot is called directly, whatever the button's enabled state, so that the check
        // inside the slot itself is tested.
        p->SaveActionBtnClick();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, QStringLiteral("Нельзя сохранить пустое сообщение."));
        QCOMPARE(rec.shown[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from MISSION_ACTIONS")).toInt(), 0);
    }

    // A message typed or pasted with active content is stored without it,
    // and one already stored that way is shown without a live link.
    void hostileMessage() {
        auto p = openPage();
        // The clipboard takes ownership of the QMimeData, so it is not deleted here.
        auto *m = new QMimeData;
        m->setHtml(QStringLiteral("<p>Смотрите <a href=\"http://evil.example\">сюда</a><img "
                                  "src=\"http://evil.example/x.png\"><script>alert(1)</script> <b "
                                  "onclick=\"alert(2)\">важно</b></p>"));
        QGuiApplication::clipboard()->setMimeData(m);
        p->RichEditor->Editor->paste();
        p->SaveActionBtn->click();
        const QString stored =
            Db::scalar(QStringLiteral("select MESSAGE_TEXT from MISSION_ACTIONS where MISSION_ID=?"),
                       {mission})
                .toString();
        // None of these substrings may survive in any letter case, while the visible words "сюда"
        // and "важно" must remain.
        for (const char *bad : {"href", "<img", "script", "alert", "onclick"})
            QVERIFY2(!stored.contains(QLatin1String(bad), Qt::CaseInsensitive), qPrintable(stored));
        QVERIFY2(stored.contains(QStringLiteral("сюда")) && stored.contains(QStringLiteral("важно")),
                 qPrintable(stored));

        // This row is inserted directly, not through the editor, so only the display path can
        // remove the anchor and the image.
        addEntry(mission, other,
                 QStringLiteral("<a href=\"U%1\">чужая ссылка</a><img src=\"file:///etc/passwd\">").arg(me));
        p->load();
        QCOMPARE(p->Grid->html(0, 2), QStringLiteral("чужая ссылка"));
    }

    // Picking 50 while on page 2 goes back to page 1, and all 25 rows then fit on a single page.
    // Exactly one size action stays checked.
    void pageSizeRemembered() {
        addEntries(25);
        {
            auto p = openPage();
            QCOMPARE(p->pageSize(), 10);
            p->goToPage(2);
            // The size actions are found by object name, so "ActionsCount50" must stay the name of
            // the 50 entry.
            auto *fifty = p->ActionsPopupMenu->findChild<QAction *>(QStringLiteral("ActionsCount50"));
            QVERIFY(fifty);
            fifty->trigger();
            QCOMPARE(p->pageSize(), 50);
            QCOMPARE(p->currentPage(), 1);
            QCOMPARE(p->Grid->rowCount(), 25);
            QCOMPARE(p->pageCount(), 1);
            int checked = 0;
            for (QAction *a : p->ActionsPopupMenu->actions())
                checked += a->isChecked();
            QCOMPARE(checked, 1);
            // The page is written out and then destroyed at the end of the block, before the ini
            // file is read back.
            p->writePageSize();
        }
        // A missing key reads as 0, so only a value that was actually written can compare equal to
        // 50.
        QCOMPARE(IniFile(QStringLiteral("settings.ini"))
                     .readInt(QStringLiteral("TMissionEditForm"), QStringLiteral("ActionsCount"), 0),
                 50);
        auto again = openPage();
        QCOMPARE(again->pageSize(), 50);
        QVERIFY(again->ActionsPopupMenu->findChild<QAction *>(QStringLiteral("ActionsCount50"))->isChecked());
        // A size that is not offered falls back to ten.
        IniFile(QStringLiteral("settings.ini"))
            .writeInt(QStringLiteral("TMissionEditForm"), QStringLiteral("ActionsCount"), 7);
        // 7 is not one of the offered sizes, so reading it back gives 10.
        again->readPageSize();
        QCOMPARE(again->pageSize(), 10);
    }

    // When posting is off, the editor panel is hidden with height 0. Turning posting back on
    // restores a maximum height of 210.
    void postingHidden() {
        auto p = openPage();
        p->setPostingEnabled(false);
        QCOMPARE(p->EditorPanel->height(), 0);
        QVERIFY(!p->EditorPanel->isVisible());
        p->setPostingEnabled(true);
        QCOMPARE(p->EditorPanel->maximumHeight(), 210);
    }

    // A stored file name with folders or ".." is written under its bare name only.
    void storedNameWithFolders() {
        // The stored name carries backslash folders and "..". Both opening and saving to a folder
        // must write only evil.txt: under Attachments when opening, and as the single file in the
        // target folder, counted as 1.
        const int entry = addEntry(mission, me, QStringLiteral("x"));
        Db::exec(QStringLiteral("update MISSION_ACTIONS set ATTACH_FLAG=1 where ID=?"), {entry});
        const int file = Db::insertReturningId(
            QStringLiteral("insert into MISSION_ACTION_ATTACHMENT (ACTION_ID, ATTACHMENT, FILENAME) "
                           "values (?, ?, ?) returning ID"),
            {entry, QByteArray("evil"), QStringLiteral("..\\..\\evil.txt")});
        Msg::Recorder rec;
        QVERIFY(MissionLog::openFile(file));
        QCOMPARE(readAll(QDir(env->dir()).filePath(QStringLiteral("Attachments/evil.txt"))),
                 QByteArray("evil"));
        QVERIFY(!QFile::exists(QDir(env->dir()).filePath(QStringLiteral("evil.txt"))));
        QTemporaryDir target;
        QCOMPARE(MissionLog::saveFilesToFolder(entry, target.path()), 1);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("evil.txt")});
    }

    // The mission's own files: kept, superseded, added, vanished; inside the caller's transaction.
    void missionFilesSave() {
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("новый.txt"));
        writeFile(fresh, "new one");
        // Each call stores one file of the mission with the content "old" and returns its row ID.
        const auto store = [&](const QString &name) {
            return Db::insertReturningId(
                QStringLiteral(
                    "insert into MISSION_ATTACHMENT (MISSION_ID, ATTACHMENT, FILENAME) values (?, ?, ?) "
                    "returning ID"),
                {mission, QByteArray("old"), name});
        };
        const int keep = store(QStringLiteral("keep.txt")), drop = store(QStringLiteral("drop.txt"));
        QCOMPARE(MissionFiles::load(mission).size(), 2);

        { // an error after the files leaves them as they were
            Transaction t;
            // t is destroyed without commit(), as when the caller fails after the files are saved.
            MissionFiles::saveMissionFiles(mission, {keep}, {fresh});
        }
        QCOMPARE(MissionFiles::load(mission).size(), 2);

        QList<MissionFiles::StoredFile> added;
        {
            Transaction t;
            // Only keep is listed as kept, so drop is marked ACTUAL=0 rather than deleted. fresh
            // is added, and the missing "gone" path is skipped, which leaves exactly one added
            // file.
            added = MissionFiles::saveMissionFiles(mission, {keep},
                                                   {fresh, dir.filePath(QStringLiteral("gone"))});
            t.commit();
        }
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0].name, QStringLiteral("новый.txt"));
        // load lists keep before the new row and leaves out drop, whose ACTUAL is now 0.
        const QList<MissionFiles::StoredFile> now = MissionFiles::load(mission);
        QCOMPARE(now.size(), 2);
        QCOMPARE(now[0].id, keep);
        QCOMPARE(now[1].id, added[0].id);
        QCOMPARE(
            Db::scalar(QStringLiteral("select ACTUAL from MISSION_ATTACHMENT where ID=?"), {drop}).toInt(),
            0);

        // Opened from the mission's table or a blank's by its identifier.
        const int blankFile = Db::insertReturningId(
            QStringLiteral(
                "insert into MISSION_BLANK_ATTACHMENT (ELEMENT_ID, ATTACHMENT, FILENAME) values (?, ?, ?) "
                "returning ID"),
            {1, QByteArray("blank"), QStringLiteral("бланк.txt")});
        Msg::Recorder rec;
        QVERIFY(MissionFiles::openFile(added[0].id));
        QCOMPARE(readAll(QDir(env->dir()).filePath(QStringLiteral("Attachments/новый.txt"))),
                 QByteArray("new one"));
        // A blank's file lives in its own table, so the Source::Blank argument selects where the
        // ID is looked up.
        QVERIFY(MissionFiles::openFile(blankFile, MissionFiles::Source::Blank));
        QCOMPARE(readAll(QDir(env->dir()).filePath(QStringLiteral("Attachments/бланк.txt"))),
                 QByteArray("blank"));
        // An unknown ID returns false and opens nothing, so only the two earlier openings are
        // recorded.
        QVERIFY(!MissionFiles::openFile(987654));
        QCOMPARE(rec.opened.size(), 2);

        FileDialogs::Recorder dialogs;
        const QString saved = dir.filePath(QStringLiteral("copy.txt"));
        // Only one answer is queued, so the second saveFileAs has nothing to answer it and returns
        // false.
        dialogs.saveAnswers << saved;
        QVERIFY(MissionFiles::saveFileAs(nullptr, keep));
        QCOMPARE(readAll(saved), QByteArray("old"));
        QVERIFY(!MissionFiles::saveFileAs(nullptr, keep)); // cancelled

        // The list widget turns saved new rows into stored ones.
        FileList list;
        // markSaved turns the new row into a stored one with the given ID and name, leaving stored
        // IDs in list order and no new paths.
        list.addStored(keep, QStringLiteral("keep.txt"));
        list.addNew(fresh);
        list.markSaved({{added[0].id, added[0].name}});
        QCOMPARE(list.storedIds(), (QList<int>{keep, added[0].id}));
        QVERIFY(list.newPaths().isEmpty());
    }
};

// The class is declared in this .cpp with Q_OBJECT, so its moc output is included at the end of
// the file.
ORVELIN_TEST_MAIN(TstMissionLog)
#include "tst_missionlog.moc"
