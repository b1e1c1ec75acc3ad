// Participants in separate client processes acting on one element at the
// same moment, on the private server of the test run. The test program starts
// two copies of itself as clients; each takes one action per line and answers
// with its outcome. Every race must leave exactly what one of the two serial
// orders leaves: no vote, remark or log entry lost or doubled, the element
// finished and the process moved on once.
#include "StageFixtures.h"

#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Actions as the client understands them: + agreed or signed, - sent back.
StageActions::Result act(const QString &what, const StageActions::Actor &a) {
    using StageActions::Objection;
    const QString text = QStringLiteral("Поправить");
    if (a.stateStep == 5)
        return StageActions::examine(a);
    if (a.stateStep == 3)
        return what == QLatin1String("+") ? StageActions::sign(a)
                                          : StageActions::objectToSigning(a, Objection::ToImprove, text);
    return what == QLatin1String("+") ? StageActions::agree(a)
                                      : StageActions::objectToAgreement(a, Objection::ToImprove, text);
}

int clientMain() {
    Env env(Env::Data::Empty, false);
    if (!useServer(env))
        return 2;
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        // "<start ms> <+|-> <document> <user> <stage>": both clients wait for
        // the same moment, so their transactions overlap.
        QStringList p = QString::fromStdString(line).split(QLatin1Char(' '));
        if (p.size() != 5)
            break;
        const qint64 at = p.takeFirst().toLongLong();
        while (QDateTime::currentMSecsSinceEpoch() < at)
            std::this_thread::yield();
        QString answer;
        try {
            const auto r = act(p[0], {p[1].toInt(), p[2].toInt(), p[3].toInt()});
            answer = r.outcome == StageActions::Outcome::Done      ? QStringLiteral("D")
                     : r.outcome == StageActions::Outcome::Handled ? QStringLiteral("H")
                                                                   : QStringLiteral("?");
        } catch (const DbError &e) {
            answer = QStringLiteral("E ") + e.text().simplified();
        }
        std::cout << answer.toStdString() << std::endl;
    }
    return 0;
}

} // namespace

class TstRace : public QObject, private StageFixtures {
    Q_OBJECT
    std::unique_ptr<Env> env;
    QProcess clients[2];

    // One racer: who does what.
    struct Move {
        QChar who;
        QString what;
    };

    QString command(const Fixture &f, const Move &m, qint64 at = 0) const {
        return QStringLiteral("%1 %2 %3 %4 %5\n")
            .arg(at)
            .arg(m.what)
            .arg(f.doc)
            .arg(users.value(m.who))
            .arg(f.stage);
    }
    QString answer(QProcess &c) {
        while (!c.canReadLine())
            if (!c.waitForReadyRead(60000))
                return QStringLiteral("no answer");
        return QString::fromUtf8(c.readLine()).trimmed();
    }

    // The table of the participants' rows of an element type and its key.
    static std::pair<const char *, const char *> voteRows(int type) {
        switch (type) {
        case 2:
            return {"DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID"};
        case 3:
            return {"DOCUMENT_AGREE_ROUTE", "AGREE_ID"};
        case 4:
            return {"DOCUMENT_SIGNATURE_MEMBERS", "SIGNATURE_ID"};
        default:
            return {"DOCUMENT_EXAMINATION_MEMBERS", "EXAMINATION_ID"};
        }
    }

    // Everything the element's actions write, independent of row IDs and times.
    QString snapshot(const Fixture &f, int type) const {
        QHash<int, QChar> letters;
        for (auto it = users.begin(); it != users.end(); ++it)
            letters[it.value()] = it.key();
        letters[author] = QLatin1Char('@');
        QStringList lines;
        const auto [table, key] = voteRows(type);
        for (const Row r : Db::select(QStringLiteral("select USER_ID, VOTE from %1 where %2=? and ACTUAL=1")
                                          .arg(QLatin1String(table), QLatin1String(key)),
                                      {f.row}))
            lines << QStringLiteral("vote %1 %2").arg(letters.value(r.toInt("USER_ID"))).arg(r.str("VOTE"));
        for (const char *log : {"DOCUMENT_ACTIONS", "DOCUMENT_REMARKS"})
            for (const Row r : Db::select(QStringLiteral("select USER_ID, STATE_STEP, MESSAGE_TEXT from %1"
                                                         " where DOCUMENT_ID=?")
                                              .arg(QLatin1String(log)),
                                          {f.doc}))
                lines << QStringLiteral("%1 %2 %3 %4")
                             .arg(QLatin1String(log), letters.value(r.toInt("USER_ID")), r.str("STATE_STEP"),
                                  r.str("MESSAGE_TEXT"));
        for (const Row r :
             Db::select("select PLACE_ITEM, START_DATETIME, FINISH_DATETIME from PROCESS_ELEMENT"
                        " where PROCESS_ID=?",
                        {f.process}))
            lines << QStringLiteral("element %1 started %2 finished %3")
                         .arg(r.str("PLACE_ITEM"))
                         .arg(!r.isNull("START_DATETIME"))
                         .arg(!r.isNull("FINISH_DATETIME"));
        lines << QStringLiteral("row %1 next %2 document %3 ended %4")
                     .arg(status(stageTable(type), f.row))
                     .arg(Db::select(QStringLiteral("select STATUS from %1 where ID=?")
                                         .arg(QLatin1String(stageTable(nextType(type)))),
                                     {f.next})
                              .first()
                              .str("STATUS"))
                     .arg(docStatus(f.doc))
                     .arg(processEnded(f.process));
        std::sort(lines.begin(), lines.end());
        return lines.join(QLatin1Char('\n'));
    }
    static int nextType(int type) { return type == 6 ? 4 : 6; }

    // Runs the prelude in this process, then the two moves.
    Fixture prepare(int type, const QString &people, const QList<Move> &prelude) {
        Fixture f = start(type, people, nextType(type));
        for (const Move &m : prelude) {
            const auto a = actor(f, m.who);
            if (act(m.what, a).outcome != Outcome::Done)
                qFatal("the prelude of a race failed");
        }
        return f;
    }

private slots:
    void initTestCase() {
        env = std::make_unique<Env>(Env::Data::Empty, false);
        if (!useServer(*env))
            QSKIP("no Firebird server was started for this run (ORVELIN_TEST_SERVER_HOST/DB)");
        addPeople(QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000));
        for (QProcess &c : clients) {
            c.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            c.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--client")});
            QVERIFY(c.waitForStarted());
        }
        for (QProcess &c : clients)
            QCOMPARE(answer(c), QStringLiteral("ready"));
    }
    void cleanupTestCase() {
        for (QProcess &c : clients) {
            if (c.state() == QProcess::NotRunning)
                continue;
            c.closeWriteChannel();
            if (!c.waitForFinished(10000))
                c.kill();
        }
        env.reset();
    }

    void lastTwoMoves_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("people");
        QTest::addColumn<QString>("prelude"); // who agreed or signed before the race
        QTest::addColumn<QString>("moves");   // the two racers: "B+ C+"
        QTest::newRow("signing, last two members") << 4 << "ABC"
                                                   << "A"
                                                   << "B+ C+";
        QTest::newRow("signing, sign against send back") << 4 << "AB"
                                                         << ""
                                                         << "A+ B-";
        QTest::newRow("agreement, two sections") << 3 << "1.1:A 1.2:B 2.1:C"
                                                 << ""
                                                 << "A+ B+";
        QTest::newRow("agreement, last cells of the last step") << 3 << "1.1:C 2.1:A 2.2:B"
                                                                << "C"
                                                                << "A+ B+";
        QTest::newRow("agreement, two alternatives of one cell") << 3 << "1.1:AB 2.1:C"
                                                                 << ""
                                                                 << "A+ B+";
        QTest::newRow("familiarisation, last two members") << 6 << "AB"
                                                           << ""
                                                           << "A+ B+";
    }
    void lastTwoMoves() {
        QFETCH(int, type);
        QFETCH(QString, people);
        QFETCH(QString, prelude);
        QFETCH(QString, moves);
        QList<Move> before;
        for (const QChar c : prelude)
            before << Move{c, QStringLiteral("+")};
        const QStringList m = moves.split(QLatin1Char(' '));
        const Move x{m[0][0], m[0].mid(1)}, y{m[1][0], m[1].mid(1)};

        // What each serial order leaves.
        QMultiHash<QString, QString> serial; // outcomes "x y" -> snapshot
        for (const auto &[first, second] : {std::pair{x, y}, std::pair{y, x}}) {
            const Fixture f = prepare(type, people, before);
            clients[0].write(command(f, first).toUtf8());
            const QString a = answer(clients[0]);
            clients[1].write(command(f, second).toUtf8());
            const QString b = answer(clients[1]);
            const QString outcomes = first.who == x.who ? a + ' ' + b : b + ' ' + a;
            serial.insert(outcomes, snapshot(f, type));
        }

        constexpr int kRaces = 10;
        for (int i = 0; i < kRaces; ++i) {
            const Fixture f = prepare(type, people, before);
            // The racers' own rows are held until both clients have begun, so
            // both are inside their transactions when the gate opens, however
            // the machine schedules them.
            auto gate = std::make_unique<Transaction>();
            const auto [table, key] = voteRows(type);
            Db::exec(QStringLiteral("update %1 set VOTE=VOTE where %2=? and USER_ID in (?, ?) and ACTUAL=1")
                         .arg(QLatin1String(table), QLatin1String(key)),
                     {f.row, users.value(x.who), users.value(y.who)});
            const qint64 at = QDateTime::currentMSecsSinceEpoch() + 20;
            clients[0].write(command(f, x, at).toUtf8());
            clients[1].write(command(f, y, at).toUtf8());
            for (QProcess &c : clients)
                c.waitForBytesWritten();
            QThread::msleep(150);
            gate->commit();
            gate.reset();
            const QString outcomes = answer(clients[0]) + ' ' + answer(clients[1]);
            QVERIFY2(serial.contains(outcomes),
                     qPrintable(QStringLiteral("race %1: outcomes %2, serial orders give %3")
                                    .arg(i)
                                    .arg(outcomes, QStringList(serial.keys()).join(QStringLiteral(" / ")))));
            const QString got = snapshot(f, type);
            QVERIFY2(serial.values(outcomes).contains(got),
                     qPrintable(QStringLiteral("race %1 left:\n%2\nserial orders left:\n%3")
                                    .arg(i)
                                    .arg(got, serial.values(outcomes).join(QStringLiteral("\n--\n")))));
        }
    }
};

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    if (argc > 1 && std::string(argv[1]) == "--client")
        return clientMain();
    TstRace tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_race.moc"
