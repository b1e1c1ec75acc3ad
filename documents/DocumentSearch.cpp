/*
 * Turns search criteria into one SQL condition with positional parameters, and carries the
 * criteria as JSON text between windows. condition() appends each active test to a list of parts
 * and pushes its values to params in the same order as its question marks, so the joined text and
 * the parameter list stay aligned. addField does the same for each card field through a subselect
 * on DOCUMENT_OBJECT. isEmpty and items both build the condition and treat an empty text as no
 * criteria.
 */
#include "DocumentSearch.h"

#include "core/SearchSql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace DocumentSearch {

namespace {

// Opens a subselect whose first parameter is the field's place; every case of addField appends
// text that closes its parenthesis.
const QString kFieldHead =
    QStringLiteral("DOCUMENT.ID in (select DOCUMENT_ID from DOCUMENT_OBJECT where PLACE_ITEM=? and ");

// A list field stores all its entries (one a line) and the position of the
// chosen one. It matches when the chosen entry is the text: the entry occurs
// framed by line breaks, and exactly COMBO_INDEX line breaks come before it.
// Entries of one list are unique, so the first occurrence is the only one.
QString chosenEntryTest() {
    const QString lines =
        QStringLiteral("(ascii_char(10) || replace(TEXT_VALUE, ascii_char(13), '') || ascii_char(10))");
    const QString at = QStringLiteral("position(cast(? as varchar(4000)) in ") + lines + QLatin1Char(')');
    const QString before =
        QStringLiteral("substring(") + lines + QStringLiteral(" from 1 for ") + at + QStringLiteral(" - 1)");
    // at occurs three times (once directly, once in each before), hence three bound copies of the
    // framed text. Example: TEXT_VALUE "a\r\nb\r\nc", COMBO_INDEX 1, text "b": lines is
    // "\na\nb\nc\n", "\nb\n" starts at 3, before is "\na" with one line break, equal to
    // COMBO_INDEX, so it matches.
    return QStringLiteral("OBJECT_TYPE=3 and COMBO_INDEX>=0 and ") + at +
           QStringLiteral(">0 and char_length(") + before + QStringLiteral(") - char_length(replace(") +
           before + QStringLiteral(", ascii_char(10), ''))=COMBO_INDEX)");
}

void addField(QStringList &parts, QVariantList &params, const FieldCriterion &f) {
    // Kinds without a case, such as 4, add nothing.
    switch (f.kind) {
    case 1:
    case 2:
        if (f.text.isEmpty())
            return;
        // A field may have changed between one and several lines since older documents were made.
        parts << kFieldHead + QStringLiteral("OBJECT_TYPE in (1, 2) and ") +
                     SearchSql::containsTest(QStringLiteral("TEXT_VALUE")) + QLatin1Char(')');
        params << f.place << SearchSql::containsPattern(f.text);
        return;
    case 3: {
        if (f.text.isEmpty())
            return;
        parts << kFieldHead + chosenEntryTest();
        // Framing with line breaks keeps "b" from matching inside an entry such as "ab".
        const QString framed = QLatin1Char('\n') + f.text + QLatin1Char('\n');
        params << f.place << framed << framed << framed;
        return;
    }
    case 5:
    case 6:
    case 7:
        if (f.refId <= 0)
            return;
        // The kind tells a department's ID from a post's or a user's.
        parts << kFieldHead + QStringLiteral("OBJECT_TYPE=? and COMBO_INDEX=?)");
        // Binds place, then kind, then ID, matching the three question marks in order.
        params << f.place << f.kind << f.refId;
        return;
    case 8:
        // Only a non-empty text that does not start with a space is compared, as exact text.
        if (f.text.isEmpty() || f.text.startsWith(QLatin1Char(' ')))
            return;
        parts << kFieldHead + QStringLiteral("OBJECT_TYPE=8 and TEXT_VALUE=cast(? as varchar(20)))");
        params << f.place << f.text;
        return;
    }
}

const char *const kDateKeys[] = {"created", "registered", "cancelled", "archived"};

QDate *dateOf(Criteria &c, int i) {
    QDate *dates[] = {&c.created, &c.registered, &c.cancelled, &c.archived};
    // i must be 0..3; the order matches kDateKeys, which toText and fromText rely on to pair each
    // date with its key.
    return dates[i];
}

} // namespace

bool Criteria::isEmpty() const {
    // Built from the full condition, so criteria whose only entries add no part (an empty text, a
    // kind-4 field, state 0) count as empty.
    return condition(*this).sql.isEmpty();
}

QString Criteria::toText() const {
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("number"), number);
    o.insert(QStringLiteral("cardNumber"), double(cardNumber));
    o.insert(QStringLiteral("card"), cardId);
    o.insert(QStringLiteral("status"), status);
    o.insert(QStringLiteral("state"), state);
    // dateOf needs a non-const Criteria, hence the copy.
    Criteria copy = *this;
    for (int i = 0; i < 4; ++i)
        o.insert(QString::fromLatin1(kDateKeys[i]), dateOf(copy, i)->toString(Qt::ISODate));
    QJsonArray list;
    for (const FieldCriterion &f : fields)
        list.append(QJsonObject{{QStringLiteral("place"), f.place},
                                {QStringLiteral("kind"), f.kind},
                                {QStringLiteral("text"), f.text},
                                {QStringLiteral("ref"), f.refId}});
    o.insert(QStringLiteral("fields"), list);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

Criteria Criteria::fromText(const QString &text) {
    Criteria c;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return c;
    const QJsonObject o = doc.object();
    c.name = o.value(QStringLiteral("name")).toString();
    c.number = o.value(QStringLiteral("number")).toString();
    // Missing keys restore the "none" defaults: -1 for cardNumber and status, 0 for the rest.
    c.cardNumber = qint64(o.value(QStringLiteral("cardNumber")).toDouble(-1));
    c.cardId = o.value(QStringLiteral("card")).toInt();
    c.status = o.value(QStringLiteral("status")).toInt(-1);
    c.state = o.value(QStringLiteral("state")).toInt();
    for (int i = 0; i < 4; ++i)
        *dateOf(c, i) = QDate::fromString(o.value(QString::fromLatin1(kDateKeys[i])).toString(), Qt::ISODate);
    const QJsonArray list = o.value(QStringLiteral("fields")).toArray();
    for (const QJsonValue &v : list) {
        const QJsonObject f = v.toObject();
        c.fields.append({f.value(QStringLiteral("place")).toInt(), f.value(QStringLiteral("kind")).toInt(),
                         f.value(QStringLiteral("text")).toString(), f.value(QStringLiteral("ref")).toInt()});
    }
    return c;
}

DocumentList::Condition condition(const Criteria &c) {
    QStringList parts;
    QVariantList params;
    if (!c.name.isEmpty()) {
        parts << SearchSql::containsTest(QStringLiteral("DOCUMENT.NAME"));
        params << SearchSql::containsPattern(c.name);
    }
    if (!c.number.isEmpty()) {
        parts << SearchSql::containsTest(QStringLiteral("DOCUMENT.PREFIX_NUMBER"));
        params << SearchSql::containsPattern(c.number);
    }
    if (c.cardNumber >= 0) {
        parts << QStringLiteral("DOCUMENT.USECARD_NUMBER=?");
        params << c.cardNumber;
    }
    if (c.cardId > 0) {
        parts << QStringLiteral("DOCUMENT.DOCUMENT_CARD_ID=?");
        params << c.cardId;
    }
    // Statuses 0 and 1 tell projects from registered documents by whether a number was given.
    switch (c.status) {
    case 0:
        parts << QStringLiteral("DOCUMENT.PREFIX_NUMBER is null");
        break;
    case 1:
        parts << QStringLiteral("DOCUMENT.PREFIX_NUMBER is not null");
        break;
    case 2:
        parts << QStringLiteral("DOCUMENT.DESTROYED=1");
        break;
    }
    if (c.state >= 1 && c.state <= 7) {
        parts << QStringLiteral("DOCUMENT.STATUS=?");
        params << c.state;
    }
    SearchSql::addDay(parts, params, QStringLiteral("DOCUMENT.CREATE_DATETIME"), c.created);
    SearchSql::addDay(parts, params, QStringLiteral("DOCUMENT.REGISTER_DATETIME"), c.registered);
    // A cancellation date also restricts the search to cancelled documents, and filters on the
    // archive time.
    if (c.cancelled.isValid()) {
        parts << QStringLiteral("DOCUMENT.DESTROYED=1");
        SearchSql::addDay(parts, params, QStringLiteral("DOCUMENT.ARCHIVE_DATETIME"), c.cancelled);
    }
    SearchSql::addDay(parts, params, QStringLiteral("DOCUMENT.ARCHIVE_DATETIME"), c.archived);
    for (const FieldCriterion &f : c.fields)
        addField(parts, params, f);
    return {parts.join(QStringLiteral(" and ")), params, {}, {}};
}

QList<DocumentList::Item> items(const Criteria &c, int me) {
    const DocumentList::Condition criteria = condition(c);
    if (criteria.sql.isEmpty())
        return {};
    return DocumentList::items(DocumentList::searchCondition(criteria, me), me, true);
}

} // namespace DocumentSearch
