#pragma once
#include <QList>
#include <QString>

class TDocumentEdit;
class TGenMDIForm;

// The document editor's "Процесс" tab: the elements of the process of the
// shown version with their participants, votes and vote times; and its two
// links, the process card and the editing of the running element's people.
namespace ProcessTab {

// One participant row of an element.
struct Line {
    int step = 1;             // merged over the rows of one step
    QString section;          // merged over the rows of one cell
    bool alternative = false; // a further row of the same cell: "или"
    QString name;
    QString result;
    QString date; // "dd.mm.yy  h:nn" or "—"
};

struct Element {
    int type = 0;
    int row = 0; // live row
    QString title;
    bool running = false;
    QList<Line> lines;
};

struct Content {
    int processId = 0; // 0: the shown version has no process
    QString title;
    QList<Element> elements;
};

// The type's name as the heading of its rows.
QString typeName(int type);
// The process of the version with its elements and participants.
Content load(int documentId, int version);
// Fills the editor's grid with it.
void show(TDocumentEdit *editor, const Content &content);
// Loads and shows the tab for the editor's shown version.
void reload(TDocumentEdit *editor);

// The running element of the document's current process.
struct Running {
    int processId = 0;
    QString processTitle;
    int type = 0;
    int row = 0;
    QString title;
};
Running runningElement(int documentId);

// "Редактировать": the live editor of the running element's people, which
// answers the editor with "NeedRefresh". Nothing happens when nothing runs.
void editRunningElement(TGenMDIForm *main, TDocumentEdit *editor);
// "Открыть процесс": the card of the shown version's process (the current
// one when that version has none).
void openProcess(TGenMDIForm *main, TDocumentEdit *editor);

} // namespace ProcessTab
