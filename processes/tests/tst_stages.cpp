/*
 * Tests the document stage actions directly against their database rows, through the document
 * editor's buttons, with two server connections at once, and by counting network work per action.
 * StageFixtures builds a process element of a given type with a route written as
 * "step.section:letters" or a member list of letters, plus the element that follows it, and gives
 * actors, votes and statuses. Each test compares outcomes, the per-participant vote strings,
 * element statuses and the document status with the action log and remark rows. TstStages gets a
 * fresh Env for every test and data row, TstStagesTwoClients needs a private server, and
 * TstStageRoundTrips goes through a delay proxy.
 */
#include "StageFixtures.h"

#include <functional>
#include <future>
#include <thread>

#include "cards/Numbering.h"
#include "core/Db.h"
#include "core/TChildForm.h"
#include "core/TGenMDIForm.h"
#include "documents/DocumentsModule.h"
#include "documents/TDocumentEdit.h"
#include "processes/Advance.h"
#include "processes/ProcessesModule.h"
#include "processes/StageActions.h"
#include "processes/StageDialogs.h"
#include "processes/TemplateData.h"
#include "tests/support/ProbeForm.h"
#include "tests/support/ProxiedClient.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace TestSupport;
using StageActions::Objection;

using StageActions::Outcome;
// Lets Outcome be a QTest data column type, as used by secondVoterSeesTheFirst_data.
Q_DECLARE_METATYPE(StageActions::Outcome)

class TstStages : public QObject, private StageFixtures {
    Q_OBJECT
    std::unique_ptr<Env> env;

private slots:
    // QtTest calls init before every data row, so each row starts from its own empty data with the
    // fixture people and the author logged in.
    void init() {
        env = std::make_unique<Env>();
        addPeople();
        loginAs(author);
    }
    void cleanup() { env.reset(); }

    // Two steps, two sections in step 1 with two alternatives in the first
    // cell: what each action gives, the votes left and when the element ends.
    void agreementRoutes_data() {
        // Each action is a participant letter and a sign: '+' agrees, '~' agrees with remarks, '-'
        // sends back. Each outcome is one letter per action, and the checks below treat 'D' as an
        // action that was carried out.
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("outcomes");
        QTest::addColumn<QString>("votes"); // A B C D
        QTest::addColumn<bool>("completed");
        QTest::newRow("both sections then step 2") << "A+ C+ D+"
                                                   << "DDD"
                                                   << "1 -1 1 1" << true;
        QTest::newRow("other section and alternative first") << "C+ B+ D+"
                                                             << "DDD"
                                                             << "-1 1 1 1" << true;
        // A and B are alternatives of cell 1.1, so once A has voted, B's vote is refused and B is
        // marked -1.
        QTest::newRow("second alternative too late") << "A+ B+ C+ D+"
                                                     << "DHDD"
                                                     << "1 -1 1 1" << true;
        // Section 1.2 (C) never voted, so step 2 does not start and D is refused.
        QTest::newRow("one section left: step 2 not reached") << "A+ D+"
                                                              << "DH"
                                                              << "1 -1 0 -" << false;
        QTest::newRow("step 1 done: step 2 waits") << "A+ C+"
                                                   << "DD"
                                                   << "1 -1 1 0" << false;
        QTest::newRow("remarks count as agreement") << "A~ C~ D+"
                                                    << "DDD"
                                                    << "3 -1 3 1" << true;
        QTest::newRow("remarks last") << "B+ C+ D~"
                                      << "DDD"
                                      << "-1 1 1 3" << true;
        QTest::newRow("sent back freezes the element") << "A- C+ D+"
                                                       << "DHH"
                                                       << "2 -1 0 -" << false;
        // E and F are not participants of the live route, so neither can vote.
        QTest::newRow("outsider and retired row") << "F+ E+"
                                                  << "HH"
                                                  << "0 0 0 -" << false;
        QTest::newRow("twice by one user") << "C+ C+"
                                           << "DH"
                                           << "0 0 1 -" << false;
    }
    void agreementRoutes() {
        QFETCH(QString, actions);
        QFETCH(QString, outcomes);
        QFETCH(QString, votes);
        QFETCH(bool, completed);
        // Type 3 is agreement, with 4 as the type of the following element, which is why the next
        // element's status is read from SIGNATURE.
        const Fixture f = start(3, "1.1:AB 1.2:C 2.1:D", 4);

        QString got;
        int remarks = 0;
        // Any carried-out action other than a plain '+' leaves one remark row: a remark for '~'
        // and the objection text for '-'.
        for (const QString &act : actions.split(' ')) {
            got += letter(routeAction(f, act[0], act[1]));
            if (got.back() == 'D' && act[1] != '+')
                ++remarks;
        }

        QCOMPARE(got, outcomes);
        QCOMPARE(this->votes("DOCUMENT_AGREE_ROUTE", "AGREE_ID", f.row), votes);
        // The element status is 1 while it runs and 0 once it ends. The document status is the
        // running element's type minus one, for example 2 during agreement (type 3) and 3 once
        // signing (type 4) has started.
        QCOMPARE(status("AGREE", f.row), completed ? 0 : 1);
        QCOMPARE(status("SIGNATURE", f.next), completed ? 1 : 0);
        QCOMPARE(docStatus(f.doc), completed ? 3 : 2);
        // Only the actions that were done leave a trace.
        QCOMPARE(count("DOCUMENT_ACTIONS", f.doc), int(got.count('D')));
        QCOMPARE(count("DOCUMENT_REMARKS", f.doc), remarks);
    }

    // "В работу" keeps the resolution and moves the route on; the last cell
    // hands over to the next element.
    void considerationToWork() {
        // Consideration (type 2) with B as the alternative in cell 1.1 and C in step 2; agreement
        // (type 3) follows.
        const Fixture f = start(2, "1.1:AB 2.1:C", 3);
        QCOMPARE(StageActions::considerToWork(actor(f, 'B'), "Исполнить <срочно>\nв срок").outcome,
                 Outcome::Done);
        QCOMPARE(votes("DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID", f.row), QStringLiteral("-1 1 0"));
        // The remark is stored as HTML under stage 1: "<" and ">" are escaped and the line break
        // becomes <br>.
        QCOMPARE(texts("DOCUMENT_REMARKS", f.doc), QStringList({"1|Исполнить &lt;срочно&gt;<br>в срок"}));
        QCOMPARE(texts("DOCUMENT_ACTIONS", f.doc),
                 QStringList({"1|<font color=\"#808080\">Документ запущен в работу.</font>"}));

        // C holds the only remaining cell, so C's vote ends consideration, starts the next
        // agreement with one waiting row, and sets the document status to 2.
        const auto r = StageActions::considerToWork(actor(f, 'C'), "Принять");
        QVERIFY(r.completed);
        QCOMPARE(status("CONSIDER", f.row), 0);
        QCOMPARE(status("AGREE", f.next), 1);
        QCOMPARE(docStatus(f.doc), 2);
        QCOMPARE(votes("DOCUMENT_AGREE_ROUTE", "AGREE_ID", f.next), QStringLiteral("0"));
    }

    // "В архив" closes the step for everyone and archives the document
    // without moving the process on.
    void considerationToArchive() {
        const Fixture f = start(2, "1.1:AB 1.2:C 2.1:D", 3);
        QCOMPARE(StageActions::considerToArchive(actor(f, 'A')).outcome, Outcome::Done);
        // A is marked 2, the alternative B and the other section C are marked -1, and the step-2
        // participant D shows "-".
        QCOMPARE(votes("DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID", f.row), QStringLiteral("2 -1 -1 -"));
        QCOMPARE(status("CONSIDER", f.row), 0);
        QCOMPARE(docStatus(f.doc), 7);
        QCOMPARE(status("AGREE", f.next), 0);
        // The document is archived (status 7), but the process is not finished and the next
        // element stays unstarted.
        QVERIFY(!processEnded(f.process));
        QCOMPARE(
            texts("DOCUMENT_ACTIONS", f.doc),
            QStringList({"1|<font color=\"#808080\">Документ после рассмотрения отправлен в архив.</font>"}));
        QCOMPARE(count("DOCUMENT_REMARKS", f.doc), 0);
        // The element has ended, so C's late action is refused.
        QCOMPARE(StageActions::considerToWork(actor(f, 'C'), "Поздно").outcome, Outcome::Handled);
    }

    // Three signers (and a familiarisation) act independently; the last of
    // them ends the element.
    void members_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("outcomes");
        QTest::addColumn<QString>("votes");
        QTest::addColumn<bool>("completed");
        // Votes are one entry per member, in the order A B C; "-" marks a member who has not
        // voted.
        QTest::newRow("three sign") << 4 << "A+ B+ C+"
                                    << "DDD"
                                    << "1 1 1" << true;
        QTest::newRow("two of three") << 4 << "C+ A+"
                                      << "DD"
                                      << "1 - 1" << false;
        QTest::newRow("remarks count as signed") << 4 << "A~ B+ C~"
                                                 << "DDD"
                                                 << "3 1 3" << true;
        QTest::newRow("once each") << 4 << "A+ A+ B+ C+"
                                   << "DHDD"
                                   << "1 1 1" << true;
        QTest::newRow("sent back freezes") << 4 << "A- B+ C+"
                                           << "DHH"
                                           << "2 - -" << false;
        QTest::newRow("not a member") << 4 << "D+"
                                      << "H"
                                      << "- - -" << false;
        // Type 6, familiarisation, uses the same member rules as signing.
        QTest::newRow("familiarisation") << 6 << "B+ A+ C+"
                                         << "DDD"
                                         << "1 1 1" << true;
    }
    void members() {
        QFETCH(int, type);
        QFETCH(QString, actions);
        QFETCH(QString, outcomes);
        QFETCH(QString, votes);
        QFETCH(bool, completed);
        // Signing is followed by familiarisation (6) and familiarisation by signing (4), so f.next
        // is always read from the other stage table.
        const Fixture f = start(type, "ABC", type == 4 ? 6 : 4);

        QString got;
        for (const QString &act : actions.split(' '))
            got += letter(memberAction(f, act[0], act[1]));

        QCOMPARE(got, outcomes);
        const char *members = type == 4 ? "DOCUMENT_SIGNATURE_MEMBERS" : "DOCUMENT_EXAMINATION_MEMBERS";
        QCOMPARE(this->votes(members, type == 4 ? "SIGNATURE_ID" : "EXAMINATION_ID", f.row), votes);
        QCOMPARE(status(stageTable(type), f.row), completed ? 0 : 1);
        QCOMPARE(status(stageTable(type == 4 ? 6 : 4), f.next), completed ? 1 : 0);
        // Worked example: on completion signing (4) hands over to type 6, giving status 5, and
        // familiarisation (6) hands over to type 4, giving status 3. A running element keeps type
        // minus one.
        QCOMPARE(docStatus(f.doc), completed ? (type == 4 ? 5 : 3) : type - 1);
        QCOMPARE(count("DOCUMENT_ACTIONS", f.doc), int(got.count('D')));
    }

    // Sent back: the document goes to its author in a new version with the
    // remark, and stays in its stage.
    void sentBack_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("agreement") << 3;
        QTest::newRow("signing") << 4;
    }
    void sentBack() {
        QFETCH(int, type);
        // Agreement gets a route with two sections; signing gets two members. Both are followed by
        // familiarisation (6).
        const Fixture f = start(type, type == 3 ? "1.1:A 1.2:B" : "AB", 6);
        const auto a = actor(f, 'A');
        const QString text = "Нет подписи & печати";
        const auto r = type == 3 ? StageActions::objectToAgreement(a, Objection::ToImprove, text)
                                 : StageActions::objectToSigning(a, Objection::ToImprove, text);
        QCOMPARE(r.outcome, Outcome::Done);
        QVERIFY(!r.completed);

        const Rows dRows = Db::select(
            "select STATUS, RETURN_TO_IMPROVE, DOCUMENT_VERSION from DOCUMENT where ID=?", {f.doc});
        const Row d = dRows.first();
        // The document stays at its stage status but is marked for improvement and raised to
        // version 2, while the element keeps running (status 1), frozen.
        QCOMPARE(d.toInt("STATUS"), type - 1);
        QCOMPARE(d.toInt("RETURN_TO_IMPROVE"), 1);
        QCOMPARE(d.toInt("DOCUMENT_VERSION"), 2);
        QCOMPARE(status(stageTable(type), f.row), 1);
        const QString stage = QString::number(type - 1);
        // The remark keeps the stage number, type minus one, and is stored with "&" escaped.
        QCOMPARE(texts("DOCUMENT_REMARKS", f.doc), QStringList({stage + "|Нет подписи &amp; печати"}));
        QCOMPARE(texts("DOCUMENT_ACTIONS", f.doc),
                 QStringList({stage +
                              "|<font color=\"#808080\">Документ отправлен на доработку.<br>После доработки "
                              "процесс прохождения документа начнется сначала.<br><br></font>Нет "
                              "подписи &amp; печати"}));
        // The other participant can no longer act on the frozen element.
        const auto other = actor(f, 'B');
        QCOMPARE(type == 3 ? StageActions::agree(other).outcome : StageActions::sign(other).outcome,
                 Outcome::Handled);
        QCOMPARE(status(stageTable(type), f.row), 1);
        QCOMPARE(status("EXAMINATION", f.next), 0);
    }

    void remarksEntry() {
        const Fixture f = start(4, "AB", 6);
        // A remark in signing neither ends nor freezes the element; it is written to the action
        // log with the grey head and to the remarks, under stage 3.
        QCOMPARE(StageActions::objectToSigning(actor(f, 'B'), Objection::Remarks, "Опечатка").outcome,
                 Outcome::Done);
        QCOMPARE(texts("DOCUMENT_ACTIONS", f.doc),
                 QStringList({"3|<font color=\"#808080\">По документу оставлено замечание:<br><br></font>"
                              "Опечатка"}));
        QCOMPARE(texts("DOCUMENT_REMARKS", f.doc), QStringList({"3|Опечатка"}));
    }

    // A remark too long to travel inline goes as a blob and is kept whole,
    // in the remarks and after the log's grey head.
    void longRemarkKeptWhole() {
        const Fixture f = start(3, "1.1:A", 6);
        // 20000 copies of one Cyrillic letter followed by an escaped tag. The expected HTML comes
        // from remarkHtml itself, so only its wholeness is checked, not the escaping.
        const QString text = QString(20000, QChar(0x0436)) + "<конец>";
        QCOMPARE(StageActions::objectToAgreement(actor(f, 'A'), Objection::ToImprove, text).outcome,
                 Outcome::Done);
        const QString html = StageActions::remarkHtml(text);
        QCOMPARE(texts("DOCUMENT_REMARKS", f.doc), QStringList({"2|" + html}));
        QCOMPARE(texts("DOCUMENT_ACTIONS", f.doc),
                 QStringList({"2|<font color=\"#808080\">Документ отправлен на доработку.<br>После доработки "
                              "процесс прохождения документа начнется сначала.<br><br></font>" +
                              html}));
    }

    // A card that issues numbers: the first registrar numbers the document
    // and the process goes on; a second registration is refused with the
    // number and issues nothing.
    void registrationIssuesOnce() {
        // The fourth argument makes the card issue numbers, and the format is the card's prefix;
        // issuesNumber confirms the first.
        const Fixture f = start(5, {}, 6, true, "ВХ-$ОБЩСЧ$");
        QVERIFY(StageActions::issuesNumber(f.doc));
        const auto r = StageActions::registerDocument(actor(f, 'A'));
        QCOMPARE(r.outcome, Outcome::Done);
        QCOMPARE(r.number, QStringLiteral("ВХ-1"));
        QVERIFY(r.completed);
        const Rows dRows =
            Db::select("select PREFIX_NUMBER, REGISTRATOR_ID, STATUS from DOCUMENT where ID=?", {f.doc});
        const Row d = dRows.first();
        QCOMPARE(d.str("PREFIX_NUMBER"), QStringLiteral("ВХ-1"));
        QCOMPARE(d.toInt("REGISTRATOR_ID"), users['A']);
        // Registration (5) hands over to familiarisation (6), so the document status becomes 5.
        QCOMPARE(d.toInt("STATUS"), 5);
        QCOMPARE(status("REGISTRATION", f.row), 0);
        QCOMPARE(status("EXAMINATION", f.next), 1);
        QCOMPARE(texts("DOCUMENT_ACTIONS", f.doc),
                 QStringList({"4|<font color=\"#808080\">Документу присвоен регистрационный номер.</font>"}));

        // Refused because the document is already numbered: the outcome reports the existing
        // number and writes no registrar and no log entry.
        const auto second = StageActions::registerDocument(actor(f, 'B'));
        QCOMPARE(second.outcome, Outcome::Registered);
        QCOMPARE(second.number, QStringLiteral("ВХ-1"));
        QCOMPARE(Db::scalar("select REGISTRATOR_ID from DOCUMENT where ID=?", {f.doc}).toInt(), users['A']);
        QCOMPARE(count("DOCUMENT_ACTIONS", f.doc), 1);
        // The refused call consumed no number.
        const Fixture g = start(5, {}, 6, true, "ВХ-$ОБЩСЧ$");
        QCOMPARE(StageActions::registerDocument(actor(g, 'A')).number, QStringLiteral("ВХ-2"));
    }

    // A number given meanwhile by someone else is reported, even while the
    // element still runs.
    void registrationAfterNumberSetMeanwhile() {
        const Fixture f = start(5, {}, 6);
        Db::exec("update DOCUMENT set PREFIX_NUMBER='17/з' where ID=?", {f.doc});
        // The typed "18" is ignored in favour of the number already stored; the element keeps
        // running and no action is logged.
        const auto r = StageActions::registerDocument(actor(f, 'A'), "18");
        QCOMPARE(r.outcome, Outcome::Registered);
        QCOMPARE(r.number, QStringLiteral("17/з"));
        QCOMPARE(status("REGISTRATION", f.row), 1);
        QCOMPARE(count("DOCUMENT_ACTIONS", f.doc), 0);
    }

    void registrationByHand() {
        const Fixture f = start(5, {}, 6, false, "ВХ-$ОБЩСЧ$");
        QVERIFY(!StageActions::issuesNumber(f.doc));
        // A number of blanks only counts as no number at all: the element stays running and
        // PREFIX_NUMBER stays null.
        QCOMPARE(StageActions::registerDocument(actor(f, 'A'), "   ").outcome, Outcome::NeedsNumber);
        QCOMPARE(status("REGISTRATION", f.row), 1);
        QVERIFY(Db::scalar("select PREFIX_NUMBER from DOCUMENT where ID=?", {f.doc}).isNull());
        // Surrounding blanks are trimmed before storing, so " 12/к " becomes "12/к".
        const auto r = StageActions::registerDocument(actor(f, 'A'), " 12/к ");
        QCOMPARE(r.outcome, Outcome::Done);
        QCOMPARE(Db::scalar("select PREFIX_NUMBER from DOCUMENT where ID=?", {f.doc}).toString(),
                 QStringLiteral("12/к"));
        QCOMPARE(docStatus(f.doc), 5);
    }

    // The card's number would not fit the document once the counter has
    // moved: the registration is refused with the reason, and neither the
    // document, the element nor the counter changes.
    void registrationNumberTooLong() {
        // The format leaves 247 characters besides the counter. The counter row is preset to
        // 99999999, so the next value needs nine digits.
        const QString format = QStringLiteral("$ОБЩСЧ$") + QString(247, QChar(u'x'));
        const Fixture f = start(5, {}, 6, true, format);
        Db::exec("insert into DOCUMENT_PREFIX (DOCUMENT_CARD_ID, DEPARTMENT_ID, PREFIX_FORMAT, USE_COUNT)"
                 " values (?, 0, ?, 99999999)",
                 {card, format});
        // The exception leaves the stage action; the checks below prove that the document, the
        // element, the log and the counter are unchanged.
        QVERIFY_THROWS_EXCEPTION(Numbering::NumberTooLong, StageActions::registerDocument(actor(f, 'A')));
        QVERIFY(Db::scalar("select PREFIX_NUMBER from DOCUMENT where ID=?", {f.doc}).isNull());
        QCOMPARE(status("REGISTRATION", f.row), 1);
        QCOMPARE(count("DOCUMENT_ACTIONS", f.doc), 0);
        QCOMPARE(
            Db::scalar("select USE_COUNT from DOCUMENT_PREFIX where DOCUMENT_CARD_ID=? and PREFIX_FORMAT=?",
                       {card, format})
                .toInt(),
            99999999);
    }

    // Another user finished the step (or the author interrupted the process)
    // after this user's editor showed the buttons: the late action is refused
    // and writes nothing.
    void staleAction_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QChar>("what");
        QTest::newRow("to work") << 2 << QChar('+');
        QTest::newRow("to archive") << 2 << QChar('-');
        QTest::newRow("agreed") << 3 << QChar('+');
        QTest::newRow("remarks in agreement") << 3 << QChar('~');
        QTest::newRow("sent back in agreement") << 3 << QChar('-');
        QTest::newRow("signed") << 4 << QChar('+');
        QTest::newRow("sent back in signing") << 4 << QChar('-');
        QTest::newRow("familiarised") << 6 << QChar('+');
    }
    void staleAction() {
        QFETCH(int, type);
        QFETCH(QChar, what);
        // Consideration and agreement use a one-cell route with A and B as alternatives. Signing
        // and familiarisation use members A and B, and for them the author's shelve ('@') makes
        // the later action stale.
        const bool route = type == 2 || type == 3;
        const Fixture f = start(type, route ? "1.1:AB" : "AB", 5);
        // B's editor still shows the buttons when this happens.
        if (route)
            QCOMPARE(routeAction(f, 'A', '+'), Outcome::Done);
        else
            QCOMPARE(StageActions::shelve(actor(f, '@')).outcome, Outcome::Done);
        // Snapshots the log and the document row after the first action, for comparison once the
        // late action is refused.
        const QStringList actions = texts("DOCUMENT_ACTIONS", f.doc);
        const Rows beforeRows =
            Db::select("select STATUS, DOCUMENT_VERSION, coalesce(RETURN_TO_IMPROVE, 0) as R"
                       " from DOCUMENT where ID=?",
                       {f.doc});
        const Row before = beforeRows.first();

        QCOMPARE(route ? routeAction(f, 'B', what) : memberAction(f, 'B', what), Outcome::Handled);

        QCOMPARE(texts("DOCUMENT_ACTIONS", f.doc), actions);
        // Only in consideration does A's '+' leave a remark of its own; the refused action adds
        // none.
        QCOMPARE(count("DOCUMENT_REMARKS", f.doc), route && type == 2 ? 1 : 0);
        const Rows afterRows =
            Db::select("select STATUS, DOCUMENT_VERSION, coalesce(RETURN_TO_IMPROVE, 0) as R"
                       " from DOCUMENT where ID=?",
                       {f.doc});
        const Row after = afterRows.first();
        QCOMPARE(after.toInt("STATUS"), before.toInt("STATUS"));
        QCOMPARE(after.toInt("DOCUMENT_VERSION"), 1);
        QCOMPARE(after.toInt("R"), 0);
        const QString expected = route ? "1 -1" : "- -";
        const char *rows = type == 2   ? "DOCUMENT_CONSIDER_ROUTE"
                           : type == 3 ? "DOCUMENT_AGREE_ROUTE"
                           : type == 4 ? "DOCUMENT_SIGNATURE_MEMBERS"
                                       : "DOCUMENT_EXAMINATION_MEMBERS";
        const char *key = type == 2   ? "CONSIDER_ID"
                          : type == 3 ? "AGREE_ID"
                          : type == 4 ? "SIGNATURE_ID"
                                      : "EXAMINATION_ID";
        QCOMPARE(votes(rows, key, f.row), expected);
    }

    // The advancement fails: the vote that completed the element goes with it.
    void failedAdvanceWritesNothing_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("agreement") << 3;
        QTest::newRow("signing") << 4;
        QTest::newRow("registration") << 5;
    }
    void failedAdvanceWritesNothing() {
        QFETCH(int, type);
        // One participant only, so that participant's action completes the element and triggers
        // the advancement. failNextUpdate then makes the next update of the following
        // familiarisation element fail.
        const Fixture f = start(type, type == 3 ? "1.1:A" : "A", 6, true, "Р-$ОБЩСЧ$");
        failNextUpdate("EXAMINATION");

        const auto a = actor(f, 'A');
        // The DbError must escape the action; afterwards the vote, the element, the document, the
        // log and, for registration, the number counter are all as before.
        QVERIFY_THROWS_EXCEPTION(DbError, type == 3   ? StageActions::agree(a)
                                          : type == 4 ? StageActions::sign(a)
                                                      : StageActions::registerDocument(a));

        QCOMPARE(status(stageTable(type), f.row), 1);
        QCOMPARE(docStatus(f.doc), type - 1);
        QCOMPARE(count("DOCUMENT_ACTIONS", f.doc), 0);
        if (type == 3)
            QCOMPARE(votes("DOCUMENT_AGREE_ROUTE", "AGREE_ID", f.row), QStringLiteral("0"));
        if (type == 4)
            QCOMPARE(votes("DOCUMENT_SIGNATURE_MEMBERS", "SIGNATURE_ID", f.row), QStringLiteral("-"));
        if (type == 5) {
            QVERIFY(Db::scalar("select PREFIX_NUMBER from DOCUMENT where ID=?", {f.doc}).isNull());
            // The number was not used up.
            QCOMPARE(Db::scalar("select count(*) from DOCUMENT_PREFIX where USE_COUNT>0").toInt(), 0);
        }
    }

    // "Отменить" during agreement: the document is cancelled, every element
    // not yet finished is ended (missions cancelled) and the process finished.
    void shelveInterruptsTheProcess() {
        // Builds the process by hand: an agreement element for A, a signing element for B and a
        // mission, placed 1 to 3. advanceProcess then starts the first of them.
        const int doc = addDocument();
        const int p = addProcess(doc);
        const int agree = addLiveRow(p, 3, doc, "1.1:A");
        const int sign = addLiveRow(p, 4, doc, "B");
        const int mission = addLiveRow(p, 1, doc, {});
        addElement(p, 1, 3, agree);
        addElement(p, 2, 4, sign);
        addElement(p, 3, 1, mission);
        Processes::advanceProcess(p, 0, doc);
        // The aggregate fills doc, process, row and next in that order, so the signing row serves
        // as the next element.
        const Fixture f{doc, p, agree, sign, 2};

        const auto r = StageActions::shelve(actor(f, '@'));
        QCOMPARE(r.outcome, Outcome::Done);
        QCOMPARE(docStatus(doc), -1);
        QCOMPARE(status("AGREE", agree), 0);
        QCOMPARE(status("SIGNATURE", sign), 0);
        // The live mission ends with status 7, while the element finish dates remain unset.
        QCOMPARE(status("MISSION", mission), 7);
        QVERIFY(processEnded(p));
        QCOMPARE(
            texts("DOCUMENT_ACTIONS", doc),
            QStringList({"2|<font color=\"#808080\">Процесс прерван. Документ отправлен в архив.</font>"}));
        // The element dates stay as they were.
        QCOMPARE(
            Db::scalar(
                "select count(*) from PROCESS_ELEMENT where PROCESS_ID=? and FINISH_DATETIME is not null",
                {p})
                .toInt(),
            0);

        // Once interrupted, both a second shelve and a late agreement are refused, and the log
        // keeps its single entry.
        QCOMPARE(StageActions::shelve(actor(f, '@')).outcome, Outcome::Handled);
        QCOMPARE(StageActions::agree(actor(f, 'A')).outcome, Outcome::Handled);
        QCOMPARE(count("DOCUMENT_ACTIONS", doc), 1);
    }

    // --- the editor's buttons
private:
    // Installs only the documents and processes modules, enough for the editor's stage buttons.
    std::unique_ptr<TGenMDIForm> editorWindow() {
        auto w = mainWindow();
        Documents::install(w.get());
        Processes::install(w.get());
        return w;
    }
    // Unlike tst_road's helper, this one only delivers deferred deletes; the clicks here run any
    // dialog in its own modal loop.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Runs on the modal dialog the next click opens.
    template <class Dialog> static void onDialog(std::function<void(Dialog *)> f) {
        // QVERIFY inside the lambda fails the test and returns from the lambda when no dialog of
        // that type is modal, so f is not run.
        QTimer::singleShot(0, [f] {
            auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            f(d);
        });
    }

private slots:
    // "Согласовано" votes, refreshes the summaries and the document lists,
    // and closes the editor.
    void agreeButton() {
        const Fixture f = start(3, "1.1:A 1.2:B", 4);
        loginAs(users['A']);
        auto w = editorWindow();
        int summaries = 0;
        // Counts summary refreshes, and the ListProbe registered as "DocumentForm" counts list
        // reloads; each must happen exactly once per vote.
        w->onRefreshSummaries = [&] { ++summaries; };
        auto *lists = w->createChild<ListProbe>(QStringLiteral("DocumentForm"), 1);
        w->showChild(lists);
        QPointer<TDocumentEdit> e = TDocumentEdit::open(w.get(), f.doc, false);
        QVERIFY(e && !e->AgreeBtn->isHidden());
        e->AgreeBtn->click();
        settle();
        // QPointer becomes null if the editor was deleted, so both a deleted and a hidden editor
        // count as closed.
        QVERIFY(!e || e->isHidden());
        QCOMPARE(votes("DOCUMENT_AGREE_ROUTE", "AGREE_ID", f.row), QStringLiteral("1 0"));
        QCOMPARE(texts("DOCUMENT_ACTIONS", f.doc),
                 QStringList({"2|<font color=\"#808080\">Документ согласован.</font>"}));
        QCOMPARE(summaries, 1);
        QCOMPARE(lists->reloads, 1);
        w.reset();
        settle();
    }

    // The remark dialog of "На доработку" (a card with resolutions): an empty
    // text is refused and the dialog stays; Cancel changes nothing.
    void remarkDialog() {
        const Fixture f = start(4, "AB", 6);
        // REMARK_TYPE 2 makes the dialog label read "Резолюция:", as checked below.
        Db::exec("update DOCUMENT set REMARK_TYPE=2 where ID=?", {f.doc});
        loginAs(users['B']);
        auto w = editorWindow();
        QPointer<TDocumentEdit> e = TDocumentEdit::open(w.get(), f.doc, false);
        QVERIFY(e);
        Msg::Recorder rec;

        // Cancel returns from the click with the editor still open and nothing logged.
        onDialog<TRemarkForm>([](TRemarkForm *d) { d->CancelBtn->click(); });
        e->NoSignatureBtn->click();
        QVERIFY(e && !e->isHidden());
        QCOMPARE(count("DOCUMENT_ACTIONS", f.doc), 0);

        QString caption, label;
        bool stayed = false;
        onDialog<TRemarkForm>([&](TRemarkForm *d) {
            caption = d->windowTitle();
            label = d->RemarkLabel->text();
            // OK on an empty text shows the error message and leaves the dialog open; stayed
            // records that before the text is filled and OK is pressed again.
            d->OKBtn->click();
            stayed = d->isVisible();
            d->Remark->setPlainText("Нет печати");
            d->OKBtn->click();
        });
        e->NoSignatureBtn->click();
        settle();
        QCOMPARE(caption, QStringLiteral("Отправка на доработку"));
        QCOMPARE(label, QStringLiteral("Резолюция:"));
        QVERIFY(stayed);
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, QStringLiteral("Необходимо ввести текст."));
        QCOMPARE(rec.shown[0].title, QStringLiteral("Ошибка"));
        // A has not voted and B is marked 2, sent back; the remark is stored under stage 3.
        QCOMPARE(votes("DOCUMENT_SIGNATURE_MEMBERS", "SIGNATURE_ID", f.row), QStringLiteral("- 2"));
        QCOMPARE(texts("DOCUMENT_REMARKS", f.doc), QStringList({"3|Нет печати"}));
        QVERIFY(!e || e->isHidden());
        w.reset();
        settle();
    }

    // "В работу" offers the visible resolutions; choosing one fills the memo.
    void resolutionDialog() {
        const int list =
            Db::scalar("select ID from DATA_SOURCE where NAME=? and VISIBLE=1", {QStringLiteral("Резолюции")})
                .toInt();
        QVERIFY(list > 0);
        // Hides every existing resolution, adds one visible (VISIBLE left to its default) and one
        // hidden, so only "К исполнению" may be offered.
        Db::exec("update DATA_STRINGS set VISIBLE=0 where DATA_SOURCE_ID=?", {list});
        Db::exec("insert into DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE) values (?, 'К исполнению')",
                 {list});
        Db::exec("insert into DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE, VISIBLE) values (?, 'Скрытая', 0)",
                 {list});
        const Fixture f = start(2, "1.1:A", 3);
        loginAs(users['A']);
        auto w = editorWindow();
        QPointer<TDocumentEdit> e = TDocumentEdit::open(w.get(), f.doc, false);
        QVERIFY(e);
        Msg::Recorder rec;
        QStringList offered;
        onDialog<TConsiderRemarkForm>([&](TConsiderRemarkForm *d) {
            for (int i = 0; i < d->RemarkCombo->count(); ++i)
                offered << d->RemarkCombo->itemText(i);
            // The first OK, with no resolution chosen, gives the "Необходимо указать резолюцию."
            // message. Activating item 0 fills the memo, and the second OK goes through.
            d->OKBtn->click();
            emit d->RemarkCombo->activated(0);
            d->OKBtn->click();
        });
        e->ConsiderToWorkBtn->click();
        settle();
        QCOMPARE(offered, QStringList({"К исполнению"}));
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, QStringLiteral("Необходимо указать резолюцию."));
        QCOMPARE(texts("DOCUMENT_REMARKS", f.doc), QStringList({"1|К исполнению"}));
        // Consideration ended and agreement (3) started, so the document status is 2.
        QCOMPARE(docStatus(f.doc), 2);
        w.reset();
        settle();
    }

    // The other alternative voted while this editor was open: the click is
    // refused with the message, the buttons go and nothing is written.
    void lateButton() {
        const Fixture f = start(3, "1.1:AB 2.1:C", 4);
        loginAs(users['B']);
        auto w = editorWindow();
        QPointer<TDocumentEdit> e = TDocumentEdit::open(w.get(), f.doc, false);
        // The editor is opened while the buttons are still valid; A then votes behind its back
        // through StageActions.
        QVERIFY(e && !e->AgreeBtn->isHidden());
        QCOMPARE(StageActions::agree(actor(f, 'A')).outcome, Outcome::Done);
        Msg::Recorder rec;
        e->AgreeBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, StageActions::kHandledMessage);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Сообщение"));
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        // The refusal also hides all three agreement buttons, and the only logged action is A's.
        QVERIFY(e && e->AgreeBtn->isHidden() && e->NoAgreeBtn->isHidden() && e->RemarkAgreeBtn->isHidden());
        QCOMPARE(votes("DOCUMENT_AGREE_ROUTE", "AGREE_ID", f.row), QStringLiteral("1 -1 0"));
        QCOMPARE(count("DOCUMENT_ACTIONS", f.doc), 1);
        w.reset();
        settle();
    }

    // "Отменить" asks first; No leaves everything as it was.
    void shelveButton() {
        const Fixture f = start(3, "1.1:A", 4);
        loginAs(author);
        auto w = editorWindow();
        QPointer<TDocumentEdit> e = TDocumentEdit::open(w.get(), f.doc, false);
        QVERIFY(e && !e->ShelveBtn->isHidden());
        Msg::Recorder rec;
        // The first answer is No: the confirmation is shown once and the document keeps status 2.
        rec.answerNext(QMessageBox::No);
        e->ShelveBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Отправка в архив"));
        QCOMPARE(rec.shown[0].text, QStringLiteral("Вы действительно хотите отправить документ в архив?"));
        QCOMPARE(docStatus(f.doc), 2);
        rec.answerNext(QMessageBox::Yes);
        e->ShelveBtn->click();
        settle();
        QCOMPARE(docStatus(f.doc), -1);
        QVERIFY(processEnded(f.process));
        QVERIFY(!e || e->isHidden());
        w.reset();
        settle();
    }
};

// Two clients acting on one element at once, on the private server of the
// test run.
class TstStagesTwoClients : public QObject, private StageFixtures {
    Q_OBJECT
    std::unique_ptr<Env> env;
    std::unique_ptr<DbConnection> other;

private slots:
    void init() {
        // Both connections go to the run's private server; without one the whole class is skipped.
        env = std::make_unique<Env>(Env::Data::Empty, false);
        if (!useServer(*env))
            QSKIP("no Firebird server was started for this run (ORVELIN_TEST_SERVER_HOST/DB)");
        other = secondClient(10);
        // The people get a clock-based suffix so that their logins do not collide with other runs
        // on the server.
        addPeople(QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000));
    }
    void cleanup() {
        other.reset();
        env.reset();
    }

    // The first voter's transaction is still open when the second votes: the
    // second waits for it and then reads its vote. Two sections: the later
    // vote starts step 2 (neither would if each saw the other still waiting).
    // Two alternatives of one cell: the later one is refused.
    void secondVoterSeesTheFirst_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<Outcome>("second");
        QTest::addColumn<QString>("votes");
        QTest::newRow("two sections") << "1.1:A 1.2:B 2.1:C" << Outcome::Done << "1 1 0";
        QTest::newRow("two alternatives") << "1.1:AB 2.1:C" << Outcome::Handled << "1 -1 0";
    }
    void secondVoterSeesTheFirst() {
        QFETCH(QString, route);
        QFETCH(Outcome, second);
        QFETCH(QString, votes);
        const Fixture f = start(3, route, 4);

        // The transaction stays open on the main connection, so A's vote is written but not yet
        // committed. It is handed to whileHeld so it can be finished while B's action waits on the
        // other connection.
        auto first = std::make_unique<Transaction>();
        QCOMPARE(StageActions::agree(actor(f, 'A')).outcome, Outcome::Done);
        const StageActions::Actor b = actor(f, 'B');
        const auto [waited, got] =
            whileHeld<Outcome>(*other, first, true, [&b] { return StageActions::agree(b).outcome; });
        QVERIFY2(waited, "the second voter did not wait for the first");
        QCOMPARE(got, second);
        QCOMPARE(this->votes("DOCUMENT_AGREE_ROUTE", "AGREE_ID", f.row), votes);
        // Step 2 may start, but the agreement element itself keeps running in both rows.
        QCOMPARE(status("AGREE", f.row), 1);
    }

    // A signer votes while the author removes the last other member still
    // waiting, in either order: the later of the two waits, then sees what
    // the first wrote, and the signing ends once, the process moving on.
    void voteAndLiveEditAtOnce_data() {
        QTest::addColumn<bool>("editFirst");
        QTest::newRow("edit held, then the vote") << true;
        QTest::newRow("vote held, then the edit") << false;
    }
    void voteAndLiveEditAtOnce() {
        QFETCH(bool, editFirst);
        const Fixture f = start(4, "ABC", 6);
        QCOMPARE(StageActions::sign(actor(f, 'A')).outcome, Outcome::Done);
        // The signer's vote is B signing; the edit is a live member save keeping A and B, which
        // removes C, the last other member still waiting.
        const auto vote = [&] { return StageActions::sign(actor(f, 'B')).outcome; };
        const auto edit = [&] {
            TemplateData::saveMembers(TemplateData::Mode::Live, 4, f.row, {users['A'], users['B']});
            return Outcome::Done;
        };

        auto first = std::make_unique<Transaction>();
        QCOMPARE(editFirst ? edit() : vote(), Outcome::Done);
        const auto [waited, got] =
            whileHeld<Outcome>(*other, first, true, editFirst ? std::function<Outcome()>(vote) : edit);
        QVERIFY2(waited, "the second did not wait for the first");
        QCOMPARE(got, Outcome::Done);
        QCOMPARE(this->votes("DOCUMENT_SIGNATURE_MEMBERS", "SIGNATURE_ID", f.row), QStringLiteral("1 1"));
        QCOMPARE(status("SIGNATURE", f.row), 0);
        QCOMPARE(status("EXAMINATION", f.next), 1);
        QCOMPARE(docStatus(f.doc), 5);
        // Exactly one finished process element shows that the signing ended only once, whichever
        // side came second.
        QCOMPARE(Db::scalar("select count(*) from PROCESS_ELEMENT where PROCESS_ID=? and"
                            " FINISH_DATETIME is not null",
                            {f.process})
                     .toInt(),
                 1);
    }
};

// A stage action over the network is one request: the transaction's start,
// the statement's preparation (the first time after a login), its execution
// and the commit. Counted through the delay proxy in front of a private server.
class TstStageRoundTrips : public QObject, private StageFixtures {
    Q_OBJECT
    std::unique_ptr<Env> env;
    std::unique_ptr<ProxiedClient> client;

private slots:
    void initTestCase() {
        env = std::make_unique<Env>();
        client = std::make_unique<ProxiedClient>();
        if (!client->missing.isEmpty())
            QSKIP(qPrintable(client->missing));
        // Db::Use makes the proxied connection current for this scope, so the people are created
        // through it.
        Db::Use u(client->connection);
        addPeople();
    }
    void cleanupTestCase() {
        client.reset();
        env.reset();
    }

    void firstActionAfterLogin_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("people");
        // + vote, ~ remarks, r registration with a typed number, n one issuing it, x "Отменить"
        QTest::addColumn<QChar>("what");
        QTest::addColumn<bool>("completes");
        QTest::newRow("agreement vote") << 3 << "1.1:A 1.2:B" << QChar('+') << false;
        QTest::newRow("vote starting the next step") << 3 << "1.1:A 2.1:B" << QChar('+') << false;
        QTest::newRow("completing vote with its advancement") << 3 << "1.1:A" << QChar('+') << true;
        QTest::newRow("remarks completing a signing") << 4 << "A" << QChar('~') << true;
        QTest::newRow("familiarisation") << 6 << "AB" << QChar('+') << false;
        QTest::newRow("registration with a typed number") << 5 << "" << QChar('r') << true;
        QTest::newRow("registration with an issued number") << 5 << "" << QChar('n') << true;
        QTest::newRow("interruption") << 3 << "1.1:A" << QChar('x') << true;
    }
    void firstActionAfterLogin() {
        QFETCH(int, type);
        QFETCH(QString, people);
        QFETCH(QChar, what);
        QFETCH(bool, completes);
        Fixture f;
        {
            Db::Use u(client->connection);
            // The fixture is built in its own scope through the client connection. The issuing
            // format combines several counters, and it is used only when what is 'n'.
            f = start(type, people, 6, what == 'n', QStringLiteral("ВХ-$ПДР$-$ПДРСЧ$/$ОБЩСЧ$"));
        }
        // A new login through the proxy: nothing of it is prepared yet.
        DbConfig cfg = client->server.config();
        // A new connection through the proxy port, so the action's statement must be prepared
        // anew, as after a fresh login.
        cfg.port = client->proxy->port();
        DbConnection fresh;
        fresh.open(cfg);
        Db::Use u(fresh);
        const auto a = actor(f, 'A');
        // The statement counter and the proxy's round-trip counter are both read from here on, so
        // fixture setup is not counted.
        Db::resetStatementCount();
        const qint64 before = client->proxy->roundTrips();
        StageActions::Result r;
        if (what == 'r')
            r = StageActions::registerDocument(a, QStringLiteral("12/к"));
        else if (what == 'n')
            r = StageActions::registerDocument(a);
        else if (what == 'x')
            r = StageActions::shelve(a);
        else if (type == 3)
            r = StageActions::agree(a);
        else if (type == 4)
            r = StageActions::objectToSigning(a, Objection::Remarks, QStringLiteral("Опечатка"));
        else
            r = StageActions::examine(a);
        const qint64 trips = client->proxy->roundTrips() - before;
        qInfo("%s: %lld statements, %lld round trips", QTest::currentDataTag(), Db::statementCount(), trips);
        QCOMPARE(r.outcome, Outcome::Done);
        QCOMPARE(r.completed, completes);
        // One statement at most four round trips: transaction start, preparation, execution and
        // commit.
        QCOMPARE(Db::statementCount(), qint64(1));
        QVERIFY2(trips <= 4, qPrintable(QString::number(trips)));
        // What the one request wrote.
        if (what == 'x')
            QCOMPARE(docStatus(f.doc), -1);
        else if (completes)
            QCOMPARE(status("EXAMINATION", f.next), 1);
        else
            QCOMPARE(status(stageTable(type), f.row), 1);
        QCOMPARE(count("DOCUMENT_ACTIONS", f.doc), 1);
        // The issued number must match the format's shape, starting with "ВХ-" and ending in
        // "-digits/digits", and be the one stored on the document.
        if (what == 'n') {
            QVERIFY2(QRegularExpression(QStringLiteral("^ВХ-.*-\\d+/\\d+$")).match(r.number).hasMatch(),
                     qPrintable(r.number));
            QCOMPARE(Db::scalar("select PREFIX_NUMBER from DOCUMENT where ID=?", {f.doc}).toString(),
                     r.number);
        }
    }
};

ORVELIN_TEST_MAINS(TstStages, TstStagesTwoClients, TstStageRoundTrips)
#include "tst_stages.moc"
