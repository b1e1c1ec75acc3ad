// Seeds reference lists and a card of 100 fields and times what reads them:
// the card designer, a document form's read of the card, a list field filled
// from a list of 10,000 entries, and issuing numbers. Statements issued and
// round trips over a slow link and milliseconds per step, embedded and (when a
// server is given) against the server. Prints figures; asserts nothing.
//   bench_cards                                                embedded only
//   bench_cards [--server-only] HOST PORT DATABASE [RTT_PORT]   also (or only) against a server
#include "BenchSupport.h"

#include "cards/CardData.h"
#include "cards/CardsModule.h"
#include "cards/FieldSamples.h"
#include "cards/Numbering.h"
#include "cards/TDocumentCardEditor.h"
#include "core/Db.h"
#include "core/TGenMDIForm.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdlib>
#include <functional>

using namespace TestSupport;

namespace {

QTextStream out(stdout);

// Seeding sizes; the printed summary lines read these same constants.
constexpr int kFields = 100;
constexpr int kLists = 20;
constexpr int kListSize = 50;
constexpr int kBigList = 10000;

// IDs made by seed, which run uses to reach the seeded cards and lists.
struct Seeded {
    int card = 0;    // 100 fields, 40 of them lists
    int bigCard = 0; // one list field on the big list
    int bigList = 0;
    QString cardName;
};

// One insert for the source, then one per entry: the 10,000-entry list is 10,001 statements, which
// is why seeding runs under Bench::Direct.
int addList(const QString &name, int entries) {
    const int id = Db::insertReturningId(
        QStringLiteral("insert into DATA_SOURCE (NAME) values (?) returning ID"), {name});
    for (int i = 0; i < entries; ++i)
        Db::exec(QStringLiteral("insert into DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE) values (?, ?)"),
                 {id, QStringLiteral("%1: значение %2").arg(name).arg(i + 1)});
    return id;
}

// Everything is in one transaction, committed only at the end; the run tag keeps names unique when
// the same server database is seeded again.
Seeded seed(const QString &run) {
    Seeded s;
    Transaction t;
    QList<int> lists;
    for (int i = 0; i < kLists; ++i)
        lists << addList(QStringLiteral("Справочник %1 %2").arg(run).arg(i + 1), kListSize);
    s.bigList = addList(QStringLiteral("Большой справочник %1").arg(run), kBigList);
    s.cardName = QStringLiteral("Карточка на 100 полей %1").arg(run);
    CardData::create(s.cardName, &s.card);
    QList<CardData::CardObject> objs;
    for (int i = 0; i < kFields; ++i) {
        CardData::CardObject o;
        // Every fifth field of each kind group is a list: 40 lists in all.
        const int kinds[] = {CardData::ComboKind, CardData::EditKind, CardData::ComboKind, CardData::MemoKind,
                             CardData::DateKind};
        // The kind cycles through five slots, two of them lists: field 7 has slot 2 and becomes a
        // list on lists[7], field 3 a memo with a text default, and field 4 a date with no
        // default.
        o.kind = kinds[i % 5];
        o.caption = QStringLiteral("Поле %1").arg(i + 1);
        // Widths run from 60 to 99 and repeat every 40 fields.
        o.width = 60 + i % 40;
        if (o.kind == CardData::ComboKind) {
            // With 20 lists and two list slots in every five fields, each list backs two of the 40
            // list fields.
            o.dataLink = lists[i % kLists];
            o.comboDefault = 0;
        } else if (o.kind != CardData::DateKind) {
            o.textDefault = QStringLiteral("Значение по умолчанию %1").arg(i + 1);
        }
        objs << o;
    }
    CardData::saveCard(s.card, {}, objs, QString());
    CardData::create(QStringLiteral("Карточка с большим списком %1").arg(run), &s.bigCard);
    CardData::CardObject big;
    big.kind = CardData::ComboKind;
    big.caption = QStringLiteral("Большой список");
    big.dataLink = s.bigList;
    QList<CardData::CardObject> one{big};
    CardData::saveCard(s.bigCard, {}, one, QString());
    t.commit();
    return s;
}

// The step name is cut to 56 characters and padded on the right (negative width), and the numbers
// are right-aligned under the header printed by run.
void measure(const QString &what, const std::function<void()> &step) {
    const Bench::Cost c = Bench::timed(step);
    out << QStringLiteral("  %1 %2 %3 %4\n")
               .arg(what.left(56), -56)
               .arg(c.statements, 6)
               .arg(Bench::trips(c), 6)
               .arg(c.ms, 7);
    out.flush();
}

void run(const QString &mode) {
    // Milliseconds since the epoch modulo 100,000,000, so the tag repeats only after about 27.8
    // hours.
    const QString runTag = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    loginAs(userIdByLogin(QStringLiteral("admin")));
    QElapsedTimer seeding;
    seeding.start();
    Seeded s;
    {
        // The scope ends before any timed step, so only seeding goes past the slow link, and the
        // measurements use the normal connection.
        Bench::Direct direct;
        s = seed(runTag);
    }
    out << mode
        << QStringLiteral(": seeded %1 lists of %2 entries, one of %3, a card of %4 fields in %5 s\n")
               .arg(kLists)
               .arg(kListSize)
               .arg(kBigList)
               .arg(kFields)
               .arg(seeding.elapsed() / 1000.0, 0, 'f', 1);
    out << QStringLiteral("  %1 %2 %3 %4\n")
               .arg(QStringLiteral("step"), -56)
               .arg(QStringLiteral("stmts"), 6)
               .arg(QStringLiteral("trips"), 6)
               .arg(QStringLiteral("ms"), 7);
    out.flush();

    auto w = mainWindow();
    Cards::install(w.get());

    TDocumentCardEditor *d = nullptr;
    measure(QStringLiteral("designer: open the card of 100 fields (40 lists)"),
            [&] { d = TDocumentCardEditor::open(w.get(), s.card, s.cardName); });
    // Saves the editor opened by the step before; d must still be that window.
    measure(QStringLiteral("designer: save the card of 100 fields"), [&] { d->OKBtnClick(); });
    Bench::closeAll(w.get());

    measure(QStringLiteral("document form: read the card of 100 fields"),
            [&] { CardData::loadForDocument(s.card); });

    const QString bigName = CardData::nameById(s.bigCard);
    measure(QStringLiteral("designer: open a card with a 10,000-entry list"),
            [&] { d = TDocumentCardEditor::open(w.get(), s.bigCard, bigName); });
    // Object 1 is the single list field saved on the big card; its position in the source combo is
    // then looked up by the list's visible name.
    d->selectObject(1);
    const int bigPos = d->ComboDataSource->findText(CardData::visibleSourceName(s.bigList));
    measure(QStringLiteral("designer: choose the 10,000-entry list again"),
            [&] { d->ComboDataSourceChange(bigPos); });
    Bench::closeAll(w.get());

    // Declared outside the timed lambda so that the number of entries filled can be printed after
    // the step.
    TComboBoxSample sample;
    measure(QStringLiteral("document form: fill a field from 10,000 entries"), [&] {
        const CardData::DocumentForm f = CardData::loadForDocument(s.bigCard);
        sample.setEntries(f.entries.value(f.objects.first().dataLink));
    });
    out << QStringLiteral("    entries in the field: %1\n").arg(sample.entries().size());
    // What any reading of that list costs at least: its one select, bare.
    measure(QStringLiteral("bare select of the 10,000 entries"), [&] {
        Db::select(
            QStringLiteral("select STRING_VALUE from DATA_STRINGS where DATA_SOURCE_ID=? and VISIBLE=1 "
                           "order by ID"),
            {s.bigList});
    });

    const int dep = rootDepartment();
    // All 100 numbers are one timed step, so the figures are for the whole batch, not for a single
    // number.
    measure(QStringLiteral("issue 100 numbers \"$ПДР$-$ПДРСЧ$/$ОБЩСЧ$\""), [&] {
        for (int i = 0; i < 100; ++i)
            Numbering::issueNumber(s.card, dep, QStringLiteral("$ПДР$-$ПДРСЧ$/$ОБЩСЧ$"));
    });
}

} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    // Not patient: seeding here is small enough for the normal call timeout.
    return Bench::runModes(Bench::arguments(argc, argv), false, [](const QString &mode, Env &) {
        run(mode);
        return true;
    });
}
