// A document's whole road as its participants walk it, each in their own
// session through the windows: created from a card, launched, considered,
// agreed in two steps with sections and alternatives, sent back with a remark,
// returned to work as version 2 with a new file, agreed again, signed by
// three, registered with a number, read, executed by a mission and archived.
// Once in this process with a session per participant, once with every
// participant in a client process of their own against the server.
#include "tests/support/TestSupport.h"

#include "cards/FieldSamples.h"
#include "cards/TAttachmentSample.h"
#include "cards/TDocNumberForm.h"
#include "core/Attachments.h"
#include "core/Db.h"
#include "core/HtmlGrid.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "documents/DocumentWindows.h"
#include "documents/DocumentsModule.h"
#include "documents/TDocumentEdit.h"
#include "documents/TDocumentForm.h"
#include "documents/TSelectDocumentCardForm.h"
#include "documents/TSelectDocumentForm.h"
#include "missions/MissionsModule.h"
#include "missions/TMissionEditForm.h"
#include "processes/ProcessesModule.h"
#include "processes/StageDialogs.h"
#include "processes/TProcessMaster.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <iostream>
#include <string>

using namespace TestSupport;

namespace {

// Delivers pending events and then the deferred deletes, so windows closed with deleteLater are
// really destroyed before the next lookup by child() can find them again.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs f on the modal dialog the next click opens.
template <class Dialog> void onDialog(std::function<void(Dialog *)> f) {
    // The zero timer fires inside the event loop of the modal dialog that the following click
    // opens. If the active modal widget is not a Dialog, the handler does nothing, and the step
    // then fails on its later checks instead of here.
    QTimer::singleShot(0, [f] {
        if (auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
            f(d);
    });
}

// Returns from the enclosing function, which must return QString, a text naming the failed
// condition and the reason. Every step function returns an empty string when it succeeds, and
// callers test isEmpty().
#define ROAD_CHECK(cond, text)                                                                               \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            return QStringLiteral("%1: %2").arg(QLatin1String(#cond), QStringLiteral(text));                 \
    } while (0)

// build appends the run suffix to the card and plan names, so create and launch match them by
// prefix or substring. The document name has no suffix, which is why documentId takes the highest
// ID.
constexpr auto kCardName = "Служебная записка";
constexpr auto kPlanName = "Путь записки";
constexpr auto kDocName = "О ремонте кровли";

// Walks the main window's child windows in list order and returns the first one of type T, or
// nullptr when none is open.
template <class T> T *child(TGenMDIForm *w) {
    for (TChildForm *c : w->childWindows())
        if (auto *f = qobject_cast<T *>(c))
            return f;
    return nullptr;
}

// One participant's main window, with every subsystem installed.
struct Desk {
    // The window is created in the member initializer, so it exists before the constructor body
    // installs the three modules into it.
    std::unique_ptr<TGenMDIForm> w = mainWindow();
    Msg::Recorder rec;
    Desk() {
        Documents::install(w.get());
        Missions::install(w.get());
        Processes::install(w.get());
    }
    // Resetting w here destroys the window and its children while rec still exists. Left to the
    // implicit destruction order, rec would go first, since it is declared after w.
    ~Desk() {
        w.reset();
        settle();
    }
    // Joins the texts of every recorded message with " | ", for use in failure texts.
    QString shown() const {
        QStringList texts;
        for (const auto &s : rec.shown)
            texts << s.text;
        return texts.join(QStringLiteral(" | "));
    }
};

// Takes the newest document with this name, so documents left by earlier runs on a shared server
// are ignored. With no match the null scalar converts to 0, which create reports as "no document
// stored".
int documentId() {
    return Db::scalar(QStringLiteral("select max(ID) from DOCUMENT where NAME=?"),
                      {QString::fromUtf8(kDocName)})
        .toInt();
}

// The in-box category by its code: the document must be there, bold, and
// opening it opens its editor (or its mission at execution).
QString openFromInbox(Desk &d, int category, int doc) {
    // Opens the list in its by-type entry and switches it to the given category. It then scans the
    // ID column for the document; when several rows match, the last one is selected. Rows without
    // an ID item are skipped.
    TDocumentForm *list = TDocumentForm::showFor(d.w.get(), TDocumentForm::Entry::ByType);
    ROAD_CHECK(list, "no document list");
    list->showCategory(category);
    int row = -1;
    for (int r = 0; r < list->Grid->rowCount(); ++r)
        if (list->Grid->item(r, TDocumentForm::IdColumn) &&
            list->Grid->item(r, TDocumentForm::IdColumn)->text().toInt() == doc)
            row = r;
    ROAD_CHECK(row >= 0, "the document is not in the in-box");
    list->Grid->selectRow(row);
    // Opening from the list is what puts a TDocumentEdit (or, at execution, a TMissionEditForm)
    // among the child windows that editorOf and child() search afterwards.
    list->OpenBtnClick();
    settle();
    return {};
}

// Only the first open editor is returned, so every step starts in a fresh Desk to keep earlier
// editors out of the way.
TDocumentEdit *editorOf(Desk &d) {
    return child<TDocumentEdit>(d.w.get());
}

// arm: runs just before the click, so a dialog handler is set up for the
// dialog that click opens and for no earlier one.
QString stageClick(Desk &d, int category, int doc, const char *button,
                   const std::function<void()> &arm = {}) {
    // Order of work: open the document from the in-box, find the named stage button in the editor,
    // arm any dialog handler, click, and settle. The button must exist and not be hidden; a hidden
    // one means the stage is not this user's to act on.
    if (QString e = openFromInbox(d, category, doc); !e.isEmpty())
        return e;
    TDocumentEdit *e = editorOf(d);
    ROAD_CHECK(e, "no editor opened");
    auto *b = e->findChild<QPushButton *>(QLatin1String(button));
    ROAD_CHECK(b && !b->isHidden(), "the stage button is not offered");
    if (arm)
        arm();
    b->click();
    settle();
    // Any recorded message counts as a failure, including the warning an editor shows when the
    // action is refused.
    ROAD_CHECK(d.rec.shown.isEmpty(), "a message was shown");
    return {};
}

// --- the steps, each as its participant does it

QString create(Desk &d) {
    // The chooser must offer exactly one card whose name contains the card name. Choosing it and
    // pressing OK opens the editor for the new document.
    DocumentWindows::chooseCardForNewDocument(d.w.get(), false);
    auto *chooser = child<TSelectDocumentCardForm>(d.w.get());
    ROAD_CHECK(chooser, "no card chooser");
    const auto found = chooser->DocumentCardList->findItems(QString::fromUtf8(kCardName), Qt::MatchContains);
    ROAD_CHECK(found.size() == 1, "the card is not offered");
    chooser->DocumentCardList->setCurrentItem(found.first());
    chooser->OKBtn->click();
    settle();
    TDocumentEdit *e = editorOf(d);
    ROAD_CHECK(e, "no editor for the new document");
    // Field 0 is the title field from PLACE_ITEM 1 of the card that build writes. QList::value
    // gives nullptr when the field is missing, so qobject_cast fails cleanly and the check reports
    // it.
    auto *title = qobject_cast<TEditSample *>(e->fieldWidgets().value(0));
    ROAD_CHECK(title, "no title field");
    title->setText(QString::fromUtf8(kDocName));
    e->OKBtn->click();
    settle();
    ROAD_CHECK(documentId() > 0, "no document stored");
    return {};
}

QString launch(Desk &d) {
    // Opens the launch wizard from the side button and picks the last scheme row whose column 1
    // starts with the plan name. The run suffix keeps this unambiguous on a shared server.
    d.w->sideButton(QStringLiteral("ProcessMasterBtn"))->click();
    auto *m = child<TProcessMaster>(d.w.get());
    ROAD_CHECK(m, "no launch wizard");
    int row = -1;
    for (int r = 0; r < m->Grid->rowCount(); ++r)
        if (m->Grid->item(r, 1) && m->Grid->item(r, 1)->text().startsWith(QString::fromUtf8(kPlanName)))
            row = r;
    ROAD_CHECK(row >= 0, "the scheme is not offered");
    m->Grid->selectRow(row);
    m->ToStep2Btn->click();
    m->ToStep3Btn->click();
    // The picker must show exactly one document, the project just created, because the step
    // selects row 0 without checking its name.
    m->SelectDocumentBtn->click();
    settle();
    auto *picker = child<TSelectDocumentForm>(d.w.get());
    ROAD_CHECK(picker && picker->Grid->rowCount() == 1, "the project is not offered");
    picker->Grid->selectRow(0);
    picker->OkBtn->click();
    settle();
    // activated() is called directly after the picker closes, before moving to step 4.
    m->activated();
    m->ToStep4Btn->click();
    m->FinishBtn->click();
    settle();
    ROAD_CHECK(d.rec.shown.isEmpty(), "the wizard showed a message");
    return {};
}

QString consider(Desk &d, int doc) {
    // Category 1 in-box; the considering remark dialog is filled and confirmed from inside its own
    // modal loop.
    return stageClick(d, 1, doc, "ConsiderToWorkBtn", [] {
        onDialog<TConsiderRemarkForm>([](TConsiderRemarkForm *f) {
            f->ConsiderRemark->setPlainText(QStringLiteral("Согласовать и подписать"));
            f->OKBtn->click();
        });
    });
}

QString sendBack(Desk &d, int doc) {
    // Category 2 in-box. The remark "Нет сметы" is the one checkArchive later expects to find
    // exactly once among the document's remarks.
    return stageClick(d, 2, doc, "NoAgreeBtn", [] {
        onDialog<TRemarkForm>([](TRemarkForm *f) {
            f->Remark->setPlainText(QStringLiteral("Нет сметы"));
            f->OKBtn->click();
        });
    });
}

// The author adds the new file to version 2 and returns the document to work.
QString returnToWork(Desk &d, int doc, const QString &file) {
    // He finds it among his own documents in agreement.
    if (QString e = openFromInbox(d, 12, doc); !e.isEmpty())
        return e;
    // The editor must show version 2: sending back has raised the document to a new version, and
    // the new file is attached to that version.
    TDocumentEdit *e = editorOf(d);
    ROAD_CHECK(e, "no editor opened");
    ROAD_CHECK(!e->ReturnToWorkBtn->isHidden(), "no return to work offered");
    ROAD_CHECK(e->DocVersion->value() == 2, "the editor does not show version 2");
    // Field 1 is the file field from PLACE_ITEM 2, which has object type 4 in build.
    auto *attachments = qobject_cast<TAttachmentSample *>(e->fieldWidgets().value(1));
    ROAD_CHECK(attachments, "no file field");
    attachments->addNew(file);
    // The answer is queued before the click so the confirmation box returns Yes. Exactly one
    // message, that confirmation, may be recorded.
    d.rec.answerNext(QMessageBox::Yes);
    e->ReturnToWorkBtn->click();
    settle();
    ROAD_CHECK(d.rec.shown.size() == 1, "more than the confirmation was shown");
    return {};
}

// Category 4 in-box. The number form appears only for some cards; when it does, its OK is pressed
// and the reopened editor is activated before the no-message check.
QString registerIt(Desk &d, int doc) {
    if (QString e = openFromInbox(d, 4, doc); !e.isEmpty())
        return e;
    TDocumentEdit *e = editorOf(d);
    ROAD_CHECK(e && !e->RegisterBtn->isHidden(), "no registration offered");
    e->RegisterBtn->click();
    settle();
    // A card that lets the registrar see the number asks to confirm it.
    if (auto *n = child<TDocNumberForm>(d.w.get())) {
        n->OKBtn->click();
        settle();
        if (TDocumentEdit *again = editorOf(d))
            again->activated();
        settle();
    }
    ROAD_CHECK(d.rec.shown.isEmpty(), "a message was shown");
    return {};
}

QString execute(Desk &d, int doc) {
    // Category 6 in-box. Here opening the document opens its mission, so a TMissionEditForm is
    // looked up instead of an editor, and its finish is confirmed with Yes.
    if (QString e = openFromInbox(d, 6, doc); !e.isEmpty())
        return e;
    auto *m = child<TMissionEditForm>(d.w.get());
    ROAD_CHECK(m, "the document's mission did not open");
    ROAD_CHECK(!m->FinishBtn->isHidden(), "the mission cannot be finished");
    d.rec.answerNext(Msg::Button::Yes);
    m->FinishBtn->click();
    settle();
    return {};
}

// The document is listed in the category, and nothing of it waits in "Мне".
QString inArchive(Desk &d, int category, int doc) {
    // Uses the by-documents entry of the list. Category 30 must not list the document, while the
    // given category must list it.
    TDocumentForm *list = TDocumentForm::showFor(d.w.get(), TDocumentForm::Entry::ByDocuments);
    ROAD_CHECK(list, "no document list");
    auto listed = [&] {
        for (int r = 0; r < list->Grid->rowCount(); ++r)
            if (list->Grid->item(r, TDocumentForm::IdColumn) &&
                list->Grid->item(r, TDocumentForm::IdColumn)->text().toInt() == doc)
                return true;
        return false;
    };
    list->showCategory(30);
    ROAD_CHECK(!listed(), "the archived document still waits for the user");
    list->showCategory(category);
    ROAD_CHECK(listed(), "the document is not in the archive");
    return {};
}

// One step by name, as the session's user.
QString runStep(const QString &step, const QString &file = {}) {
    // A new Desk per step gives each step fresh windows and a fresh recorder. The document ID is
    // read before the step, so for "create" it is 0 or an older document and goes unused.
    Desk d;
    const int doc = documentId();
    if (step == QLatin1String("create"))
        return create(d);
    if (step == QLatin1String("launch"))
        return launch(d);
    if (step == QLatin1String("consider"))
        return consider(d, doc);
    if (step == QLatin1String("agree"))
        return stageClick(d, 2, doc, "AgreeBtn");
    if (step == QLatin1String("sendBack"))
        return sendBack(d, doc);
    if (step == QLatin1String("returnToWork"))
        return returnToWork(d, doc, file);
    if (step == QLatin1String("sign"))
        return stageClick(d, 3, doc, "SignatureBtn");
    if (step == QLatin1String("register"))
        return registerIt(d, doc);
    if (step == QLatin1String("examine"))
        return stageClick(d, 5, doc, "ExaminationBtn");
    if (step == QLatin1String("execute"))
        return execute(d, doc);
    if (step == QLatin1String("archiveFromMe"))
        return inArchive(d, 22, doc);
    if (step == QLatin1String("archiveToMe"))
        return inArchive(d, 21, doc);
    // An unknown step name becomes an error text, which a client process prints as its reply.
    return QStringLiteral("unknown step ") + step;
}

// Who does what, in order.
struct Step {
    // A login without the run suffix; the client run appends the suffix when it starts each
    // process.
    const char *login;
    const char *step;
};
// Eighteen steps by eight distinct logins. The accountant's send-back ends the first process, and
// after returnToWork the director considers again in a second one. Of the two alternatives in step
// 2, only deputy2 acts; deputy1 never does.
const Step kRoad[] = {
    {"author", "create"},        {"author", "launch"},       {"director", "consider"}, {"lawyer", "agree"},
    {"accountant", "sendBack"},  {"author", "returnToWork"}, {"director", "consider"}, {"lawyer", "agree"},
    {"accountant", "agree"},     {"deputy2", "agree"},       {"director", "sign"},     {"lawyer", "sign"},
    {"accountant", "sign"},      {"registrar", "register"},  {"reader", "examine"},    {"worker", "execute"},
    {"author", "archiveFromMe"}, {"lawyer", "archiveToMe"},
};

int clientMain(const QString &login) {
    // Each client opens its own connection to the server and logs in as the given login. It exits
    // with code 2 when no server is configured.
    Env env(Env::Data::Empty, false);
    if (!useServer(env))
        return 2;
    loginAs(userIdByLogin(login));
    // The parent waits for this line from every client before sending any step.
    std::cout << "ready" << std::endl;
    std::string line;
    // Each input line is a step name and an optional file path separated by a tab. The loop ends
    // when the parent closes the write channel.
    while (std::getline(std::cin, line)) {
        const QStringList p = QString::fromStdString(line).split(QLatin1Char('\t'));
        QString error;
        try {
            // A database error from the step becomes the reply text instead of ending the client,
            // so the parent can report which step failed.
            error = runStep(p.value(0), p.value(1));
        } catch (const DbError &e) {
            error = e.text();
        }
        // simplified() folds any line breaks in the error into spaces, because the parent reads
        // exactly one line per step.
        std::cout << (error.isEmpty() ? std::string("ok") : error.simplified().toStdString()) << std::endl;
    }
    return 0;
}

} // namespace

class TstRoad : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Holds the attachment file for returnToWork; the directory and the file go away with the test
    // object.
    QTemporaryDir files;
    QString version2;
    int card = 0;

    // The organisation, the card and the scheme of the road.
    void build(const QString &run) {
        // Every name, login and post gets the run suffix, so repeated client runs on one server do
        // not collide. The in-process run passes an empty suffix.
        const int st = addStatus(QStringLiteral("Сотрудник") + run);
        const int dep = rootDepartment();
        // Creates a post and a user holding it, with password "x", and returns the post ID. Routes
        // and members refer to posts, not to users.
        auto person = [&](const QString &name, const QString &login, const QString &post) {
            const int p = addPost(post + run, dep);
            addUser(name + run, login + run, QStringLiteral("x"), dep, st, true, p);
            return p;
        };
        person(QStringLiteral("Автор Анна Андреевна"), QStringLiteral("author"), QStringLiteral("Секретарь"));
        const int director = person(QStringLiteral("Директор Дмитрий Дмитриевич"), QStringLiteral("director"),
                                    QStringLiteral("Директор"));
        const int lawyer =
            person(QStringLiteral("Юристов Юрий Юрьевич"), QStringLiteral("lawyer"), QStringLiteral("Юрист"));
        const int accountant = person(QStringLiteral("Счётов Семён Семёнович"), QStringLiteral("accountant"),
                                      QStringLiteral("Бухгалтер"));
        const int deputy1 = person(QStringLiteral("Первый Пётр Петрович"), QStringLiteral("deputy1"),
                                   QStringLiteral("Заместитель 1"));
        const int deputy2 = person(QStringLiteral("Второй Виктор Викторович"), QStringLiteral("deputy2"),
                                   QStringLiteral("Заместитель 2"));
        const int registrar = person(QStringLiteral("Регистров Роман Романович"), QStringLiteral("registrar"),
                                     QStringLiteral("Делопроизводитель"));
        const int reader = person(QStringLiteral("Читаев Чеслав Чеславович"), QStringLiteral("reader"),
                                  QStringLiteral("Инженер"));
        const int worker = person(QStringLiteral("Делов Денис Денисович"), QStringLiteral("worker"),
                                  QStringLiteral("Мастер"));

        // The card's PREFIX_FORMAT starts with "СЗ-", which is what checkArchive expects at the
        // front of the registered number.
        card = Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT_CARD (NAME, SHOW_NUMBER, USE_PREFIX, PREGEN_PREFIX, PREFIX_FORMAT,"
                " PREFIX_EDIT, FILES_EDIT, REMARK_TYPE) values (?, 1, 1, 0, ?, 0, 1, 1) returning ID"),
            {QString::fromUtf8(kCardName) + run, QStringLiteral("СЗ-$ОБЩСЧ$")});
        // PLACE_ITEM 1, object type 1, is the title field that create fills; PLACE_ITEM 2, object
        // type 4, is the file field that returnToWork uses.
        Db::exec(QStringLiteral("insert into DOCUMENT_CARD_OBJECT (DOCUMENT_CARD_ID, PLACE_ITEM, OBJECT_TYPE,"
                                " OBJECT_CAPTION, OBJECT_STAR, OBJECT_WIDTH) values (?, 1, 1, ?, 1, 80)"),
                 {card, QStringLiteral("Тема:")});
        Db::exec(QStringLiteral("insert into DOCUMENT_CARD_OBJECT (DOCUMENT_CARD_ID, PLACE_ITEM, OBJECT_TYPE,"
                                " OBJECT_CAPTION, OBJECT_STAR, OBJECT_WIDTH) values (?, 2, 4, ?, 0, 80)"),
                 {card, QStringLiteral("Файлы")});
        // The grants go to the status that all users share, so every participant gets the card,
        // the mission finishing right and the plan.
        grant(st, QStringLiteral("DocCard%1").arg(card));
        grant(st, QStringLiteral("MissionFinishByWorker"));

        const int plan = Db::insertReturningId(
            QStringLiteral("insert into PLAN_LIST (TITLE, VISIBLE) values (?, 1) returning ID"),
            {QString::fromUtf8(kPlanName) + run});
        grant(st, QStringLiteral("Plan%1").arg(plan));
        // Adds an element to the plan with its place, element type and title, marked ready and
        // actual, and returns its ID.
        auto element = [&](int place, int type, const QString &title) {
            return Db::insertReturningId(
                QStringLiteral(
                    "insert into PLAN_ELEMENT (PLAN_ID, PLACE_ITEM, ELEMENT_TYPE, TITLE, READY, ACTUAL)"
                    " values (?, ?, ?, ?, 1, 1) returning ID"),
                {plan, place, type, title});
        };
        // Writes one route row for an element, giving its step, its section within the step and
        // the post that acts there.
        auto cell = [](int e, int step, int section, int post) {
            Db::exec(QStringLiteral(
                         "insert into DOCUMENT_PLAN_ROUTE (ELEMENT_ID, STEP_ITEM, SECTION_ITEM, POST_ID,"
                         " ACTUAL) values (?, ?, ?, ?, 1)"),
                     {e, step, section, post});
        };
        auto member = [](int e, int post) {
            Db::exec(QStringLiteral(
                         "insert into DOCUMENT_PLAN_MEMBERS (ELEMENT_ID, POST_ID, ACTUAL) values (?, ?, 1)"),
                     {e, post});
        };
        // Consideration: a single cell, step 1 section 1, held by the director.
        cell(element(1, 2, QStringLiteral("Рассмотрение")), 1, 1, director);
        // Agreement: step 1 has two sections, lawyer and accountant; step 2 has one cell with two
        // alternatives, deputy1 and deputy2.
        const int agree = element(2, 3, QStringLiteral("Согласование"));
        cell(agree, 1, 1, lawyer);
        cell(agree, 1, 2, accountant);
        cell(agree, 2, 1, deputy1); // two alternatives of one cell
        cell(agree, 2, 1, deputy2);
        // The three signers are members of the signing element rather than route cells.
        const int sign = element(3, 4, QStringLiteral("Подписание"));
        for (int p : {director, lawyer, accountant})
            member(sign, p);
        Db::exec(QStringLiteral("insert into DOCUMENT_PLAN_REGISTRATION (ELEMENT_ID, POST_ID) values (?, ?)"),
                 {element(4, 5, QStringLiteral("Регистрация")), registrar});
        member(element(5, 6, QStringLiteral("Ознакомление")), reader);
        // The mission blank gives the worker's post and names the author as creator. The worker's
        // execute step finishes this mission.
        Db::exec(QStringLiteral(
                     "insert into MISSION_BLANK (ELEMENT_ID, TITLE, DESCRIPTON, WORKER_POST_ID,"
                     " FINISH_NEED_DATETIME, CREATOR_ID) values (?, 'Отремонтировать кровлю', 'До осени',"
                     " ?, '2030-09-01 12:00:00', ?)"),
                 {element(6, 7, QStringLiteral("Исполнение")), worker,
                  userIdByLogin(QStringLiteral("author") + run)});
        // The last element has no participants.
        element(7, 8, QStringLiteral("Отправка документа в архив"));
    }

    // Where the road must have ended.
    void checkArchive(int doc) {
        const Rows r =
            Db::select(QStringLiteral("select STATUS, PREFIX_NUMBER, DOCUMENT_VERSION, RETURN_TO_IMPROVE"
                                      " from DOCUMENT where ID=?"),
                       {doc});
        QCOMPARE(r.size(), 1);
        // Status 7 is the one the archiving leaves; the consideration-to-archive test in
        // tst_stages expects the same value.
        QCOMPARE(r.first().toInt(QStringLiteral("STATUS")), 7);
        QVERIFY(r.first().str(QStringLiteral("PREFIX_NUMBER")).startsWith(QStringLiteral("СЗ-")));
        QCOMPARE(r.first().toInt(QStringLiteral("DOCUMENT_VERSION")), 2);
        // Two processes: the one sent back ended when version 2 started.
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from PROCESS_LIST where DOCUMENT_ID=?"), {doc})
                     .toInt(),
                 2);
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from PROCESS_LIST where DOCUMENT_ID=? and"
                                           " FINISH_DATETIME is null"),
                            {doc})
                     .toInt(),
                 0);
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from DOCUMENT_REMARKS where DOCUMENT_ID=? and"
                                           " MESSAGE_TEXT=?"),
                            {doc, QStringLiteral("Нет сметы")})
                     .toInt(),
                 1);
        // The file attached in returnToWork must be stored as file version 2 under its original
        // name.
        QCOMPARE(Db::scalar(
                     QStringLiteral("select FILENAME from DOCUMENT_ATTACHMENT A join DOCUMENT_OBJECT O on"
                                    " O.ID=A.DOCUMENT_OBJECT_ID where O.DOCUMENT_ID=? and A.FILE_VERSION=2"),
                     {doc})
                     .toString(),
                 QStringLiteral("смета.txt"));
        // Nothing waits for anybody: a mission of the superseded run stays prepared.
        QCOMPARE(
            Db::scalar(
                QStringLiteral("select count(*) from MISSION where DOCUMENT_ID=? and STATUS between 1 and 6"),
                {doc})
                .toInt(),
            0);
    }

    QString makeFile() {
        // The path is returned even if the file could not be written.
        const QString path = files.filePath(QStringLiteral("смета.txt"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("Смета на ремонт кровли\n");
        return path;
    }

private slots:
    void initTestCase() { version2 = makeFile(); }

    void roadInOneProcess() {
        // A default Env in this process; every step logs in as its participant on the same
        // connection, one after another.
        env = std::make_unique<Env>();
        build(QString());
        for (const Step &s : kRoad) {
            loginAs(userIdByLogin(QLatin1String(s.login)));
            // Every step receives the file path, but only returnToWork uses it.
            const QString error = runStep(QLatin1String(s.step), version2);
            QVERIFY2(
                error.isEmpty(),
                qPrintable(
                    QStringLiteral("%1 %2: %3").arg(QLatin1String(s.login), QLatin1String(s.step), error)));
        }
        checkArchive(documentId());
        env.reset();
    }

    void roadWithClientProcesses() {
        // Both the parent and its clients use the run's server; without one the test is skipped.
        env = std::make_unique<Env>(Env::Data::Empty, false);
        if (!useServer(*env))
            QSKIP("no Firebird server was started for this run (ORVELIN_TEST_SERVER_HOST/DB)");
        // A run suffix of at most eight digits, taken from the clock, kept apart from the data of
        // earlier runs.
        const QString run = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
        build(run);
        std::map<std::string, std::unique_ptr<QProcess>> clients;
        // Starts one client per distinct login, eight in all; the map skips logins that already
        // have a process. Each client runs this same executable with --client and forwards its
        // stderr.
        for (const Step &s : kRoad) {
            auto &c = clients[s.login];
            if (c)
                continue;
            c = std::make_unique<QProcess>();
            c->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            c->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--client"), QLatin1String(s.login) + run});
            QVERIFY(c->waitForStarted());
        }
        // Waits for a full line, up to two minutes per readyRead, and gives "no answer" when the
        // client stays silent.
        auto answer = [](QProcess &c) {
            while (!c.canReadLine())
                if (!c.waitForReadyRead(120000))
                    return QStringLiteral("no answer");
            return QString::fromUtf8(c.readLine()).trimmed();
        };
        for (auto &[login, c] : clients)
            QCOMPARE(answer(*c), QStringLiteral("ready"));
        // Steps are sent in road order, and each reply is awaited before the next step. This keeps
        // the participants in strict sequence even though they run in separate processes.
        for (const Step &s : kRoad) {
            QProcess &c = *clients[s.login];
            c.write((QLatin1String(s.step) + QLatin1Char('\t') + version2 + QLatin1Char('\n')).toUtf8());
            const QString reply = answer(c);
            QVERIFY2(
                reply == QLatin1String("ok"),
                qPrintable(
                    QStringLiteral("%1 %2: %3").arg(QLatin1String(s.login), QLatin1String(s.step), reply)));
        }
        for (auto &[login, c] : clients) {
            // Closing stdin ends the client's read loop; a client that does not exit within 20 s
            // is killed.
            c->closeWriteChannel();
            if (!c->waitForFinished(20000))
                c->kill();
        }
        // Checked through the parent's own connection, after every client has written its part.
        checkArchive(documentId());
        env.reset();
    }
};

int main(int argc, char *argv[]) {
    // The application and TDM are created before the branch, so both the test and the client mode
    // run with them.
    OrvelinApplication app(argc, argv);
    TDM dm;
    if (argc > 2 && std::string(argv[1]) == "--client")
        return clientMain(QString::fromLocal8Bit(argv[2]));
    TstRoad tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_road.moc"
