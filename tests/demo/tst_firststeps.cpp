// The "Первые шаги" page walked through the windows on the demo database as
// shipped: every step it tells a newcomer to take works there.
#include "tests/support/TestSupport.h"

#include "cards/TDocNumberForm.h"
#include "core/DemoDates.h"
#include "core/FirstStart.h"
#include "core/HtmlGrid.h"
#include "core/Help.h"
#include "core/RichEditor.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "documents/DocumentsModule.h"
#include "documents/TDocumentEdit.h"
#include "documents/TDocumentForm.h"
#include "documents/TTotalTableForm.h"
#include "missions/MissionListData.h"
#include "missions/MissionsModule.h"
#include "missions/TMissionEditForm.h"
#include "processes/ProcessesModule.h"
#include "reports/ReportsModule.h"
#include "reports/TMissionReportForm.h"
#include "reports/TReportTableForm.h"

#include <QCalendarWidget>
#include <QFile>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

using namespace TestSupport;

namespace {
// Document the walk follows; the test checks that the help page names it, then looks it up by
// name, taking the highest ID if several rows share it.
const QString kDocument = QStringLiteral("О закупке мебели для переговорной");

// Runs pending events, then delivers deferred deletions, so objects scheduled with deleteLater are
// gone before the next lookup or step and childOf cannot find a window that is still closing.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns the first child window that casts to T, in childWindows order, or null if none does;
// with two windows of the same type open, the earlier one wins.
template <class T> T *childOf(TGenMDIForm *w) {
    for (TChildForm *c : w->childWindows())
        if (auto *f = qobject_cast<T *>(c))
            return f;
    return nullptr;
}

// One user's main window with every subsystem, as the program sets it up.
struct Desk {
    // Owned main window; ~Desk resets it before settling.
    std::unique_ptr<TGenMDIForm> w;
    // Collects the messages shown while this desk lives; the steps require it to stay empty, and
    // answerNext primes the reply to the next question.
    Msg::Recorder rec;
    // The login happens before the main window is created, so the window is built for that user;
    // the four modules are installed after it exists so their side buttons and windows can be
    // reached.
    explicit Desk(const QString &login) {
        loginAs(userIdByLogin(login));
        w = mainWindow();
        Documents::install(w.get());
        Missions::install(w.get());
        Processes::install(w.get());
        Reports::install(w.get());
    }
    // Destroying the window before settle makes its deferred deletions run inside this desk's
    // scope, before the next Desk logs in another user.
    ~Desk() {
        w.reset();
        settle();
    }
    // Opens the document from "Документы мне" and the stage's link.
    TDocumentEdit *openFromInbox(int category, int doc) {
        // The side button brings up the documents list; settle lets it become a child window
        // before childOf looks for it.
        w->sideButton(QStringLiteral("DocumentBtn"))->click();
        settle();
        TDocumentForm *list = childOf<TDocumentForm>(w.get());
        if (!list)
            return nullptr;
        // Rows with no item in IdColumn are skipped; the first row whose ID text parses to doc is
        // chosen.
        list->showCategory(category);
        for (int r = 0; r < list->Grid->rowCount(); ++r)
            if (list->Grid->item(r, TDocumentForm::IdColumn) &&
                list->Grid->item(r, TDocumentForm::IdColumn)->text().toInt() == doc) {
                list->Grid->selectRow(r);
                // After opening, the result is the first TDocumentEdit among the child windows.
                list->OpenBtnClick();
                settle();
                return childOf<TDocumentEdit>(w.get());
            }
        // Null when the list or the row is missing; every caller checks the pointer with QVERIFY.
        return nullptr;
    }
};

// Highest ID among documents named kDocument; walk requires it to be positive.
int documentId() {
    return Db::scalar(QStringLiteral("select max(ID) from DOCUMENT where NAME=?"), {kDocument}).toInt();
}
// Read fresh from the database on each call, so a check sees what the preceding click stored.
int status(int doc) {
    return Db::scalar(QStringLiteral("select STATUS from DOCUMENT where ID=?"), {doc}).toInt();
}
} // namespace

class TstFirstSteps : public QObject {
    Q_OBJECT
private slots:
    // The blocks must run in this order, because each one needs the status the previous step left;
    // each block uses its own Desk, so one user's window and login end before the next begins.
    void walk() {
        Env env(Env::Data::Demo);
        // The demo dates are moved to today before anything is read, so the later
        // three-months-back report range still covers the demo data.
        DemoDates::shiftTo(QDate::currentDate());
        QFile page(sourceDir() + QStringLiteral("/help/Help-html/first-steps.htm"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        // Fails early if the page and the demo data no longer name the same document.
        QVERIFY(QString::fromUtf8(page.readAll()).contains(kDocument));
        const int doc = documentId();
        QVERIFY(doc > 0);

        // demo: the summary table, the document, a comment, the agreement.
        {
            Desk d(QStringLiteral("demo"));
            d.w->sideButton(QStringLiteral("AllNewElementsBtn"))->click();
            settle();
            QVERIFY(childOf<TTotalTableForm>(d.w.get()));
            // Opens the document from category 2 of the list; a null result means it was not
            // listed there.
            TDocumentEdit *e = d.openFromInbox(2, doc);
            QVERIFY(e);
            e->RichEditor->editor()->setPlainText(QStringLiteral("Цены проверила"));
            e->SaveActionBtn->click();
            settle();
            // Exactly one action row may carry the comment, so a missing save or a double save
            // both fail.
            QCOMPARE(Db::scalar(QStringLiteral("select count(*) from DOCUMENT_ACTIONS where DOCUMENT_ID=? and "
                                               "MESSAGE_TEXT containing ?"),
                                {doc, QStringLiteral("Цены проверила")})
                         .toInt(),
                     1);
            QVERIFY(!e->AgreeBtn->isHidden());
            e->AgreeBtn->click();
            settle();
            // value(0) yields an empty item when nothing was shown, so the failure text can be
            // built either way; on failure it prints the first message.
            QVERIFY2(d.rec.shown.isEmpty(), qPrintable(d.rec.shown.value(0).text));
            // The stored status after agreeing must be 3.
            QCOMPARE(status(doc), 3);
        }
        // admin: signs and registers it; the number appears.
        {
            Desk d(QStringLiteral("admin"));
            TDocumentEdit *e = d.openFromInbox(3, doc);
            QVERIFY(e && !e->SignatureBtn->isHidden());
            e->SignatureBtn->click();
            settle();
            QCOMPARE(status(doc), 4);
            // Signing changes the status to 4, so the document is reopened from category 4 to
            // reach the register button.
            e = d.openFromInbox(4, doc);
            QVERIFY(e && !e->RegisterBtn->isHidden());
            e->RegisterBtn->click();
            settle();
            // The number form is optional here; if it opens, its proposed number is accepted with
            // OK.
            if (auto *n = childOf<TDocNumberForm>(d.w.get())) {
                n->OKBtn->click();
                settle();
            }
            QVERIFY2(d.rec.shown.isEmpty(), qPrintable(d.rec.shown.value(0).text));
            QVERIFY(Db::scalar(QStringLiteral("select PREFIX_NUMBER from DOCUMENT where ID=?"), {doc})
                        .toString()
                        .startsWith(QStringLiteral("СЗ-ОИТ-")));
        }
        // admin gives demo a mission; demo accepts and finishes it.
        const QString title = QStringLiteral("Проверить новые шаблоны писем");
        {
            Desk d(QStringLiteral("admin"));
            d.w->sideButton(QStringLiteral("NewMissionBtn"))->click();
            settle();
            auto *m = childOf<TMissionEditForm>(d.w.get());
            QVERIFY(m);
            m->MissionTitle->setText(title);
            // Name and user ID are set through the main window's reply slots 6 and 7 for this
            // form's window number instead of through a picker window; activated() follows, as in
            // the report block.
            d.w->setReply(m->windowNumber(), 6, QStringLiteral("Демидова Алина Романовна"));
            d.w->setReply(m->windowNumber(), 7, QString::number(userIdByLogin(QStringLiteral("demo"))));
            m->activated();
            m->OKBtn->click();
            settle();
            QVERIFY2(d.rec.shown.isEmpty(), qPrintable(d.rec.shown.value(0).text));
        }
        const int mission =
            Db::scalar(QStringLiteral("select max(ID) from MISSION where TITLE=?"), {title}).toInt();
        QVERIFY(mission > 0);
        {
            Desk d(QStringLiteral("demo"));
            bool listed = false;
            // The new mission must appear among demo's category 1 items before it is opened.
            for (const MissionList::Item &it : MissionList::categoryItems(1, userIdByLogin(QStringLiteral("demo"))))
                listed = listed || it.id == mission;
            QVERIFY(listed);
            auto *m = TMissionEditForm::openExisting(d.w.get(), mission, 0);
            QVERIFY(m && !m->AcceptBtn->isHidden());
            // Each answer is queued just before the click whose confirmation question it answers.
            d.rec.answerNext(QMessageBox::Yes);
            m->AcceptBtn->click();
            settle();
            QVERIFY(!m->FinishBtn->isHidden());
            d.rec.answerNext(QMessageBox::Yes);
            m->FinishBtn->click();
            settle();
            // After accepting and finishing, the stored mission status must be 5.
            QCOMPARE(Db::scalar(QStringLiteral("select STATUS from MISSION where ID=?"), {mission}).toInt(), 5);
        }
        // A report for the chancellery over three months, and its export.
        {
            Desk d(QStringLiteral("admin"));
            auto *f = TMissionReportForm::open(d.w.get());
            QVERIFY(f);
            // Three months back from today, which covers the demo data only because its dates were
            // shifted at the start.
            f->BeginDate->setSelectedDate(QDate::currentDate().addMonths(-3));
            f->EndDate->setSelectedDate(QDate::currentDate());
            const QString department = QStringLiteral("Канцелярия");
            // Department name and ID go into reply slots 51 and 52; the ID is looked up among
            // visible departments by name.
            d.w->setReply(f->windowNumber(), 51, department);
            d.w->setReply(f->windowNumber(), 52,
                          Db::scalar(QStringLiteral("select ID from DEPARTMENT where NAME=? and VISIBLE=1"),
                                     {department})
                              .toString());
            f->activated();
            f->ReportType->setCurrentIndex(1);
            TReportTableForm *t = f->ReportBtnClick();
            QVERIFY(t && t->reportRowCount() > 0);
            bool figures = false;
            // Column 0 is skipped; at least one other cell must parse to a positive integer, and
            // text that does not parse counts as 0.
            for (const QStringList &row : t->rowTexts())
                for (int c = 1; c < row.size(); ++c)
                    figures = figures || row.at(c).toInt() > 0;
            QVERIFY(figures);
            // Export must return a non-empty result.
            QVERIFY(!t->ExportBtnClick().isEmpty());
        }
    }

    // The page is offered once after the first login to a demo database.
    void offeredOnce() {
        Env env(Env::Data::Demo);
        QVERIFY(!FirstStart::offerFirstSteps()); // a database of another name
        const QString demo = env.dir() + QStringLiteral("/orvelin-demo.fdb");
        // The copy gets a file name for which the offer applies; writeConfig then points the
        // program at it.
        QVERIFY(QFile::copy(env.dbPath(), demo));
        env.writeConfig(QString(), demo);
        Msg::Recorder rec;
        rec.answerNext(QMessageBox::Yes);
        QVERIFY(FirstStart::offerFirstSteps());
        // The Yes answer makes exactly one URL open: the local help page for first steps.
        QCOMPARE(rec.opened, QList<QUrl>{QUrl::fromLocalFile(Help::firstStepsPage())});
        // A second call offers nothing; the count of shown messages stays at the single question
        // from the first call.
        QVERIFY(!FirstStart::offerFirstSteps());
        QCOMPARE(rec.shown.size(), 1);
    }
};

ORVELIN_TEST_MAIN(TstFirstSteps)
#include "tst_firststeps.moc"
