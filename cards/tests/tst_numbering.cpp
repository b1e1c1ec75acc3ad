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
#include <QPushButton>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <tuple>

using namespace TestSupport;

namespace {

int addCard(const QString &name) {
    return Db::insertReturningId(QStringLiteral("insert into DOCUMENT_CARD (NAME) values (?) returning ID"),
                                 {name});
}

// "card/department" counters of a template: the stored USE_COUNT, "-" without a row.
QString counters(int card, int department, const QString &format) {
    auto one = [&](int dep) {
        const QVariant v =
            Db::scalar(QStringLiteral("select USE_COUNT from DOCUMENT_PREFIX where DOCUMENT_CARD_ID=? "
                                      "and DEPARTMENT_ID=? and PREFIX_FORMAT=?"),
                       {card, dep, format});
        return v.isValid() ? QString::number(v.toInt()) : QStringLiteral("-");
    };
    return one(0) + QLatin1Char('/') + one(department);
}

void presetCounter(int card, int department, const QString &format, int count) {
    if (count >= 0)
        Db::exec(
            QStringLiteral("insert into DOCUMENT_PREFIX (DOCUMENT_CARD_ID, DEPARTMENT_ID, PREFIX_FORMAT, "
                           "USE_COUNT) values (?, ?, ?, ?)"),
            {card, department, format, count});
}

} // namespace

class TstNumbering : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    int root = 0;

private slots:
    void init() {
        env = std::make_unique<Env>();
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

        QTest::newRow("all three") << "$ПДР$-$ПДРСЧ$/$ОБЩСЧ$"
                                   << "own" << 17 << 4 << "ОК-5/18"
                                   << "18/5";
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
        QTest::newRow("code twice, one advance") << "$ОБЩСЧ$-$ОБЩСЧ$"
                                                 << "own" << 2 << -1 << "3-3"
                                                 << "3/-";
        QTest::newRow("abbreviation twice") << "$ПДР$/$ПДР$"
                                            << "own" << -1 << -1 << "ОК/ОК"
                                            << "-/-";
        QTest::newRow("unknown and lower-case codes") << "$ДАТА$ $пдр$ $ПДР $ОБЩ$"
                                                      << "own" << -1 << -1 << "$ДАТА$ $пдр$ $ПДР $ОБЩ$"
                                                      << "-/-";
        QTest::newRow("codes sharing a dollar") << "$ОБЩСЧ$ПДР$"
                                                << "own" << -1 << -1 << "1ПДР$"
                                                << "1/-";
        QTest::newRow("inherited abbreviation") << "$ПДР$/$ПДРСЧ$"
                                                << "inherits" << -1 << -1 << "ПР/1"
                                                << "-/1";
        QTest::newRow("no abbreviation anywhere") << "$ПДР$-$ОБЩСЧ$"
                                                  << "none" << -1 << -1 << "-1"
                                                  << "1/-";
        QTest::newRow("hidden department") << "$ПДР$-$ПДРСЧ$"
                                           << "hidden" << -1 << -1 << "-1"
                                           << "-/1";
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
        presetCounter(card, 0, format, cardStart);
        presetCounter(card, dep, format, depStart);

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
        for (const auto &[card, dep, format] :
             std::initializer_list<std::tuple<int, int, QString>>{{card1, a, t},
                                                                  {card1, a, t},
                                                                  {card1, b, t},
                                                                  {card2, a, t},
                                                                  {card1, b, t},
                                                                  {card1, a, t2},
                                                                  {card1, a, t}})
            issued << Numbering::issueNumber(card, dep, format);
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
        QCOMPARE(got, (QList<int>{1, 2, 1, 3, 2}));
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
        Numbering::issueNumber(card, dep, t);
        Numbering::nextCardNumber(card);
        {
            Transaction tr;
            QCOMPARE(Numbering::issueNumber(card, dep, t), QStringLiteral("2"));
            QCOMPARE(Numbering::nextCardNumber(card), 2);
            // left without commit: rolled back
        }
        QCOMPARE(Numbering::issueNumber(card, dep, t), QStringLiteral("2"));
        QCOMPARE(Numbering::nextCardNumber(card), 2);
    }

    // The number dialog stores the number and answers in the slot of its
    // kind; an empty box does nothing, cancel writes nothing.
    void numberDialog_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("after creation") << int(TDocNumberForm::Reply::AfterCreation) << "Приказ: Ввод номера";
        QTest::newRow("at registration") << int(TDocNumberForm::Reply::Registration) << "Приказ: Ввод номера";
        QTest::newRow("correction") << int(TDocNumberForm::Reply::Correction) << "Приказ: Правка номера";
    }
    void numberDialog() {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        const int card = addCard(QStringLiteral("Приказ"));
        const int doc = Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, PREFIX_NUMBER) values (?, ?, ?) returning ID"),
            {card, QStringLiteral("О премии"), QStringLiteral("ОК-7")});
        auto stored = [&] {
            return Db::scalar(QStringLiteral("select PREFIX_NUMBER from DOCUMENT where ID=?"), {doc})
                .toString();
        };
        auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
        std::unique_ptr<TGenMDIForm> w = mainWindow();
        ProbeForm *probe = ProbeForm::open(w.get());

        auto open = [&] {
            return TDocNumberForm::open(w.get(), doc, QStringLiteral("ОК-7"), probe->windowNumber(),
                                        TDocNumberForm::Reply(kind), QStringLiteral("Приказ"));
        };
        TDocNumberForm *f = open();
        QCOMPARE(f->windowTitle(), caption);
        QCOMPARE(f->Value->text(), QStringLiteral("ОК-7"));
        QCOMPARE(f->Value->maxLength(), 100);

        // Blanks only: nothing stored, the dialog stays.
        f->Value->setText(QStringLiteral("   "));
        f->OKBtn->click();
        QVERIFY(w->findChildWindow(f->windowName()));
        QCOMPARE(stored(), QStringLiteral("ОК-7"));

        f->Value->clear();
        f->Value->setFocus();
        typeText(f->Value, QStringLiteral("ОК-7/1 "));
        f->OKBtn->click();
        settle();
        QVERIFY(!w->childWindows().contains(f));
        QCOMPARE(stored(), QStringLiteral("ОК-7/1"));
        w->showChild(probe);
        QCOMPARE(probe->received, (QMap<int, QString>{{kind, "ОК-7/1"}}));

        probe->received.clear();
        f = open();
        f->Value->setText(QStringLiteral("ОК-99"));
        f->CancelBtn->click();
        settle();
        w->showChild(probe);
        QVERIFY(probe->received.isEmpty());
        QCOMPARE(stored(), QStringLiteral("ОК-7/1"));

        // Closing the caller first: the number is stored, nobody is answered.
        f = open();
        probe->closeWindow();
        settle();
        ProbeForm *other = ProbeForm::open(w.get(), QStringLiteral("ProbeB"));
        f->Value->setText(QStringLiteral("ОК-8"));
        f->OKBtn->click();
        settle();
        w->showChild(other);
        QVERIFY(other->received.isEmpty());
        QCOMPARE(stored(), QStringLiteral("ОК-8"));
        w.reset();
        settle();
    }
};

// Two clients at once, on the private server of the test run.
class TstNumberingTwoClients : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    std::unique_ptr<DbConnection> other;
    QString run;
    int dep = 0;

private slots:
    void init() {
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
        if (!fresh) {
            Numbering::issueNumber(card, dep, t);
            Numbering::nextCardNumber(card);
        }
        const int base = fresh ? 0 : 1;

        auto first = std::make_unique<Transaction>();
        QCOMPARE(Numbering::issueNumber(card, dep, t), QStringLiteral("%1/%1").arg(base + 1));
        QCOMPARE(Numbering::nextCardNumber(card), base + 1);

        std::promise<QPair<QString, int>> done;
        std::future<QPair<QString, int>> result = done.get_future();
        std::thread second([&] {
            Db::Use use(*other);
            try {
                Transaction tr;
                const QString n = Numbering::issueNumber(card, dep, t);
                const int c = Numbering::nextCardNumber(card);
                tr.commit();
                done.set_value({n, c});
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
        const bool waited = result.wait_for(std::chrono::milliseconds(700)) == std::future_status::timeout;
        if (commit)
            first->commit();
        first.reset();
        second.join();
        QVERIFY2(waited, "the second client did not wait for the counters the first one holds");
        const QPair<QString, int> got = result.get();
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
        std::thread second([&] {
            Db::Use use(*other);
            try {
                issue(theirs, theirRunning);
            } catch (...) {
                failed = std::current_exception();
            }
        });
        try {
            issue(mine, myRunning);
        } catch (...) {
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
        QCOMPARE(numbers.size(), 2 * kEach);
        QCOMPARE(running.size(), 2 * kEach);
        for (const QString &n : std::as_const(numbers)) {
            const QStringList parts = n.split('-');
            QCOMPARE(parts.size(), 2);
            QCOMPARE(parts[0], parts[1]); // both counters moved together
        }
        QCOMPARE(*std::max_element(running.begin(), running.end()), 2 * kEach);
        QCOMPARE(counters(card, dep, t), QStringLiteral("%1/%1").arg(2 * kEach));
    }
};

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    int status = 0;
    {
        TstNumbering tc;
        status |= QTest::qExec(&tc, argc, argv);
    }
    {
        TstNumberingTwoClients tc;
        status |= QTest::qExec(&tc, argc, argv);
    }
    return status;
}
#include "tst_numbering.moc"
