// Document numbers: the template codes, the counters behind them, the
// running number per card, two clients issuing numbers at once, and the
// number dialog's answers.
#include "tests/support/ProbeForm.h"
#include "tests/support/TestSupport.h"

#include "cards/Numbering.h"
#include "cards/TDocNumberForm.h"
#include "core/Db.h"
#include "core/TGenMDIForm.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <tuple>

using namespace TestSupport;

namespace {

// Inserts a card under the given name and returns its new ID from the returning clause. Each test
// takes a fresh card this way, so the card has no counter rows until a number is issued.
int addCard(const QString &name) {
    return Db::insertReturningId(QStringLiteral("insert into DOCUMENT_CARD (NAME) values (?) returning ID"),
                                 {name});
}

// "card/department" counters of a template: the stored USE_COUNT, "-" without a row.
QString counters(int card, int department, const QString &format) {
    // Reads USE_COUNT for the exact card, department and template text. Department 0 holds the
    // card-wide counter, the row presetCounter writes for (card, 0, ...). When Db::scalar returns
    // an invalid value, the code shows "-" for that counter.
    auto one = [&](int dep) {
        const QVariant v =
            Db::scalar(QStringLiteral("select USE_COUNT from DOCUMENT_PREFIX where DOCUMENT_CARD_ID=? "
                                      "and DEPARTMENT_ID=? and PREFIX_FORMAT=?"),
                       {card, dep, format});
        return v.isValid() ? QString::number(v.toInt()) : QStringLiteral("-");
    };
    // The card-wide counter comes first, then the department's. For example, a card row at 18 and
    // a department row at 5 give "18/5"; with no department row the result is "18/-".
    return one(0) + QLatin1Char('/') + one(department);
}

// runPeer issues numbers with this template and neverTwice reads the counters back under the same
// text. That way both look at the same rows, and each peer output line has the form
// "card-department".
const QString kPeerTemplate = QStringLiteral("$ОБЩСЧ$-$ПДРСЧ$");

// A negative count stands for the "no counter row yet" (-1) of the data tables and inserts
// nothing. Otherwise the row is stored with that USE_COUNT, so the next issue gives count + 1.
void presetCounter(int card, int department, const QString &format, int count) {
    if (count >= 0)
        Db::exec(
            QStringLiteral("insert into DOCUMENT_PREFIX (DOCUMENT_CARD_ID, DEPARTMENT_ID, PREFIX_FORMAT, "
                           "USE_COUNT) values (?, ?, ?, ?)"),
            {card, department, format, count});
}

} // namespace

// Tests on a single connection. Each test function, and each data row, starts from a new Env built
// in init.
class TstNumbering : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // ID of the root department. It is read again in init because each Env is new.
    int root = 0;

private slots:
    void init() {
        env = std::make_unique<Env>();
        // The root must be read after the Env exists, because addDepartment calls below hang new
        // departments under it.
        root = rootDepartment();
    }
    void cleanup() { env.reset(); }

    // Each code alone and in company, unknown codes, the empty template and
    // the abbreviation's sources; the counters the template uses advance by
    // one and no others are created.
    void expansion_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("department"); // which fixture department issues
        QTest::addColumn<int>("cardStart");      // -1: no counter row yet
        QTest::addColumn<int>("depStart");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("countersAfter");

        // The department counter goes from 4 to 5 and the card counter from 17 to 18. With the
        // abbreviation ОК this gives "ОК-5/18", and the rows are stored as "18/5".
        QTest::newRow("all three") << "$ПДР$-$ПДРСЧ$/$ОБЩСЧ$"
                                   << "own" << 17 << 4 << "ОК-5/18"
                                   << "18/5";
        // A template with no codes comes back as it is and creates no counter rows.
        QTest::newRow("no codes") << "ВХ-12"
                                  << "own" << -1 << -1 << "ВХ-12"
                                  << "-/-";
        QTest::newRow("empty template") << ""
                                        << "own" << -1 << -1 << ""
                                        << "-/-";
        QTest::newRow("abbreviation only") << "$ПДР$"
                                           << "own" << -1 << -1 << "ОК"
                                           << "-/-";
        QTest::newRow("card counter, first use") << "№ $ОБЩСЧ$"
                                                 << "own" << -1 << -1 << "№ 1"
                                                 << "1/-";
        QTest::newRow("department counter alone") << "$ПДРСЧ$"
                                                  << "own" << -1 << 9 << "10"
                                                  << "-/10";
        // Both occurrences receive the same value, 3. The stored counter also ends at 3: the
        // counter advances once per issue, not once per occurrence.
        QTest::newRow("code twice, one advance") << "$ОБЩСЧ$-$ОБЩСЧ$"
                                                 << "own" << 2 << -1 << "3-3"
                                                 << "3/-";
        QTest::newRow("abbreviation twice") << "$ПДР$/$ПДР$"
                                            << "own" << -1 << -1 << "ОК/ОК"
                                            << "-/-";
        // Unknown codes, lower-case codes and codes missing their closing dollar stay as plain
        // text and create no rows.
        QTest::newRow("unknown and lower-case codes") << "$ДАТА$ $пдр$ $ПДР $ОБЩ$"
                                                      << "own" << -1 << -1 << "$ДАТА$ $пдр$ $ПДР $ОБЩ$"
                                                      << "-/-";
        // The closing dollar of $ОБЩСЧ$ is not reused as the opening dollar of another code. So
        // "ПДР$" stays literal and only the card counter goes to 1.
        QTest::newRow("codes sharing a dollar") << "$ОБЩСЧ$ПДР$"
                                                << "own" << -1 << -1 << "1ПДР$"
                                                << "1/-";
        // The child department has a null abbreviation, so $ПДР$ takes the parent's ПР. The
        // department counter is still keyed on the child, which gives "-/1".
        QTest::newRow("inherited abbreviation") << "$ПДР$/$ПДРСЧ$"
                                                << "inherits" << -1 << -1 << "ПР/1"
                                                << "-/1";
        // The root and the new department both have empty abbreviations, so $ПДР$ expands to
        // nothing and "-1" is left.
        QTest::newRow("no abbreviation anywhere") << "$ПДР$-$ОБЩСЧ$"
                                                  << "none" << -1 << -1 << "-1"
                                                  << "1/-";
        // The department is added with the last argument false. Its $ПДР$ expands to nothing while
        // its own department counter still starts at 1.
        QTest::newRow("hidden department") << "$ПДР$-$ПДРСЧ$"
                                           << "hidden" << -1 << -1 << "-1"
                                           << "-/1";
        // Here $ПДР$ is replaced by the text "$ОБЩСЧ$" taken from the department created in the
        // code-like branch. That inserted text is not scanned again, so no counter row appears.
        QTest::newRow("inserted text not read again") << "$ПДР$"
                                                      << "code-like" << -1 << -1 << "$ОБЩСЧ$"
                                                      << "-/-";
    }
    void expansion() {
        QFETCH(QString, format);
        QFETCH(QString, department);
        QFETCH(int, cardStart);
        QFETCH(int, depStart);
        QFETCH(QString, number);
        QFETCH(QString, countersAfter);

        // The department tag picks the fixture. The final else branch is the "code-like" row.
        int dep = 0;
        if (department == "own") {
            dep = addDepartment(QStringLiteral("Отдел кадров"), root, 1);
            Db::exec(QStringLiteral("update DEPARTMENT set ABBREVIATE='ОК' where ID=?"), {dep});
        } else if (department == "inherits") {
            const int parent = addDepartment(QStringLiteral("Производство"), root, 1);
            Db::exec(QStringLiteral("update DEPARTMENT set ABBREVIATE='ПР' where ID=?"), {parent});
            dep = addDepartment(QStringLiteral("Цех"), parent, 2);
            Db::exec(QStringLiteral("update DEPARTMENT set ABBREVIATE=null where ID=?"), {dep});
        } else if (department == "none") {
            Db::exec(QStringLiteral("update DEPARTMENT set ABBREVIATE='' where ID=?"), {root});
            dep = addDepartment(QStringLiteral("Склад"), root, 1);
            Db::exec(QStringLiteral("update DEPARTMENT set ABBREVIATE='' where ID=?"), {dep});
        } else if (department == "hidden") {
            dep = addDepartment(QStringLiteral("Закрытый"), root, 1, false);
        } else {
            dep = addDepartment(QStringLiteral("$ОБЩСЧ$"), root, 1);
        }
        const int card = addCard(QStringLiteral("Входящие"));
        // Preset rows use the exact template text as part of their key, matching what counters()
        // reads afterwards.
        presetCounter(card, 0, format, cardStart);
        presetCounter(card, dep, format, depStart);

        // issueNumber both expands the template and advances the counters it uses. The second
        // comparison checks that no other rows were touched.
        QCOMPARE(Numbering::issueNumber(card, dep, format), number);
        QCOMPARE(counters(card, dep, format), countersAfter);
    }

    // A counter belongs to one card, one department and one template text:
    // another card, another department or a changed template counts from 1.
    void countersAreKeyed() {
        const int a = addDepartment(QStringLiteral("Отдел А"), root, 1);
        const int b = addDepartment(QStringLiteral("Отдел Б"), root, 1);
        const int card1 = addCard(QStringLiteral("Приказ"));
        const int card2 = addCard(QStringLiteral("Письмо"));
        const QString t = QStringLiteral("$ПДРСЧ$/$ОБЩСЧ$");
        const QString t2 = QStringLiteral("$ПДРСЧ$-$ОБЩСЧ$");

        QStringList issued;
        // Each tuple is (card, department, template), issued in this order on one connection.
        for (const auto &[card, dep, format] :
             std::initializer_list<std::tuple<int, int, QString>>{{card1, a, t},
                                                                  {card1, a, t},
                                                                  {card1, b, t},
                                                                  {card2, a, t},
                                                                  {card1, b, t},
                                                                  {card1, a, t2},
                                                                  {card1, a, t}})
            issued << Numbering::issueNumber(card, dep, format);
        // Traced in order: card1/a gives 1/1, then 2/2. card1/b starts its department counter at 1
        // while card1's counter reaches 3. card2/a starts both counters fresh. card1/b gives 2/4.
        // t2 is a new template text, so it gives 1-1. The last card1/a gives 3/5.
        QCOMPARE(issued, (QStringList{"1/1", "2/2", "1/3", "1/1", "2/4", "1-1", "3/5"}));
    }

    // The running number: 1 for a card's first document, then one more each
    // time, per card.
    void runningNumberPerCard() {
        const int card1 = addCard(QStringLiteral("Приказ"));
        const int card2 = addCard(QStringLiteral("Письмо"));
        QList<int> got;
        for (int card : {card1, card1, card2, card1, card2})
            got << Numbering::nextCardNumber(card);
        // card1 is used three times and card2 twice, interleaved. Each card keeps its own running
        // number.
        QCOMPARE(got, (QList<int>{1, 2, 1, 3, 2}));
        // After three uses card1 still has exactly one counter row, so the running number is
        // updated in that row rather than added as new rows.
        QCOMPARE(
            Db::scalar(QStringLiteral("select count(*) from DOCUMENT_CARD_COUNTER where DOCUMENT_CARD_ID=?"),
                       {card1})
                .toInt(),
            1);
    }

    // Numbers are taken in the caller's transaction: when the document is
    // not written after all, the same numbers are issued again.
    void numbersFollowTheCallersTransaction() {
        const int dep = addDepartment(QStringLiteral("Канцелярия"), root, 1);
        const int card = addCard(QStringLiteral("Служебная записка"));
        const QString t = QStringLiteral("$ОБЩСЧ$");
        // Takes number 1 and running number 1 outside any explicit transaction. Values inside the
        // block below should therefore be 2.
        Numbering::issueNumber(card, dep, t);
        Numbering::nextCardNumber(card);
        {
            // Transaction is left without commit, so the counters advanced inside the block should
            // be undone when tr is destroyed.
            Transaction tr;
            QCOMPARE(Numbering::issueNumber(card, dep, t), QStringLiteral("2"));
            QCOMPARE(Numbering::nextCardNumber(card), 2);
            // left without commit: rolled back
        }
        // After the rollback, the same values 2 and 2 are issued again. This shows the block's
        // advances did not survive.
        QCOMPARE(Numbering::issueNumber(card, dep, t), QStringLiteral("2"));
        QCOMPARE(Numbering::nextCardNumber(card), 2);
    }

    // A number longer than the document keeps is refused with a readable
    // message; no counter moves, even when the caller commits afterwards.
    // Templates of the full length that still fit are issued whole.
    void tooLongNumbers_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("abbreviation");
        QTest::addColumn<int>("cardStart");  // -1: no counter row yet
        QTest::addColumn<QString>("number"); // empty: refused
        QTest::addColumn<QString>("countersAfter");
        // The codes are 21 characters: 5 + 1 + 7 + 1 + 7.
        const QString codes = QStringLiteral("$ПДР$-$ПДРСЧ$/$ОБЩСЧ$");
        // This pads the template to exactly 255 characters. After expansion it becomes "ОК-1/7"
        // plus 234 Я letters, 240 characters in all, so it fits.
        const QString full = codes + QString(255 - codes.size(), QChar(u'Я'));
        QTest::newRow("full template, every code")
            << full << "ОК" << 6 << "ОК-1/7" + full.mid(codes.size()) << "7/1";
        // Each $ПДР$ (5) becomes 10 letters, each counter (7) one digit.
        const QString abbr = QStringLiteral("АБВГДЕЖЗИК");
        // The template is 21 + 10 + 221 = 252 characters. It expands to 10 + 4 ("-1/1") + 20 + 221
        // = 255 characters, the exact limit.
        const QString exact = codes + "$ПДР$$ПДР$" + QString(221, QChar(u'%'));
        QTest::newRow("exactly 255 after expansion")
            << exact << abbr << -1 << abbr + "-1/1" + abbr + abbr + QString(221, QChar(u'%')) << "1/1";
        // One apostrophe more makes the expansion 256 characters. The request is refused and no
        // rows are created.
        QTest::newRow("abbreviation pushes it over") << exact + "'" << abbr << -1 << ""
                                                     << "-/-";
        // The template alone is 256 characters, so it is refused before any code matters.
        QTest::newRow("template without codes too long") << QString(256, QChar(u'$')) << "ОК" << -1 << ""
                                                         << "-/-";
        // Fits with a short counter; the counter's ninth digit does not.
        const QString counted = QStringLiteral("$ОБЩСЧ$") + QString(247, QChar(u'x'));
        // The counter would become 100000000, which has 9 digits: 9 + 247 = 256, so the number is
        // refused. The counter stays at its preset 99999999.
        QTest::newRow("counter digits push it over") << counted << "ОК" << 99999999 << ""
                                                     << "99999999/-";
        // From 9999999 the counter becomes 10000000, which has 8 digits: 8 + 247 = 255, so it fits
        // and the counter is stored at 10000000.
        QTest::newRow("one digit less still fits")
            << counted << "ОК" << 9999999 << "10000000" + counted.mid(7) << "10000000/-";
    }
    void tooLongNumbers() {
        QFETCH(QString, format);
        QFETCH(QString, abbreviation);
        QFETCH(int, cardStart);
        QFETCH(QString, number);
        QFETCH(QString, countersAfter);
        const int dep = addDepartment(QStringLiteral("Отдел"), root, 1);
        Db::exec(QStringLiteral("update DEPARTMENT set ABBREVIATE=? where ID=?"), {abbreviation, dep});
        const int card = addCard(QStringLiteral("Приказ"));
        // Only templates within the limit get a preset row. Counters are read back later under the
        // first kMaxNumberLength characters of the template.
        if (format.size() <= Numbering::kMaxNumberLength)
            presetCounter(card, 0, format, cardStart);

        // Inside the caller's transaction, which goes on and commits.
        Transaction tr;
        // This document is written in the same transaction before the number is asked for. The
        // check at the end shows that a refusal does not undo the caller's own write.
        const int before = Db::insertReturningId(
            QStringLiteral("insert into DOCUMENT (DOCUMENT_CARD_ID, NAME) values (?, ?) returning ID"),
            {card, QStringLiteral("До номера")});
        QString got;
        QString refusal;
        // Only NumberTooLong is caught here. Any other exception fails the test.
        try {
            got = Numbering::issueNumber(card, dep, format);
        } catch (const Numbering::NumberTooLong &e) {
            refusal = e.text();
            // The exception's what() must carry the same readable text as text().
            QCOMPARE(QString::fromStdString(e.what()), refusal);
        }
        // The commit happens whether or not the number was refused. A refused request must leave
        // no advanced counter behind for this commit to keep.
        tr.commit();
        if (number.isEmpty()) {
            // The refusal must name the 255-character limit.
            QVERIFY2(refusal.contains(QStringLiteral("255 знаков")), qPrintable(refusal));
            QVERIFY(got.isEmpty());
        } else {
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
            QCOMPARE(got, number);
            QVERIFY(got.size() <= Numbering::kMaxNumberLength);
            // The document can keep it as it is.
            Numbering::storeNumber(before, got);
            QCOMPARE(Db::scalar(QStringLiteral("select PREFIX_NUMBER from DOCUMENT where ID=?"), {before})
                         .toString(),
                     number);
        }
        // Counters are keyed by the template cut to the limit, the same text the preset used.
        QCOMPARE(counters(card, dep, format.left(Numbering::kMaxNumberLength)), countersAfter);
        // The caller's own write stayed.
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from DOCUMENT where ID=?"), {before}).toInt(), 1);
    }

    // Apostrophes, percent signs, code-like text and long text in templates
    // and abbreviations are counted and copied as they are.
    void templatesAreVerbatim() {
        const int dep = addDepartment(QStringLiteral("Отдел"), root, 1);
        // The abbreviation contains an apostrophe, %1 and a trailing dollar, none of which may be
        // treated as quoting, formatting or a code.
        Db::exec(QStringLiteral("update DEPARTMENT set ABBREVIATE=? where ID=?"),
                 {QStringLiteral("O'%1$"), dep});
        const int card = addCard(QStringLiteral("Письмо O'Brien %1"));
        // In the C++ literal "\\$" is a backslash followed by a dollar. Neither that pair nor the
        // quotes and %-sequences are read as anything but text.
        const QString t = QStringLiteral("'%1' $ПДР$ %2 \\$ $ОБЩСЧ$ '--");
        // Only $ПДР$ and $ОБЩСЧ$ are replaced. The second call moves the card counter from 1 to 2,
        // and the department counter is never created ("2/-").
        QCOMPARE(Numbering::issueNumber(card, dep, t), QStringLiteral("'%1' O'%1$ %2 \\$ 1 '--"));
        QCOMPARE(Numbering::issueNumber(card, dep, t), QStringLiteral("'%1' O'%1$ %2 \\$ 2 '--"));
        QCOMPARE(counters(card, dep, t), QStringLiteral("2/-"));
    }

    // The number dialog stores the number and answers in the slot of its
    // kind; an empty box does nothing, cancel writes nothing. At registration
    // it only answers: the registration stores the number with the rest.
    void numberDialog_data() {
        // The dialog kind is stored as an int in the data table and cast back to
        // TDocNumberForm::Reply when the dialog is opened.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("stores");
        QTest::newRow("after creation")
            << int(TDocNumberForm::Reply::AfterCreation) << "Приказ: Ввод номера" << true;
        QTest::newRow("at registration")
            << int(TDocNumberForm::Reply::Registration) << "Приказ: Ввод номера" << false;
        QTest::newRow("correction") << int(TDocNumberForm::Reply::Correction) << "Приказ: Правка номера"
                                    << true;
    }
    void numberDialog() {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(bool, stores);
        const int card = addCard(QStringLiteral("Приказ"));
        // The document starts out with the number ОК-7, which the dialog shows and which the
        // checks fall back to when nothing is stored.
        const int doc = Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, PREFIX_NUMBER) values (?, ?, ?) returning ID"),
            {card, QStringLiteral("О премии"), QStringLiteral("ОК-7")});
        auto stored = [&] {
            return Db::scalar(QStringLiteral("select PREFIX_NUMBER from DOCUMENT where ID=?"), {doc})
                .toString();
        };
        // Delivers pending deleteLater events, so a closed dialog or probe is really gone before
        // the window list or the answers are checked.
        auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
        std::unique_ptr<TGenMDIForm> w = mainWindow();
        // The probe stands in for the calling window. Its windowNumber is passed to the dialog as
        // the window to answer.
        ProbeForm *probe = ProbeForm::open(w.get());

        auto open = [&] {
            return TDocNumberForm::open(w.get(), doc, QStringLiteral("ОК-7"), probe->windowNumber(),
                                        TDocNumberForm::Reply(kind), QStringLiteral("Приказ"));
        };
        TDocNumberForm *f = open();
        QCOMPARE(f->windowTitle(), caption);
        QCOMPARE(f->Value->text(), QStringLiteral("ОК-7"));
        // The entry box accepts at most 100 characters.
        QCOMPARE(f->Value->maxLength(), 100);

        // Blanks only: nothing stored, the dialog stays.
        f->Value->setText(QStringLiteral("   "));
        // With blanks only, OK neither closes the dialog nor writes to the document.
        f->OKBtn->click();
        QVERIFY(w->findChildWindow(f->windowName()));
        QCOMPARE(stored(), QStringLiteral("ОК-7"));

        f->Value->clear();
        f->Value->setFocus();
        // The text is typed with a trailing blank. The stored and answered value is "ОК-7/1",
        // without that blank.
        typeText(f->Value, QStringLiteral("ОК-7/1 "));
        f->OKBtn->click();
        settle();
        QVERIFY(!w->childWindows().contains(f));
        QCOMPARE(stored(), stores ? QStringLiteral("ОК-7/1") : QStringLiteral("ОК-7"));
        // The probe is brought forward before its received map is read.
        w->showChild(probe);
        // Exactly one answer arrives, keyed by the dialog's kind. It comes at registration too,
        // even though nothing is stored in that case.
        QCOMPARE(probe->received, (QMap<int, QString>{{kind, "ОК-7/1"}}));

        probe->received.clear();
        f = open();
        f->Value->setText(QStringLiteral("ОК-99"));
        // Cancel after editing: no answer reaches the probe, and the document keeps whatever was
        // stored before.
        f->CancelBtn->click();
        settle();
        w->showChild(probe);
        QVERIFY(probe->received.isEmpty());
        QCOMPARE(stored(), stores ? QStringLiteral("ОК-7/1") : QStringLiteral("ОК-7"));

        // Closing the caller first: the number is stored, nobody is answered.
        f = open();
        // The caller is closed while the dialog is still open. A second probe named ProbeB is
        // opened to show that the answer is not redirected to another window.
        probe->closeWindow();
        settle();
        ProbeForm *other = ProbeForm::open(w.get(), QStringLiteral("ProbeB"));
        f->Value->setText(QStringLiteral("ОК-8"));
        f->OKBtn->click();
        settle();
        w->showChild(other);
        QVERIFY(other->received.isEmpty());
        // The number is still stored for the storing kinds even though nobody is answered.
        QCOMPARE(stored(), stores ? QStringLiteral("ОК-8") : QStringLiteral("ОК-7"));
        // The main window is destroyed first, then its deferred deletions are delivered, before
        // the test's Env goes away in cleanup.
        w.reset();
        settle();
    }
};

// Two clients at once, on the private server of the test run.
class TstNumberingTwoClients : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // The second client's own database connection. It is opened in init and released before the
    // Env in cleanup.
    std::unique_ptr<DbConnection> other;
    // A time-based tag that keeps department and card names of this run apart from earlier runs on
    // the same server.
    QString run;
    int dep = 0;

private slots:
    void init() {
        // An empty-data Env. The tests run only when useServer connects it to a started server,
        // and are skipped otherwise.
        env = std::make_unique<Env>(Env::Data::Empty, false);
        if (!useServer(*env))
            QSKIP("no Firebird server was started for this run (ORVELIN_TEST_SERVER_HOST/DB)");
        other = secondClient(10);
        run = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
        dep = addDepartment(QStringLiteral("Отдел ") + run, rootDepartment(), 1);
    }
    void cleanup() {
        other.reset();
        env.reset();
    }

    // One client holds the counters in its open transaction; the other's
    // request waits, then counts on from what the first committed, or takes
    // the same number when the first rolled back. Also for counters that do
    // not exist yet, so both clients want to create the row.
    void secondWaitsForFirst_data() {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("first commits") << true << false;
        QTest::newRow("first rolls back") << false << false;
        QTest::newRow("first commits, new counters") << true << true;
        QTest::newRow("first rolls back, new counters") << false << true;
    }
    void secondWaitsForFirst() {
        QFETCH(bool, commit);
        QFETCH(bool, fresh);
        const int card = addCard(QStringLiteral("Карточка ") + run + QTest::currentDataTag());
        const QString t = QStringLiteral("$ПДРСЧ$/$ОБЩСЧ$");
        // For the existing-counter rows, one number and one running number are taken first, so
        // base is 1. For the fresh rows no counter row exists yet and base is 0.
        if (!fresh) {
            Numbering::issueNumber(card, dep, t);
            Numbering::nextCardNumber(card);
        }
        const int base = fresh ? 0 : 1;

        // The first client's transaction is held in a unique_ptr so that whileHeld can end it, by
        // commit or rollback according to the commit flag.
        auto first = std::make_unique<Transaction>();
        QCOMPARE(Numbering::issueNumber(card, dep, t), QStringLiteral("%1/%1").arg(base + 1));
        QCOMPARE(Numbering::nextCardNumber(card), base + 1);

        // whileHeld runs the lambda on the other connection while the first transaction is held.
        // It returns whether the lambda had to wait, together with the lambda's result.
        const auto [waited, got] = whileHeld<QPair<QString, int>>(*other, first, commit, [&] {
            Transaction tr;
            const QString n = Numbering::issueNumber(card, dep, t);
            const int c = Numbering::nextCardNumber(card);
            tr.commit();
            return QPair<QString, int>(n, c);
        });
        QVERIFY2(waited, "the second client did not wait for the counters the first one holds");
        // With an existing counter, the second client gets 3 after a commit and 2 after a
        // rollback. With fresh counters it gets 2 or 1.
        const int expected = commit ? base + 2 : base + 1;
        QCOMPARE(got.first, QStringLiteral("%1/%1").arg(expected));
        QCOMPARE(got.second, expected);
    }

    // Both clients issue numbers as fast as they can for the same card and
    // department, each in its own transactions: every number once, none lost.
    void manyAtOnce() {
        const int card = addCard(QStringLiteral("Поток ") + run);
        const QString t = QStringLiteral("$ОБЩСЧ$-$ПДРСЧ$");
        constexpr int kEach = 25;
        // Each loop pass is its own committed transaction, just as one document creation would be.
        auto issue = [&](QStringList &numbers, QList<int> &running) {
            for (int i = 0; i < kEach; ++i) {
                Transaction tr;
                numbers << Numbering::issueNumber(card, dep, t);
                running << Numbering::nextCardNumber(card);
                tr.commit();
            }
        };
        QStringList mine, theirs;
        QList<int> myRunning, theirRunning;
        std::exception_ptr failed;
        // The second thread binds the other connection through Db::Use, so its calls do not share
        // the main thread's connection.
        std::thread second([&] {
            Db::Use use(*other);
            try {
                issue(theirs, theirRunning);
            } catch (...) {
                // The exception is kept and rethrown after join, because an exception leaving the
                // thread function would end the program.
                failed = std::current_exception();
            }
        });
        try {
            issue(mine, myRunning);
        } catch (...) {
            // Joining before rethrowing is required: destroying a std::thread that is still
            // joinable calls std::terminate.
            second.join();
            throw;
        }
        second.join();
        if (failed)
            std::rethrow_exception(failed);

        QSet<QString> numbers;
        QSet<int> running;
        for (const QString &n : mine + theirs)
            numbers.insert(n);
        for (int n : myRunning + theirRunning)
            running.insert(n);
        // 50 distinct numbers and 50 distinct running numbers mean no value was handed out twice.
        QCOMPARE(numbers.size(), 2 * kEach);
        QCOMPARE(running.size(), 2 * kEach);
        for (const QString &n : std::as_const(numbers)) {
            const QStringList parts = n.split('-');
            QCOMPARE(parts.size(), 2);
            // The card and the department are both new, so their counters start together. Equal
            // halves in every number show that each issue advanced both counters in the same step.
            QCOMPARE(parts[0], parts[1]); // both counters moved together
        }
        // With 50 distinct values, a largest value of 50 leaves no room for a skipped number.
        QCOMPARE(*std::max_element(running.begin(), running.end()), 2 * kEach);
        QCOMPARE(counters(card, dep, t), QStringLiteral("%1/%1").arg(2 * kEach));
    }
};

// Several copies of the program issue numbers at once on the private server:
// each copy is this executable started again in peer mode.
class TstNumberingProcesses : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;

private slots:
    void init() {
        env = std::make_unique<Env>(Env::Data::Empty, false);
        if (!useServer(*env))
            QSKIP("no Firebird server was started for this run (ORVELIN_TEST_SERVER_HOST/DB)");
    }
    void cleanup() { env.reset(); }

    // Every number of both counters is issued exactly once, none skipped.
    void neverTwice() {
        constexpr int kProcesses = 4;
        constexpr int kEach = 250;
        // A time-based tag that keeps this run's department and card apart on the shared server.
        const QString run = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
        const int dep = addDepartment(QStringLiteral("Процессы ") + run, rootDepartment(), 1);
        const int card = addCard(QStringLiteral("Процессы ") + run);

        std::vector<std::unique_ptr<QProcess>> peers;
        for (int i = 0; i < kProcesses; ++i) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
            // The job is passed as "card/department/count". A child whose main sees this variable
            // runs runPeer instead of the tests.
            pe.insert(QStringLiteral("ORVELIN_NUMBERING_PEER"),
                      QStringLiteral("%1/%2/%3").arg(card).arg(dep).arg(kEach));
            p->setProcessEnvironment(pe);
            // Each peer is this same executable, started with no arguments.
            p->start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(p->waitForStarted());
            peers.push_back(std::move(p));
        }
        QList<int> cardValues, depValues;
        for (auto &p : peers) {
            // Each peer must finish within 55 seconds. On failure its stderr is shown, which
            // carries the DbError text runPeer writes.
            QVERIFY(p->waitForFinished(55000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            const QStringList lines =
                QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), kEach);
            for (const QString &line : lines) {
                const QStringList parts = line.trimmed().split('-');
                QCOMPARE(parts.size(), 2);
                cardValues << parts[0].toInt();
                depValues << parts[1].toInt();
            }
        }
        QList<int> expected;
        for (int i = 1; i <= kProcesses * kEach; ++i)
            expected << i;
        std::sort(cardValues.begin(), cardValues.end());
        std::sort(depValues.begin(), depValues.end());
        // After sorting, each counter's values must be exactly 1 to 1000, that is 4 × 250. Any
        // duplicate or gap breaks the equality.
        QCOMPARE(cardValues, expected);
        QCOMPARE(depValues, expected);
        // Both stored counters end at 1000, the total issued across all peers.
        QCOMPARE(counters(card, dep, kPeerTemplate), QStringLiteral("%1/%1").arg(kProcesses * kEach));
    }
};

// A peer copy: "<card>/<department>/<count>" numbers, each in its own
// transaction as a document creation takes it, one per line on stdout.
int runPeer(const QString &job) {
    // Malformed jobs exit with 2, a missing server with 3, a DbError with 1, and success with 0.
    // neverTwice reports only the code and stderr.
    const QStringList p = job.split('/');
    if (p.size() != 3)
        return 2;
    Env env(Env::Data::Empty, false);
    if (!useServer(env))
        return 3;
    QTextStream out(stdout);
    try {
        for (int i = 0; i < p[2].toInt(); ++i) {
            Transaction tr;
            const QString n = Numbering::issueNumber(p[0].toInt(), p[1].toInt(), kPeerTemplate);
            // Commit happens before the number is printed, so only committed numbers reach stdout.
            tr.commit();
            out << n << '\n';
        }
    } catch (const DbError &e) {
        // Numbers already printed are flushed to stdout before the error text goes to stderr.
        out.flush();
        fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    // Peer mode is checked before any test runs. A peer copy creates the TDM and runs only
    // runPeer.
    if (qEnvironmentVariableIsSet("ORVELIN_NUMBERING_PEER")) {
        TDM dm;
        return runPeer(qEnvironmentVariable("ORVELIN_NUMBERING_PEER"));
    }
    TDM dm;
    // The three test classes run one after another, each destroyed before the next starts. OR-ing
    // the results makes the exit status non-zero if any class failed.
    int status = 0;
    {
        TstNumbering tc;
        status |= QTest::qExec(&tc, argc, argv);
    }
    {
        TstNumberingTwoClients tc;
        status |= QTest::qExec(&tc, argc, argv);
    }
    {
        TstNumberingProcesses tc;
        status |= QTest::qExec(&tc, argc, argv);
    }
    return status;
}
#include "tst_numbering.moc"
