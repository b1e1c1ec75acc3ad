/*
 * Fills the process tab of a document editor and opens editors for its running element. load finds
 * the newest launched process of the shown document version. It reads that process's elements in
 * order, each with lines taken from the table its type uses: a route, members, the registration or
 * the mission's discussion. show lays these out in the editor's HTML grid as a heading row per
 * element, then a row per line, merging the step and section columns. runningElement and
 * editRunningElement use the newest launched process of any version and open its first running
 * element. openProcess opens the process window.
 */
#include "ProcessTab.h"
#include "ElementTypes.h"

#include "ProcessWindows.h"
#include "TemplateData.h"
#include "core/Db.h"
#include "core/HtmlGrid.h"
#include "core/SearchSql.h"
#include "documents/TDocumentEdit.h"
#include "missions/TMissionEditForm.h"

#include <QHeaderView>
#include <QLabel>
#include <QPalette>

namespace ProcessTab {
namespace {

using namespace ElementTypes;

const QColor kHeadingBackground(0xF4, 0xF4, 0xF4);
const QColor kFirstColumn(0xF8, 0xF9, 0xFA);
const QString kNone = QStringLiteral("—");

// Null shows the dash. Two spaces separate date and time, and the hour is not zero-padded.
QString timeText(const Row &r, const QString &column) {
    if (r.isNull(column))
        return kNone;
    return r.dateTime(column).toString(QStringLiteral("dd.MM.yy  h:mm"));
}

QString voteText(int type, const Row &r) {
    // A null VOTE counts as 0, the not-voted text. Codes outside a type's known ones fall to that
    // text as well; types not listed, examination included, know only 1.
    const int vote = r.isNull(QStringLiteral("VOTE")) ? 0 : r.toInt(QStringLiteral("VOTE"));
    switch (type) {
    case TypeConsider:
        return vote == 1   ? QStringLiteral("В работу")
               : vote == 2 ? QStringLiteral("В архив")
                           : QStringLiteral("Не рассмотрен");
    case TypeAgree:
        return vote == 1   ? QStringLiteral("Согласовано")
               : vote == 2 ? QStringLiteral("На доработку")
               : vote == 3 ? QStringLiteral("Замечания")
                           : QStringLiteral("Не согласован");
    case TypeSignature:
        // Signed with remarks is signed too; it says so.
        return vote == 1   ? QStringLiteral("Подписано")
               : vote == 2 ? QStringLiteral("На доработку")
               : vote == 3 ? QStringLiteral("Замечания")
                           : QStringLiteral("Не подписан");
    default:
        return vote == 1 ? QStringLiteral("Ознакомлен") : QStringLiteral("Не ознакомлен");
    }
}

// The vote time only for a vote actually cast.
QString voteTime(const Row &r) {
    // Without a vote the dash shows even when VOTE_DATETIME holds a time.
    return r.toInt(QStringLiteral("VOTE")) > 0 ? timeText(r, QStringLiteral("VOTE_DATETIME")) : kNone;
}

// Any type other than TypeAgree reads the consider tables. Rows come sorted by step, section and
// name, which the alternative test below depends on.
QList<Line> routeLines(int type, int row) {
    const QString table = type == TypeAgree ? QStringLiteral("DOCUMENT_AGREE_ROUTE")
                                            : QStringLiteral("DOCUMENT_CONSIDER_ROUTE");
    const QString key = type == TypeAgree ? QStringLiteral("AGREE_ID") : QStringLiteral("CONSIDER_ID");
    QList<Line> out;
    int lastStep = -1, lastSection = -1;
    for (const Row r : Db::select(QStringLiteral("select R.STEP_ITEM, R.SECTION_ITEM, U.NAME, R.VOTE,"
                                                 " R.VOTE_DATETIME from %1 R join USERS U on U.ID=R.USER_ID"
                                                 " where R.%2=? and R.ACTUAL=1"
                                                 " order by R.STEP_ITEM, R.SECTION_ITEM, U.NAME")
                                      .arg(table, key),
                                  {row})) {
        Line l;
        l.step = r.toInt(QStringLiteral("STEP_ITEM"));
        const int section = r.toInt(QStringLiteral("SECTION_ITEM"));
        l.section = QString::number(section);
        // A line with the same step and section as the one before is an alternative to it. E.g.
        // (1,1) A, (1,1) B, (1,2) C makes only B an alternative. The -1 starts mean the first line
        // never is one.
        l.alternative = l.step == lastStep && section == lastSection;
        l.name = r.str(QStringLiteral("NAME"));
        l.result = voteText(type, r);
        l.date = voteTime(r);
        lastStep = l.step;
        lastSection = section;
        out << l;
    }
    return out;
}

// No step or section is set, so every member line carries the same step and show puts them all
// under one step.
QList<Line> memberLines(int type, int row) {
    const bool signing = type == TypeSignature;
    const QString table = signing ? QStringLiteral("DOCUMENT_SIGNATURE_MEMBERS")
                                  : QStringLiteral("DOCUMENT_EXAMINATION_MEMBERS");
    const QString key = signing ? QStringLiteral("SIGNATURE_ID") : QStringLiteral("EXAMINATION_ID");
    QList<Line> out;
    for (const Row r : Db::select(QStringLiteral("select U.NAME, M.VOTE, M.VOTE_DATETIME from %1 M"
                                                 " join USERS U on U.ID=M.USER_ID where M.%2=? and M.ACTUAL=1"
                                                 " order by U.NAME")
                                      .arg(table, key),
                                  {row})) {
        Line l;
        l.name = r.str(QStringLiteral("NAME"));
        l.result = voteText(type, r);
        l.date = voteTime(r);
        out << l;
    }
    return out;
}

// Inner joins drop the line when the document or user row is missing, and the element then shows
// its heading only.
QList<Line> registrationLines(int row) {
    QList<Line> out;
    const Rows rows = Db::select(QStringLiteral("select D.PREFIX_NUMBER, D.REGISTER_DATETIME, U.NAME"
                                                " from REGISTRATION R join DOCUMENT D on D.ID=R.DOCUMENT_ID"
                                                " join USERS U on U.ID=R.USER_ID where R.ID=?"),
                                 {row});
    for (const Row r : rows) {
        Line l;
        // Section 1 gives the line a cell label, as on route lines.
        l.section = QStringLiteral("1");
        l.name = r.str(QStringLiteral("NAME"));
        const QString number = r.str(QStringLiteral("PREFIX_NUMBER")).trimmed();
        // A blank or whitespace-only prefix number counts as not registered, and the dash then
        // replaces the time.
        l.result = number.isEmpty() ? QStringLiteral("Не зарегистрирован") : number;
        l.date = number.isEmpty() ? kNone : timeText(r, QStringLiteral("REGISTER_DATETIME"));
        out << l;
    }
    return out;
}

// The mission's author, worker and work group, each with how often and when
// last they wrote in its discussion.
QList<Line> missionLines(int row) {
    QList<Line> out;
    // row is bound five times, once per placeholder. A user who is author, worker and group member
    // at once appears once, because USERS is filtered by membership rather than joined.
    const Rows rows = Db::select(
        QStringLiteral("select U.NAME, (select count(*) from MISSION_ACTIONS A where A.MISSION_ID=?"
                       " and A.USER_ID=U.ID) as X, (select max(A.MESSAGE_DATETIME) from MISSION_ACTIONS A"
                       " where A.MISSION_ID=? and A.USER_ID=U.ID) as LAST_TIME from USERS U"
                       " where U.ID in (select CREATOR_ID from MISSION where ID=?)"
                       " or U.ID in (select WORKER_ID from MISSION where ID=?)"
                       " or U.ID in (select USER_ID from MISSION_WORKGROUP where MISSION_ID=? and ACTUAL=1)"
                       " order by U.NAME"),
        {row, row, row, row, row});
    // Lines are numbered 1, 2, 3 in name order. The result column holds the user's message count,
    // and the time column their latest message or the dash.
    int n = 0;
    for (const Row r : rows) {
        Line l;
        l.section = QString::number(++n);
        l.name = r.str(QStringLiteral("NAME"));
        l.result = QString::number(r.toInt(QStringLiteral("X")));
        l.date = timeText(r, QStringLiteral("LAST_TIME"));
        out << l;
    }
    return out;
}

} // namespace

// Same names as PlanData::typeName, keyed by the ElementTypes codes.
QString typeName(int type) {
    switch (type) {
    case TypeMission:
        return QStringLiteral("Поручение");
    case TypeConsider:
        return QStringLiteral("Рассмотрение документа");
    case TypeAgree:
        return QStringLiteral("Согласование документа");
    case TypeSignature:
        return QStringLiteral("Подписание документа");
    case TypeRegistration:
        return QStringLiteral("Регистрация документа");
    case TypeExamination:
        return QStringLiteral("Ознакомление с документом");
    case TypeExecution:
        return QStringLiteral("Исполнение документа");
    case TypeArchive:
        return QStringLiteral("Отправка документа в архив");
    default:
        return {};
    }
}

// Only the highest ID among launched processes of that version counts. With none, processId stays
// 0, which reload takes as leaving the tab alone.
Content load(int documentId, int version) {
    Content c;
    const Rows p = Db::select(QStringLiteral("select first 1 ID, TITLE from PROCESS_LIST where DOCUMENT_ID=?"
                                             " and PROCESS_VERSION=? and ") +
                                  SearchSql::launchedProcess(QStringLiteral("PROCESS_LIST")) +
                                  QStringLiteral(" order by ID desc"),
                              {documentId, version});
    if (p.isEmpty())
        return c;
    c.processId = p.first().toInt(QStringLiteral("ID"));
    c.title = p.first().str(QStringLiteral("TITLE"));
    const Rows elements =
        Db::select(QStringLiteral("select ELEMENT_ID, ELEMENT_TYPE, TITLE, START_DATETIME, FINISH_DATETIME"
                                  " from PROCESS_ELEMENT where PROCESS_ID=? order by PLACE_ITEM, ID"),
                   {c.processId});
    for (const Row r : elements) {
        Element e;
        e.type = r.toInt(QStringLiteral("ELEMENT_TYPE"));
        e.row = r.toInt(QStringLiteral("ELEMENT_ID"));
        e.title = r.str(QStringLiteral("TITLE"));
        // Running means started and not finished. Waiting and finished elements draw black in
        // show.
        e.running =
            !r.isNull(QStringLiteral("START_DATETIME")) && r.isNull(QStringLiteral("FINISH_DATETIME"));
        switch (e.type) {
        case TypeConsider:
        case TypeAgree:
            e.lines = routeLines(e.type, e.row);
            break;
        case TypeSignature:
        case TypeExamination:
            e.lines = memberLines(e.type, e.row);
            break;
        case TypeRegistration:
            e.lines = registrationLines(e.row);
            break;
        case TypeMission:
        case TypeExecution:
            e.lines = missionLines(e.row);
            break;
        // Archive and unknown types get no lines, only their heading.
        default:
            break;
        }
        c.elements << e;
    }
    return c;
}

void show(TDocumentEdit *editor, const Content &content) {
    // Spans are cleared too; otherwise merges from the previous content would stay over the new
    // rows.
    HtmlGrid *g = editor->ListGrid;
    g->clearSpans();
    g->clearContents();
    g->setRowCount(0);
    g->setColumnCount(6);
    g->setColumnWidth(0, 60);
    g->setColumnWidth(1, 30);
    g->setColumnWidth(2, 30);
    g->setColumnWidth(4, 110);
    g->setColumnWidth(5, 110);
    // Column 3 (names) takes the width left by the fixed columns. Column 0 holds the step, 1 the
    // section, 2 the alternative mark, 4 the result and 5 the time.
    g->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    editor->ProcessNameLabel->setText(content.title);
    // Running elements take the link colour of the process link.
    const QColor running = editor->EditProcessLink->palette().color(QPalette::Link);

    for (const Element &e : content.elements) {
        const QColor colour = e.running ? running : QColor(Qt::black);
        // Every element has its heading, the dispatch one too, even when it
        // comes first and the grid is still empty.
        const int heading = g->rowCount();
        g->insertRow(heading);
        // The type name is escaped because the cell is HTML; the colour is inserted as a #rrggbb
        // name.
        g->setHtml(heading, 0,
                   QStringLiteral("<b><font color=\"%1\">").arg(colour.name()) +
                       typeName(e.type).toHtmlEscaped() + QStringLiteral("</font></b>"));
        // The heading spans all six columns.
        g->mergeCells(heading, 0, 1, g->columnCount());
        g->setCellBackground(heading, 0, kHeadingBackground);

        int stepStart = -1, cellStart = -1;
        for (int i = 0; i < e.lines.size(); ++i) {
            const Line &l = e.lines[i];
            const int r = g->rowCount();
            g->insertRow(r);
            // Lines arrive grouped by step. stepStart and cellStart keep the first row of the step
            // and of the section cell being filled.
            const bool newStep = i == 0 || e.lines[i - 1].step != l.step;
            if (newStep) {
                stepStart = r;
                g->setCentredText(r, 0, QStringLiteral("Шаг %1").arg(l.step));
            }
            // A new section cell opens on a new step or on a line that is not an alternative. An
            // alternative joins the cell above and shows the joining word in column 2.
            if (newStep || !l.alternative) {
                cellStart = r;
                g->setCentredText(r, 1, l.section);
            }
            if (l.alternative)
                g->setCentredText(r, 2, QStringLiteral("или"));
            g->setText(r, 3, l.name);
            g->setCentredText(r, 4, l.result);
            g->setCentredText(r, 5, l.date);
            g->setCellBackground(r, 0, kFirstColumn);
            // Merge once the step (or cell) is known to end here.
            const bool stepEnds = i + 1 == e.lines.size() || e.lines[i + 1].step != l.step;
            const bool cellEnds = stepEnds || !e.lines[i + 1].alternative;
            if (cellEnds && r > cellStart)
                g->mergeCells(cellStart, 1, r - cellStart + 1, 1);
            if (stepEnds && r > stepStart)
                g->mergeCells(stepStart, 0, r - stepStart + 1, 1);
        }
    }
}

void reload(TDocumentEdit *editor) {
    const Content c = load(editor->documentId(), editor->shownVersion());
    // A version without a process of its own leaves the tab as it was.
    if (c.processId != 0)
        show(editor, c);
}

// Unlike load, any version counts. processId stays 0 both when there is no launched process and
// when it has no running element; the first running element by place is taken.
Running runningElement(int documentId) {
    Running out;
    const Rows p = Db::select(QStringLiteral("select first 1 ID, TITLE from PROCESS_LIST where DOCUMENT_ID=?"
                                             " and ") +
                                  SearchSql::launchedProcess(QStringLiteral("PROCESS_LIST")) +
                                  QStringLiteral(" order by ID desc"),
                              {documentId});
    if (p.isEmpty())
        return out;
    const int process = p.first().toInt(QStringLiteral("ID"));
    const Rows e =
        Db::select(QStringLiteral("select first 1 ELEMENT_TYPE, ELEMENT_ID, TITLE from PROCESS_ELEMENT"
                                  " where PROCESS_ID=? and START_DATETIME is not null"
                                  " and FINISH_DATETIME is null order by PLACE_ITEM, ID"),
                   {process});
    if (e.isEmpty())
        return out;
    out.processId = process;
    out.processTitle = p.first().str(QStringLiteral("TITLE"));
    out.type = e.first().toInt(QStringLiteral("ELEMENT_TYPE"));
    out.row = e.first().toInt(QStringLiteral("ELEMENT_ID"));
    out.title = e.first().str(QStringLiteral("TITLE"));
    return out;
}

void editRunningElement(TGenMDIForm *main, TDocumentEdit *editor) {
    const Running r = runningElement(editor->documentId());
    // Without a process or a live row there is nothing to open.
    if (r.processId == 0 || r.row == 0)
        return;
    TemplateData::EditorCall call;
    call.id = r.row;
    call.type = r.type;
    call.caller = editor->windowNumber();
    call.replyKind = TemplateData::kDocumentRefreshKind;
    // The caption is the element title; registration gets a different suffix from every other
    // type.
    call.caption = r.title + (r.type == TypeRegistration ? QStringLiteral(": Регистратор документа")
                                                         : QStringLiteral(": Участники"));
    call.statusText = QStringLiteral("<b>") + r.title.toHtmlEscaped() + QStringLiteral("</b>");
    // Document stages go to ProcessWindows' live editor. Missions and execution open the mission
    // form bound to this process, which replies to this editor window. Archive and unknown types
    // open nothing.
    switch (r.type) {
    case TypeRegistration:
    case TypeConsider:
    case TypeAgree:
    case TypeSignature:
    case TypeExamination:
        ProcessWindows::openLiveEditor(main, QStringLiteral("ProcessState"), call);
        break;
    case TypeMission:
    case TypeExecution: {
        TMissionEditForm::ProcessCall m;
        m.elementType = r.type;
        m.elementTitle = r.title;
        m.processId = r.processId;
        m.documentId = editor->documentId();
        m.missionId = r.row;
        m.caller = editor->windowNumber();
        m.replyKind = TMissionEditForm::kDocumentReply;
        // When no form comes back, the process label is not set.
        if (TMissionEditForm *f = TMissionEditForm::openProcessMission(main, m))
            f->ProcessNameLabel->setText(r.processTitle);
        break;
    }
    default:
        break;
    }
}

void openProcess(TGenMDIForm *main, TDocumentEdit *editor) {
    // The process the tab shows; the current one when that version has none.
    const int doc = editor->documentId();
    const QString launched =
        QStringLiteral(" and ") + SearchSql::launchedProcess(QStringLiteral("PROCESS_LIST"));
    // max over no rows gives one null row, hence the isNull test. A process of the shown version
    // wins; failing that, the newest launched process of any version is used.
    QVariant id = Db::scalar(QStringLiteral("select max(ID) from PROCESS_LIST where DOCUMENT_ID=?"
                                            " and PROCESS_VERSION=?") +
                                 launched,
                             {doc, editor->shownVersion()});
    if (id.isNull() || id.toInt() == 0)
        id = Db::scalar(QStringLiteral("select max(ID) from PROCESS_LIST where DOCUMENT_ID=?") + launched,
                        {doc});
    // Nothing opens when the document has no launched process at all.
    if (id.toInt() != 0)
        ProcessWindows::showProcess(main, id.toInt());
}

} // namespace ProcessTab
