#pragma once
#include <QDate>
#include <QList>
#include <QString>

#include "DocumentListData.h"

// What the document search asks for. The search window fills it, hands it to
// the list window as text, and the list window turns it into a condition with
// every typed value bound.
namespace DocumentSearch {

// A value of one field of the chosen card, by its position in the card.
struct FieldCriterion {
    int place = 0; // 1-based, as the document stores PLACE_ITEM
    int kind = 0;  // field kind 1..8 (4, files, never takes part)
    QString text;  // kinds 1, 2: a phrase; 3: the chosen entry; 8: "dd.mm.yyyy"
    int refId = 0; // kinds 5, 6, 7
    bool operator==(const FieldCriterion &) const = default;
};

struct Criteria {
    QString name;           // in the name, taken literally
    QString number;         // in the registration number, taken literally
    qint64 cardNumber = -1; // running number within the card; -1 none
    int cardId = 0;
    int status = -1; // 0 project, 1 in force, 2 cancelled; -1 none
    int state = 0;   // 1..6 stages, 7 archive; 0 none
    QDate created, registered, cancelled, archived;
    QList<FieldCriterion> fields;

    bool isEmpty() const;
    QString toText() const;
    // Criteria from toText; empty criteria for any other text.
    static Criteria fromText(const QString &text);
    bool operator==(const Criteria &) const = default;
};

// The criteria as condition lines, joined with " and " (empty for none).
DocumentList::Condition condition(const Criteria &c);
// The user's documents that meet the criteria, whatever their keeping time.
QList<DocumentList::Item> items(const Criteria &c, int me);

} // namespace DocumentSearch
