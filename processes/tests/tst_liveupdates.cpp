// Two clients: what one commits reaches the other's open windows through
// the database's events, without any action of the other user.
#include "StageFixtures.h"

#include "tests/support/PrivateServer.h"

#include "core/ChangedBar.h"
#include "core/HtmlGrid.h"
#include "core/DbEvents.h"
#include "core/Ini.h"
#include "core/LiveUpdates.h"
#include "core/Notifier.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/TGenMDIForm.h"
#include "documents/DocumentsModule.h"
#include "documents/TDocumentEdit.h"
#include "documents/TDocumentForm.h"
#include "missions/TMissionEditForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

namespace {
constexpr int kAgreeToMe = 2;
constexpr int kWait = 15000; // ms a delivery may take on a busy machine

DbConfig embeddedConfig(const QString &path) {
    DbConfig c;
    c.database = path;
    c.user = QStringLiteral("SYSDBA");
    return c;
}
} // namespace

class TstLiveUpdates : public QObject, public StageFixtures {
    Q_OBJECT

    std::unique_ptr<PrivateServer> server;
    std::unique_ptr<Env> env;
    std::unique_ptr<DbConnection> a; // client A; this program is client B
    std::unique_ptr<TGenMDIForm> w;  // B's main window
    int run = 0;

    LiveUpdates *live() const { return w->liveUpdates(); }

    // B's refreshes have settled: nothing pending for a while.
    void settle() {
        int seen = -1;
        while (seen != live()->refreshCount()) {
            seen = live()->refreshCount();
            QTest::qWait(600);
        }
    }

    void startB() {
        loginAs(users['B']);
        w = mainWindow();
        Documents::install(w.get());
        w->startLiveUpdates();
        QTRY_VERIFY_WITH_TIMEOUT(live()->isListening(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(live()->refreshCount() >= 1, kWait);
        settle();
    }

    TDocumentForm *agreementList() {
        auto *list = TDocumentForm::showFor(w.get(), TDocumentForm::Entry::ByDocuments);
        list->showCategory(kAgreeToMe);
        return list;
    }

private slots:
    // One B for the whole run: a server binds its fixed event port anew for
    // every registration and cannot for a minute after an event connection
    // it closed, so clients that come and go would wait for it.
    void initTestCase() {
        server = std::make_unique<PrivateServer>();
        if (!server->isRunning())
            return;
        env = std::make_unique<Env>(Env::Data::Empty, false);
        server->writeConfig();
        QVERIFY2(env->open(), qPrintable(TDM::instance()->lastError()));
        addPeople();
        a = std::make_unique<DbConnection>();
        a->open(server->config());
        startB();
    }

    void init() {
        if (QByteArray(QTest::currentTestFunction()) == "twoEmbeddedCopiesSeeEachOther")
            return;
        if (!server->isRunning())
            QSKIP(qPrintable(QStringLiteral("no private server: ") + server->error()));
        QVERIFY(w);
        settle();
    }

    void cleanupTestCase() {
        w.reset();
        a.reset();
        env.reset();
    }

    // A sends a document to B for agreement: B's counter and open list show
    // it, and one notification announces it (none with the setting off).
    void sentDocumentReachesTheOtherClient_data() {
        QTest::addColumn<bool>("notifications");
        QTest::newRow("notifications on") << true;
        QTest::newRow("notifications off") << false;
    }
    void sentDocumentReachesTheOtherClient() {
        QFETCH(bool, notifications);
        UserSettings s = UserSettings::load();
        s.notifications = notifications;
        s.save();
        TDocumentForm *list = agreementList();
        const int counted = list->counter(kAgreeToMe);
        const int rows = list->isPlaceholderShown() ? 0 : list->Grid->rowCount();
        const int fresh = live()->newElementCount();
        Notifier::Recorder rec;

        {
            Db::Use use(*a);
            start(3, QStringLiteral("1.1:B"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(list->counter(kAgreeToMe), counted + 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(list->Grid->rowCount(), rows + 1, kWait);
        QVERIFY(!list->isPlaceholderShown());
        settle();
        if (notifications) {
            QCOMPARE(rec.shown.size(), 1);
            QCOMPARE(rec.shown.first().title, QStringLiteral("На согласование: Письмо"));
        } else {
            QVERIFY(rec.shown.isEmpty());
        }
        QCOMPARE(live()->newElementCount(), fresh + 1);

        // A wake-up reads the counters, the open list and the new elements,
        // never everything.
        Db::resetStatementCount();
        const int before = live()->refreshCount();
        live()->wake({LiveUpdates::userEvent(users['B'])});
        QTRY_VERIFY(live()->refreshCount() > before);
        QCOMPARE(Db::statementCount(), 4);
    }

    // What A does to others' documents and what is rolled back wake nobody
    // else; the same change committed does.
    void unrelatedAndRolledBackChangesWakeNobody() {
        const int before = live()->refreshCount();
        {
            Db::Use use(*a);
            const Fixture f = start(3, QStringLiteral("1.1:C"));
            Db::exec("update DOCUMENT set NAME='Другое' where ID=?", {f.doc});
            Transaction t;
            Db::exec("insert into DOCUMENT_UNREAD (DOCUMENT_ID, USER_ID, STATE, UNREAD) values (?, ?, 2, 0)",
                     {f.doc, users['B']});
            // left without commit: rolled back
        }
        QTest::qWait(1500);
        QCOMPARE(live()->refreshCount(), before);
        {
            Db::Use use(*a);
            Transaction t;
            Db::exec("insert into DOCUMENT_UNREAD (DOCUMENT_ID, USER_ID, STATE, UNREAD) values (?, ?, 2, 0)",
                     {addDocument(), users['B']});
            t.commit();
        }
        QTRY_VERIFY_WITH_TIMEOUT(live()->refreshCount() > before, kWait);
    }

    // The server restarts: once the data layer has attached anew, events
    // come again.
    void eventsComeAgainAfterAServerRestart() {
        TDocumentForm *list = agreementList();
        const int counted = list->counter(kAgreeToMe);
        a.reset();
        server->stop();
        QVERIFY2(server->start(), qPrintable(server->error()));
        // B's next statement finds the connection lost and attaches anew.
        try {
            Db::scalar(QStringLiteral("select 1 from RDB$DATABASE"));
        } catch (const DbError &) {
        }
        QTRY_VERIFY_WITH_TIMEOUT(live()->isListening(), 2 * kWait);
        settle();
        a = std::make_unique<DbConnection>();
        a->open(server->config());
        {
            Db::Use use(*a);
            start(3, QStringLiteral("1.1:B"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(list->counter(kAgreeToMe), counted + 1, kWait);
    }

    // A changes the document B has open: the yellow line, no reload by
    // itself; choosing it reloads. B's own message shows no line.
    void openEditorOffersToReload() {
        Fixture f;
        {
            Db::Use use(*a);
            f = start(3, QStringLiteral("1.1:B"));
        }
        settle();
        TDocumentEdit *ed = TDocumentEdit::open(w.get(), f.doc, false);
        QVERIFY(ed);
        const auto closeEditor = qScopeGuard([ed] { ed->closeWindow(); });
        const QString shown = ed->StatusPanel1->text();
        QVERIFY(shown.contains(QStringLiteral("Письмо")));
        {
            Db::Use use(*a);
            Db::exec("update DOCUMENT set NAME=? where ID=?", {QStringLiteral("Новое имя"), f.doc});
        }
        QTRY_VERIFY_WITH_TIMEOUT(ed->ChangedLine->isVisibleTo(ed), kWait);
        QCOMPARE(ed->ChangedLine->TextLabel->text(), QStringLiteral("Документ изменен другим пользователем. Обновить?"));
        QCOMPARE(ed->StatusPanel1->text(), shown);

        ed->ChangedLine->RefreshBtn->click();
        QVERIFY(ed->StatusPanel1->text().contains(QStringLiteral("Новое имя")));
        QVERIFY(!ed->ChangedLine->isVisibleTo(ed));

        Db::exec("insert into DOCUMENT_ACTIONS (DOCUMENT_ID, USER_ID, MESSAGE_TEXT) values (?, ?, 'своё')",
                 {f.doc, users['B']});
        const int before = live()->refreshCount();
        QTRY_VERIFY_WITH_TIMEOUT(live()->refreshCount() > before, kWait);
        settle();
        QVERIFY(!ed->ChangedLine->isVisibleTo(ed));
    }

    // The same for a mission B works on: the mission's own line, the title
    // B sees stays until B asks for the new one.
    void openMissionOffersToReload() {
        int id = 0;
        {
            Db::Use use(*a);
            id = Db::insertReturningId(
                QStringLiteral("insert into MISSION (TITLE, DESCRIPTION, WORKER_ID, CREATOR_ID, STATUS) "
                               "values (?, ?, ?, ?, 1) returning ID"),
                {QStringLiteral("Отчёт за квартал"), QStringLiteral("Собрать цифры"), users['B'], users['A']});
        }
        settle();
        TMissionEditForm *ed = TMissionEditForm::openExisting(w.get(), id, 0);
        QVERIFY(ed);
        const auto closeEditor = qScopeGuard([ed] { ed->closeWindow(); });
        QCOMPARE(ed->MissionTitle->text(), QStringLiteral("Отчёт за квартал"));
        {
            Db::Use use(*a);
            Db::exec("update MISSION set TITLE=? where ID=?", {QStringLiteral("Отчёт за год"), id});
        }
        QTRY_VERIFY_WITH_TIMEOUT(ed->ChangedLine->isVisibleTo(ed), kWait);
        QCOMPARE(ed->ChangedLine->TextLabel->text(),
                 QStringLiteral("Поручение изменено другим пользователем. Обновить?"));
        QCOMPARE(ed->MissionTitle->text(), QStringLiteral("Отчёт за квартал"));

        ed->ChangedLine->RefreshBtn->click();
        QCOMPARE(ed->MissionTitle->text(), QStringLiteral("Отчёт за год"));
        QVERIFY(!ed->ChangedLine->isVisibleTo(ed));
    }

    // Two copies of the program on one embedded file (two processes): the
    // other copy's commit wakes this one's listener.
    void twoEmbeddedCopiesSeeEachOther() {
        Env local;
        const int user = addUser(QStringLiteral("Получатель"), QStringLiteral("recv"), QStringLiteral("x"),
                                 rootDepartment(), addStatus(QStringLiteral("Сотрудник")));
        const QString name = LiveUpdates::userEvent(user);
        DbEvents events;
        QSignalSpy spy(&events, &DbEvents::delivered);
        events.start(embeddedConfig(local.dbPath()), {name});
        QTRY_VERIFY_WITH_TIMEOUT(events.isListening(), kWait);
        QTest::qWait(300);
        spy.clear();

        QProcess peer;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("ORVELIN_EVENTS_PEER"), local.dbPath());
        pe.insert(QStringLiteral("ORVELIN_EVENTS_USER"), QString::number(user));
        peer.setProcessEnvironment(pe);
        peer.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(peer.waitForFinished(60000));
        QVERIFY2(peer.exitCode() == 0, peer.readAllStandardError().constData());
        QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), kWait);
        QCOMPARE(spy.first().first().toStringList(), QStringList{name});
    }
};

// The other copy: opens the file and marks something for the user.
static int runPeer(const QString &path, int user) {
    TDM::prepareEmbeddedEngine();
    try {
        DbConnection c;
        c.open(embeddedConfig(path));
        Db::Use u(c);
        Db::exec(QStringLiteral("insert into DOCUMENT_UNREAD (DOCUMENT_ID, USER_ID, STATE, UNREAD) values (0, ?, 1, 0)"),
                 {user});
    } catch (const DbError &e) {
        fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsSet("ORVELIN_EVENTS_PEER")) {
        QCoreApplication app(argc, argv);
        return runPeer(qEnvironmentVariable("ORVELIN_EVENTS_PEER"), qEnvironmentVariableIntValue("ORVELIN_EVENTS_USER"));
    }
    OrvelinApplication app(argc, argv);
    TDM dm;
    TstLiveUpdates tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_liveupdates.moc"
