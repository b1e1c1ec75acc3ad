// Fills a database that holds the demo organisation with a year of work:
// reference lists, cards, schemes, documents on every stage and missions in
// every state. Everything goes through the program's own data operations,
// as the windows call them, so the rows are what the program itself writes.
// The clock is simulated: after each action the whole history is moved back
// by the days until the next one, and at the end the newest activity falls
// on a fixed day, so every build gives the same database.
//
//   orvelin-demo-seed DATABASE             seed a fresh demo organisation
//   orvelin-demo-seed --to-today DATABASE  move the dates of a copy to today
#include "core/Application.h"
#include "core/Db.h"
#include "core/DemoDates.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/TDM.h"

#include "cards/CardData.h"
#include "cards/DataSourceData.h"
#include "documents/DocumentData.h"
#include "documents/DocumentLog.h"
#include "documents/ProjectData.h"
#include "missions/MissionBlankData.h"
#include "missions/MissionData.h"
#include "missions/MissionLogPage.h"
#include "org/StatusData.h"
#include "processes/Advance.h"
#include "processes/DocumentStatus.h"
#include "processes/LaunchData.h"
#include "processes/PlanData.h"
#include "processes/StageActions.h"
#include "processes/TemplateData.h"
#include "processes/VersionActions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The day the newest activity of the template falls on; a copy is moved to
// its own today when it is made.
const QDate kTemplateDay(2026, 1, 15);

// Every seeding error ends up here; main catches the exception, prints its text and exits with 1.
[[noreturn]] void fail(const QString &what) {
    throw std::runtime_error(what.toStdString());
}

// A visible user as readPeople loads them; department and post are ids that document() copies into
// reference fields of the addressee.
struct Person {
    int id = 0;
    QString name;
    int department = 0;
    int post = 0;
};

// Holds the organisation, the ids of the cards and schemes it created and a queue of dated events.
// run() builds the reference data at once, then replays the queued stories oldest first while the
// simulated clock follows them.
class Seeder {
public:
    explicit Seeder(const QString &filesDir) : m_files(filesDir) {}
    void run();

private:
    // --- the simulated clock: days before the end of the history
    int m_daysAgo = 365;
    // Moves all stored dates back by the gap instead of moving the current date: at 365,
    // advanceTo(350) calls DemoDates::shift(-15) and sets 350. A later daysAgo than the current
    // one is ignored, so the clock never runs backwards.
    void advanceTo(int daysAgo) {
        if (daysAgo < m_daysAgo) {
            DemoDates::shift(daysAgo - m_daysAgo);
            m_daysAgo = daysAgo;
        }
    }

    // Every story starts at its day; run() plays them in the order of days.
    struct Event {
        int daysAgo = 0;
        std::function<void()> run;
    };
    // Filled by documents(), missions() and projectMissions() through at(); run() sorts and plays
    // them.
    QList<Event> m_events;
    // Only queues the story; its closure runs later, with the clock already at daysAgo.
    void at(int daysAgo, std::function<void()> f) { m_events.append({daysAgo, std::move(f)}); }

    // --- the organisation
    QHash<QString, Person> m_people;
    // Logins in ID order; pending() and act() scan them in this order, and walk() uses a login's
    // position to vary the documents.
    QStringList m_logins;
    void readPeople();
    // Any login absent from the visible users stops the seeding. The returned reference stays
    // valid because m_people is filled once by readPeople before any story runs.
    const Person &p(const QString &login) const {
        auto it = m_people.constFind(login);
        if (it == m_people.constEnd())
            fail(QStringLiteral("no user ") + login);
        return *it;
    }
    // Fills the session with the same columns a real login loads, so every data operation
    // afterwards runs with this user's status and department.
    void as(const QString &login) {
        const Rows r = Db::select(
            QStringLiteral("select USERS.ID, USERS.NAME, USERS.STATUS_ID, USERS.DEPARTMENT_ID, PARENT_ID, N_LEVEL"
                           " from USERS, DEPARTMENT where USERS.ID=? and USERS.DEPARTMENT_ID=DEPARTMENT.ID"),
            {p(login).id});
        session().logIn(r.first());
    }
    // Posts are found by name within a department because the same post name exists in several
    // departments; a missing post stops the seeding instead of saving 0.
    int postId(const QString &post, const QString &department) const {
        const int id = Db::scalar(QStringLiteral("select P.ID from POST P join DEPARTMENT D on D.ID=P.DEPARTMENT_ID"
                                                 " where P.NAME=? and D.NAME=? and P.VISIBLE=1 and D.VISIBLE=1"),
                                  {post, department})
                           .toInt();
        if (!id)
            fail(QStringLiteral("no post ") + post);
        return id;
    }
    // 0 when no visible department has the name.
    int departmentId(const QString &name) const {
        return Db::scalar(QStringLiteral("select ID from DEPARTMENT where NAME=? and VISIBLE=1"), {name}).toInt();
    }
    // Ids of the visible statuses in ascending order.
    QList<int> statuses() const {
        QList<int> ids;
        for (const Row &r : Db::select(QStringLiteral("select ID from STATUS where VISIBLE=1 order by ID")))
            ids << r.toInt(QStringLiteral("ID"));
        return ids;
    }
    // Read rights of every status on the keywords, as the status editor writes them.
    void grantEveryone(const QStringList &keywords);

    // --- reference lists, cards, schemes
    void lists();
    // Card ids set by cards() and read by documents(), so cards() must run first.
    int m_memo = 0, m_letter = 0, m_order = 0;
    int card(const QString &name, QList<CardData::CardObject> objs, const QString &prefix);
    void cards();
    // Scheme ids set by schemes() and used by the roads and by projectMissions().
    int m_review = 0, m_approval = 0, m_projectPlan = 0;
    void schemes();

    // --- documents
    QString m_files;
    // Writes a text file into the files folder for attaching.
    QString file(const QString &name, const QString &text);
    int document(int cardId, const QString &login, const QString &subject, int variant, bool withFile);
    enum class Stop { Project, Consider, Agree, Sign, Register, Examine, Execute, Archive, Cancelled };
    // One document's story: which card and scheme it uses, who writes it, when it starts, where it
    // should stop and which participants replace the scheme's own for this launch.
    struct Road {
        int cardId = 0;
        int scheme = 0;
        QString author;
        QString subject;
        int startDaysAgo = 0;
        // Archive lets the document run until its status is final.
        Stop stop = Stop::Archive;
        QString waitingFor;         // the stop waits for this login
        QStringList agreers;        // live route, one participant a step; empty: the scheme's
        QStringList signers;        // live members; empty: the scheme's
        QString registrar;          // live registrar; empty: the scheme's
        QStringList readers;        // live members; empty: the scheme's
        QString consider;           // live considering user; empty: the scheme's
        QString sendBackBy;         // sends it back once with a remark; the author returns it as version 2
        QString remarkBy;           // agrees with a remark
        QString comment;            // a comment posted by the author after the launch
    };
    // Creates the document, launches it and acts for the participants until the stop is reached.
    int walk(const Road &r);
    // sentBack belongs to one walk, so a road's send-back happens only once however many passes
    // the agreement takes.
    void act(int doc, const Road &r, bool &sentBack);
    // Logins that still have to act on the document at the given stage.
    QList<QString> pending(int doc, int status);
    void documents();

    // --- missions
    struct Errand {
        QString from, to;
        QString title, description;
        int startDaysAgo = 0;
        // Days counted from the real current date at save time, which the later clock shifts carry
        // along with the rest of the history.
        int deadlineDays = 0; // from the start; 0: none
        MissionData::Status stop = MissionData::New;
        bool declineFirst = false; // the worker declines it (and that is where it stays)
        bool returnOnce = false;   // finished once and returned to work by the creator
        QStringList workGroup;
        QStringList messages; // alternating worker / creator
        bool withFile = false;
    };
    int errand(const Errand &e);
    void missions();
    void projectMissions();
};

// Called first by run(): every other step resolves logins through m_people.
void Seeder::readPeople() {
    for (const Row &r :
         Db::select(QStringLiteral("select ID, LOGIN, NAME, DEPARTMENT_ID, POST_ID from USERS where VISIBLE=1 order by ID"))) {
        const QString login = r.str(QStringLiteral("LOGIN")).trimmed();
        m_people.insert(login, Person{r.toInt(QStringLiteral("ID")), r.str(QStringLiteral("NAME")),
                                      r.toInt(QStringLiteral("DEPARTMENT_ID")), r.toInt(QStringLiteral("POST_ID"))});
        m_logins << login;
    }
}

// Every visible status gets read rights on each keyword: an existing row for the keyword keeps its
// other flags and gains read; a missing one is appended as read only. The loaded rows go to save
// alongside the edited ones, the way the status editor saves a change.
void Seeder::grantEveryone(const QStringList &keywords) {
    for (int status : statuses()) {
        const QList<StatusData::AccessRow> loaded = StatusData::accessRows(status);
        QList<StatusData::AccessRow> edited = loaded;
        for (const QString &k : keywords) {
            bool found = false;
            for (auto &row : edited)
                if (row.keyword == k) {
                    row.flags.read = true;
                    found = true;
                }
            if (!found)
                edited.append({k, {true, false, false}});
        }
        StatusData::save(status, loaded, edited);
    }
}

// Creates the reference lists that cards() looks up by name, then adds two values to the built-in
// resolutions list. Any outcome other than Done stops the seeding.
void Seeder::lists() {
    as(QStringLiteral("admin"));
    const std::pair<const char *, QStringList> lists[] = {
        {"Виды документов",
         {QStringLiteral("Информационное письмо"), QStringLiteral("Заявка"), QStringLiteral("Отчёт"),
          QStringLiteral("Предложение"), QStringLiteral("Договор")}},
        {"Корреспонденты",
         {QStringLiteral("ООО «Альфа-Снаб»"), QStringLiteral("АО «Северный банк»"),
          QStringLiteral("ИФНС России № 7"), QStringLiteral("ООО «ТехноСервис»"),
          QStringLiteral("Администрация города")}},
        {"Срочность", {QStringLiteral("Обычная"), QStringLiteral("Срочно"), QStringLiteral("Очень срочно")}},
        {"Виды приказов",
         {QStringLiteral("По основной деятельности"), QStringLiteral("По личному составу"),
          QStringLiteral("Об отпуске"), QStringLiteral("О командировке")}},
    };
    for (const auto &[name, values] : lists) {
        const DataSourceData::Created c = DataSourceData::create(QString::fromUtf8(name));
        if (c.outcome != DataSourceData::Outcome::Done)
            fail(QStringLiteral("list ") + QString::fromUtf8(name));
        for (const QString &v : values)
            DataSourceData::addValue(c.id, v);
    }
    const int resolutions = DataSourceData::idByName(DataSourceData::kResolutions);
    for (const char *v : {"Прошу подготовить предложения", "Взять на контроль"})
        DataSourceData::addValue(resolutions, QString::fromUtf8(v));
}

// Creates a card with its fields, switches on numbering with the given prefix format and lets
// every status read it. A failed creation or a zero id stops the seeding.
int Seeder::card(const QString &name, QList<CardData::CardObject> objs, const QString &prefix) {
    int id = 0;
    if (CardData::create(name, &id) != CardData::Outcome::Done || !id)
        fail(QStringLiteral("card ") + name);
    // Saved under the current session's status, which is the admin's since cards() logs in as
    // admin first.
    CardData::saveCard(id, {}, objs, session().StatusId);
    CardData::Params params = CardData::params(id);
    params.showNumber = true;
    params.usePrefix = true;
    params.pregenPrefix = false;
    params.prefixFormat = prefix;
    params.prefixEdit = false;
    params.filesEdit = true;
    params.keepTime = 5;
    params.remarkType = 1;
    CardData::saveParams(id, params);
    // Without this read right no status could open documents of the card.
    grantEveryone({CardData::rightKeyword(id)});
    return id;
}

void Seeder::cards() {
    as(QStringLiteral("admin"));
    // Builds one card field; combo fields get comboDefault 0, every other kind -1, and link names
    // the reference list a combo draws from.
    auto obj = [](int kind, const char *caption, bool star, int link = 0, int width = 95) {
        CardData::CardObject o;
        o.kind = kind;
        o.caption = QString::fromUtf8(caption);
        o.star = star;
        o.width = width;
        o.dataLink = link;
        o.comboDefault = kind == CardData::ComboKind ? 0 : -1;
        return o;
    };
    // These lists exist only after lists() has run, so run() calls lists() before cards().
    const int kinds = DataSourceData::idByName(QStringLiteral("Виды документов"));
    const int correspondents = DataSourceData::idByName(QStringLiteral("Корреспонденты"));
    const int urgency = DataSourceData::idByName(QStringLiteral("Срочность"));
    const int orderKinds = DataSourceData::idByName(QStringLiteral("Виды приказов"));
    using K = CardData::Kind;
    m_memo = card(QStringLiteral("Служебная записка"),
                  {obj(K::EditKind, "Тема:", true), obj(K::ComboKind, "Вид документа:", false, kinds, 60),
                   obj(K::ComboKind, "Срочность:", false, urgency, 40),
                   obj(K::DepartmentKind, "Подразделение:", false), obj(K::PostKind, "Должность адресата:", false),
                   obj(K::UserKind, "Адресат:", true), obj(K::EditKind, "Сумма, руб.:", false, 0, 40),
                   obj(K::DateKind, "Срок:", false), obj(K::MemoKind, "Содержание:", false),
                   obj(K::FilesKind, "Файлы", false)},
                  QStringLiteral("СЗ-$ПДР$-$ПДРСЧ$"));
    m_letter = card(QStringLiteral("Входящее письмо"),
                    {obj(K::EditKind, "Тема:", true), obj(K::ComboKind, "Корреспондент:", true, correspondents, 70),
                     obj(K::EditKind, "Исходящий номер:", false, 0, 40), obj(K::DateKind, "Дата письма:", false),
                     obj(K::ComboKind, "Срочность:", false, urgency, 40),
                     obj(K::DepartmentKind, "Исполняющее подразделение:", false),
                     obj(K::UserKind, "Исполнитель:", false), obj(K::PostKind, "Должность исполнителя:", false),
                     obj(K::MemoKind, "Краткое содержание:", false), obj(K::FilesKind, "Скан письма", false)},
                    QStringLiteral("ВХ-$ОБЩСЧ$"));
    m_order = card(QStringLiteral("Приказ"),
                   {obj(K::EditKind, "Тема:", true), obj(K::ComboKind, "Вид приказа:", true, orderKinds, 60),
                    obj(K::DepartmentKind, "Подразделение:", false), obj(K::PostKind, "Должность:", false),
                    obj(K::UserKind, "Ответственный:", true), obj(K::DateKind, "Вступает в силу:", true),
                    obj(K::EditKind, "Номер пункта:", false, 0, 30), obj(K::MemoKind, "Текст приказа:", false),
                    obj(K::FilesKind, "Приложения", false)},
                   QStringLiteral("ПР-$ПДР$/$ОБЩСЧ$"));
}

void Seeder::schemes() {
    as(QStringLiteral("admin"));
    using PD = PlanData::ElementType;
    // Creates a scheme, saves its elements as new rows (id 0) and returns the scheme with its
    // elements read back, so the callers reach each element's id by position.
    auto make = [&](const QString &title, const QList<std::pair<int, QString>> &elements) {
        if (PlanData::create(title) != PlanData::Outcome::Done)
            fail(QStringLiteral("scheme ") + title);
        const int plan = PlanData::idByTitle(title);
        QList<PlanData::Element> rows;
        for (const auto &[type, name] : elements)
            rows << PlanData::Element{0, type, name, false};
        PlanData::save(plan, {}, rows, session().StatusId.toInt());
        return std::pair{plan, PlanData::elements(plan)};
    };
    // Saves a route into a template element from lists of post ids.
    auto route = [](int element, const QList<QList<int>> &steps) {
        RouteGrid g;
        for (int s = 0; s < steps.size(); ++s) {
            // Each inner list is one step: its posts are sections, except that
            // a negative entry joins the previous cell as an alternative.
            int section = 0;
            for (int post : steps[s]) {
                const bool alternative = post < 0;
                const int id = alternative ? -post : post;
                // The cell shows post names, so each id is looked up first.
                const QString name = Db::scalar(QStringLiteral("select NAME from POST where ID=?"), {id}).toString();
                if (!alternative)
                    ++section;
                // The cell is read back and refilled with one more name, so alternatives pile up
                // in the same cell.
                RouteGrid::Cell cell = g.cell(section, s + 1);
                cell.names << name;
                cell.ids << id;
                g.fill(section, s + 1, cell.names, cell.ids);
            }
        }
        TemplateData::saveTemplateRoute(element, g, true);
    };
    auto blank = [&](int element, const QString &title, const QString &description, int worker,
                     const QList<int> &group) {
        MissionBlankData::BlankSave b;
        b.elementId = element;
        b.me = session().UserId;
        b.title = title;
        b.description = description;
        b.workerPostId = worker;
        b.flags.titleEdit = true;
        b.flags.descriptionEdit = true;
        b.flags.attachmentEdit = true;
        b.flags.finishEdit = true;
        b.flags.workgroupEdit = true;
        b.workGroup = group;
        MissionBlankData::save(b);
    };
    const QString direction = QStringLiteral("Дирекция");
    // Each post must exist in the template database or the seeding stops here.
    const int director = postId(QStringLiteral("Генеральный директор"), direction);
    const int deputy = postId(QStringLiteral("Заместитель генерального директора"), direction);
    const int finance = postId(QStringLiteral("Финансовый директор"), QStringLiteral("Финансовый департамент"));
    const int accountant = postId(QStringLiteral("Главный бухгалтер"), QStringLiteral("Бухгалтерия"));
    const int production =
        postId(QStringLiteral("Директор по производству"), QStringLiteral("Производственный департамент"));
    const int clerk = postId(QStringLiteral("Делопроизводитель"), QStringLiteral("Канцелярия"));
    const int admin = postId(QStringLiteral("Системный администратор"), QStringLiteral("Отдел информационных технологий"));
    const int itHead = postId(QStringLiteral("Начальник отдела"), QStringLiteral("Отдел информационных технологий"));
    const int hr = postId(QStringLiteral("Начальник отдела кадров"), QStringLiteral("Отдел кадров"));
    const int engineer = postId(QStringLiteral("Инженер"), QStringLiteral("Технический отдел"));
    const int supplyHead = postId(QStringLiteral("Начальник отдела"), QStringLiteral("Отдел снабжения"));

    // Consideration by the director, execution by a mission, archive.
    {
        // The first scheme: its elements in order are consideration, execution by a mission blank
        // and archive.
        auto [plan, els] = make(QStringLiteral("Рассмотрение и исполнение"),
                                {{PD::Consider, QStringLiteral("Рассмотрение руководителем")},
                                 {PD::Execution, QStringLiteral("Исполнение резолюции")},
                                 {PD::Archive, QStringLiteral("Отправка документа в архив")}});
        m_review = plan;
        // A single step whose only section is the director's post.
        route(els[0].id, {{director}});
        blank(els[1].id, QStringLiteral("Исполнить резолюцию по документу"),
              QStringLiteral("Подготовить ответ и доложить о результатах."), supplyHead, {engineer});
        // The archive element needs no settings, only its ready mark.
        PlanData::markReady(els[2].id);
    }
    // Agreement in two steps with alternatives, signing, registration,
    // familiarisation, archive.
    {
        auto [plan, els] = make(QStringLiteral("Согласование, подписание и регистрация"),
                                {{PD::Agree, QStringLiteral("Согласование")},
                                 {PD::Signature, QStringLiteral("Подписание")},
                                 {PD::Registration, QStringLiteral("Регистрация")},
                                 {PD::Examination, QStringLiteral("Ознакомление")},
                                 {PD::Archive, QStringLiteral("Отправка документа в архив")}});
        m_approval = plan;
        // Step 1 holds two sections, accountant and finance; step 2 holds one section, the deputy,
        // with production as its alternative, because -production joins the previous cell.
        route(els[0].id, {{accountant, finance}, {deputy, -production}});
        // Signing, registration and familiarisation take post ids here, not user ids.
        TemplateData::saveMembers(TemplateData::Mode::Template, PD::Signature, els[1].id, {director});
        TemplateData::saveRegistrar(TemplateData::Mode::Template, els[2].id, clerk);
        TemplateData::saveMembers(TemplateData::Mode::Template, PD::Examination, els[3].id, {hr, engineer});
        PlanData::markReady(els[4].id);
    }
    // Missions only: one after the other.
    {
        // A scheme with no document stages: two missions that follow each other.
        auto [plan, els] = make(QStringLiteral("Внедрение новой программы"),
                                {{PD::Mission, QStringLiteral("Техническое задание")},
                                 {PD::Mission, QStringLiteral("Настройка и обучение")}});
        m_projectPlan = plan;
        blank(els[0].id, QStringLiteral("Подготовить техническое задание"),
              QStringLiteral("Собрать требования подразделений и оформить техническое задание."), itHead,
              {engineer});
        blank(els[1].id, QStringLiteral("Настроить программу и обучить сотрудников"),
              QStringLiteral("Установить программу на рабочие места, провести занятия в канцелярии."), admin,
              {clerk});
    }
    // Every status may read the three schemes.
    grantEveryone({PlanData::rightKeyword(m_review), PlanData::rightKeyword(m_approval),
                   PlanData::rightKeyword(m_projectPlan)});
}

// An existing file is kept as it is, so a second document with the same subject prefix attaches
// the first one's text; the path comes back in any case.
QString Seeder::file(const QString &name, const QString &text) {
    const QString path = QDir(m_files).filePath(name);
    QFile f(path);
    if (!f.exists() && f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
    return path;
}

// A new document from its card with every field filled, as the author
// would fill the editor.
int Seeder::document(int cardId, const QString &login, const QString &subject, int variant, bool withFile) {
    as(login);
    const Person &me = p(login);
    const DocumentData::Card c = DocumentData::card(cardId);
    QList<DocumentData::Field> fields = DocumentData::cardFields(cardId);
    // The addressee rotates with variant: variant 7 picks the entry at index 7 % 5 = 2.
    const QStringList others = {QStringLiteral("petrov"), QStringLiteral("volkov"), QStringLiteral("popov"),
                                QStringLiteral("kuznetsov"), QStringLiteral("smirnova")};
    const Person &to = p(others.at(variant % others.size()));
    // The first text field gets the subject, later ones a number: variant 9 gives 1000 * (9 % 7 +
    // 1) + 250 * (9 % 4) = 3250.
    bool first = true;
    for (DocumentData::Field &f : fields) {
        switch (f.kind) {
        case DocumentData::EditKind:
            if (first)
                f.text = subject;
            else
                f.text = QString::number(1000 * (variant % 7 + 1) + 250 * (variant % 4));
            first = false;
            break;
        case DocumentData::MemoKind:
            f.text = QStringLiteral("Прошу рассмотреть вопрос «%1» и принять решение.").arg(subject);
            break;
        case DocumentData::ComboKind:
            if (!f.entries.isEmpty()) {
                // A combo without entries is left as it is.
                f.itemIndex = variant % int(f.entries.size());
                f.typedText = f.entries.at(f.itemIndex);
            }
            break;
        case DocumentData::DepartmentKind:
            f.refId = to.department;
            f.refName = Db::scalar(QStringLiteral("select NAME from DEPARTMENT where ID=?"), {to.department}).toString();
            break;
        case DocumentData::PostKind:
            f.refId = to.post;
            f.refName = Db::scalar(QStringLiteral("select NAME from POST where ID=?"), {to.post}).toString();
            break;
        case DocumentData::UserKind:
            f.refId = to.id;
            f.refName = to.name;
            break;
        case DocumentData::DateKind:
            // A due date from 7 to 26 days ahead of the current date, varying with variant.
            f.text = QDate::currentDate().addDays(7 + variant % 20).toString(QStringLiteral("dd.MM.yyyy"));
            break;
        case DocumentData::FilesKind:
            if (withFile)
                f.newFiles << file(QStringLiteral("%1.txt").arg(subject.left(40)),
                                   QStringLiteral("%1\n\nПриложение к документу.\n").arg(subject));
            break;
        }
    }
    // The document gets the author's id and department; a zero id stops the seeding.
    const DocumentData::Created d = DocumentData::create(cardId, c, fields, me.id, me.department);
    if (!d.id)
        fail(QStringLiteral("document ") + subject);
    return d.id;
}

QList<QString> Seeder::pending(int doc, int status) {
    // A member who has voted still counts as a participant of the stage; the
    // seeding wants those who have not.
    const char *members = status == DocumentStatus::Signing
                              ? "select USER_ID from DOCUMENT_SIGNATURE_MEMBERS where SIGNATURE_ID in (select ID"
                                " from SIGNATURE where DOCUMENT_ID=? and STATUS=1) and ACTUAL=1 and VOTE is null"
                          : status == DocumentStatus::Familiarisation
                              ? "select USER_ID from DOCUMENT_EXAMINATION_MEMBERS where EXAMINATION_ID in (select ID"
                                " from EXAMINATION where DOCUMENT_ID=? and STATUS=1) and ACTUAL=1 and VOTE is null"
                              : nullptr;
    QList<int> waiting;
    if (members)
        for (const Row &r : Db::select(QString::fromLatin1(members), {doc}))
            waiting << r.toInt(QStringLiteral("USER_ID"));
    QList<QString> who;
    // The result follows m_logins order, so act() picks the waiting user with the lowest id.
    for (const QString &login : m_logins)
        if (members ? waiting.contains(p(login).id) : DocumentData::isPending(doc, status, p(login).id))
            who << login;
    return who;
}

// One action on the document by whoever it waits for, as their stage button does.
void Seeder::act(int doc, const Road &r, bool &sentBack) {
    // One pass does one of three things: the author returns a sent-back document as a new version,
    // the worker finishes the execution mission, or one waiting participant presses their stage
    // button.
    const DocumentData::Header h = DocumentData::header(doc);
    // After a send-back the document waits for its author, not for the participants.
    if (h.returnToImprove) {
        as(r.author);
        VersionActions::Request req;
        req.documentId = doc;
        req.userId = p(r.author).id;
        req.stateStep = h.status;
        req.kind = VersionActions::Kind::ReturnToWork;
        req.version = h.version;
        // The explanatory file is attached to the new version through saveFields, which adds it to
        // every files field.
        const QString estimate = file(QStringLiteral("Пояснение к версии 2.txt"),
                                      QStringLiteral("Исправлено по замечаниям согласующих.\n"));
        // doc, the version and the file path are captured by value.
        req.saveFields = [doc, version = h.version, estimate] {
            QList<DocumentData::Field> fields = DocumentData::fields(doc);
            for (DocumentData::Field &f : fields)
                if (f.kind == DocumentData::FilesKind)
                    f.newFiles << estimate;
            DocumentData::saveFieldValues(doc, fields, version);
        };
        if (VersionActions::restart(req).outcome != VersionActions::Outcome::Done)
            fail(QStringLiteral("return to work"));
        return;
    }
    // In execution nobody votes: the document moves only when its mission is finished.
    if (h.status == DocumentStatus::Execution) {
        const int mission = DocumentData::activeMission(doc);
        const auto m = MissionData::current(mission);
        if (!m)
            fail(QStringLiteral("no mission to execute"));
        // The worker's login is found by id; an empty result makes as() stop the seeding through
        // p().
        const QString worker = [&] {
            for (const QString &l : m_logins)
                if (p(l).id == m->workerId)
                    return l;
            return QString();
        }();
        as(worker);
        const MissionData::WorkerRights rights{true, true, true};
        if (m->status == MissionData::New)
            MissionData::perform(MissionData::Transition::Accept, mission, m->workerId, m->status, rights);
        MissionLog::post(mission, m->workerId, QStringLiteral("Ответ подготовлен, документы переданы в канцелярию."),
                         {});
        // The callback advances the process, which moves the document on from execution.
        MissionData::perform(MissionData::Transition::Finish, mission, m->workerId, MissionData::Accepted, rights,
                             [](int process, int element, int document) {
                                 Processes::advanceProcess(process, element, document);
                             });
        return;
    }
    // The login the road waits for is skipped, so a stop that waits for someone leaves them
    // pending.
    const QList<QString> who = pending(doc, h.status);
    QString actor;
    for (const QString &l : who)
        if (l != r.waitingFor) {
            actor = l;
            break;
        }
    if (actor.isEmpty())
        fail(QStringLiteral("nobody to act on ") + r.subject);
    as(actor);
    const StageActions::Actor a{doc, p(actor).id, h.status};
    StageActions::Result res;
    switch (h.status) {
    case DocumentStatus::Consideration:
        res = StageActions::considerToWork(a, QStringLiteral("Прошу подготовить предложения"));
        break;
    case DocumentStatus::Agreement:
        // The send-back login objects once with a request to improve; the remark login agrees with
        // a remark; everyone else agrees.
        if (actor == r.sendBackBy && !sentBack) {
            sentBack = true;
            res = StageActions::objectToAgreement(a, StageActions::Objection::ToImprove,
                                                  QStringLiteral("Нет расчёта затрат. Прошу дополнить."));
        } else if (actor == r.remarkBy) {
            res = StageActions::objectToAgreement(a, StageActions::Objection::Remarks,
                                                  QStringLiteral("Согласовано с замечанием: уточнить сроки."));
        } else {
            res = StageActions::agree(a);
        }
        break;
    case DocumentStatus::Signing:
        res = StageActions::sign(a);
        break;
    case DocumentStatus::Registration:
        res = StageActions::registerDocument(a);
        break;
    case DocumentStatus::Familiarisation:
        res = StageActions::examine(a);
        break;
    // Stages other than the five above stop the seeding.
    default:
        fail(QStringLiteral("unexpected stage"));
    }
    // A refused action stops the seeding with the subject, the stage number and the actor.
    if (res.outcome != StageActions::Outcome::Done)
        fail(QStringLiteral("%1 on stage %2 refused for %3").arg(r.subject).arg(h.status).arg(actor));
}

int Seeder::walk(const Road &r) {
    advanceTo(r.startDaysAgo);
    // The variant mixes the author's position with the start day: the author at index 3 starting
    // 350 days ago gives 353.
    const int variant = int(m_logins.indexOf(r.author)) + r.startDaysAgo;
    // A file is attached unless startDaysAgo % 3 is 1: 350 % 3 = 2 attaches one, 349 % 3 = 1 does
    // not.
    const int doc = document(r.cardId, r.author, r.subject, variant, r.startDaysAgo % 3 != 1);
    // A project is only created and stays a draft.
    if (r.stop == Stop::Project)
        return doc;
    // Without a scheme there is nothing to launch, so a cancelled road just cancels the project.
    if (r.stop == Stop::Cancelled && r.scheme == 0) {
        ProjectData::cancel(doc);
        return doc;
    }
    // The launch wizard: prepare, the participants edited, start.
    LaunchData::Launch l = LaunchData::prepare(r.scheme, QStringLiteral("Процесс: ") + r.subject, doc, p(r.author).id);
    if (!l.processId)
        fail(QStringLiteral("launch ") + r.subject);
    auto names = [&](const QStringList &logins) {
        QList<int> ids;
        for (const QString &x : logins)
            ids << p(x).id;
        return ids;
    };
    // Only elements whose road field is set get live participants; every element is marked ready
    // regardless, as start() is given the whole list.
    for (LaunchData::Element &e : l.elements) {
        switch (e.type) {
        case PlanData::Consider:
            if (!r.consider.isEmpty()) {
                RouteGrid g;
                // One cell, section 1 of step 1, holding the considering user's name.
                g.fill(1, 1, {p(r.consider).name});
                TemplateData::saveLiveRoute(e.type, e.liveId, g);
            }
            break;
        case PlanData::Agree:
            if (!r.agreers.isEmpty()) {
                RouteGrid g;
                // One agreer a step, all in section 1: three logins give steps 1, 2 and 3.
                for (int s = 0; s < r.agreers.size(); ++s)
                    g.fill(1, s + 1, {p(r.agreers[s]).name});
                TemplateData::saveLiveRoute(e.type, e.liveId, g);
            }
            break;
        case PlanData::Signature:
            if (!r.signers.isEmpty())
                TemplateData::saveMembers(TemplateData::Mode::Live, e.type, e.liveId, names(r.signers));
            break;
        case PlanData::Registration:
            if (!r.registrar.isEmpty())
                TemplateData::saveRegistrar(TemplateData::Mode::Live, e.liveId, p(r.registrar).id);
            break;
        case PlanData::Examination:
            if (!r.readers.isEmpty())
                TemplateData::saveMembers(TemplateData::Mode::Live, e.type, e.liveId, names(r.readers));
            break;
        }
        e.ready = true;
    }
    if (LaunchData::start(l.processId, l.elements) != LaunchData::StartOutcome::Started)
        fail(QStringLiteral("start ") + r.subject);
    // The author's comment is posted under the status the document has right after the launch.
    if (!r.comment.isEmpty())
        DocumentLog::post(doc, p(r.author).id, r.comment, DocumentData::header(doc).status, {});

    // The status the road should stop on; Archive and Cancelled both map to the archive status.
    const int want = [&] {
        switch (r.stop) {
        case Stop::Consider:
            return int(DocumentStatus::Consideration);
        case Stop::Agree:
            return int(DocumentStatus::Agreement);
        case Stop::Sign:
            return int(DocumentStatus::Signing);
        case Stop::Register:
            return int(DocumentStatus::Registration);
        case Stop::Examine:
            return int(DocumentStatus::Familiarisation);
        case Stop::Execute:
            return int(DocumentStatus::Execution);
        default:
            return int(DocumentStatus::Archive);
        }
    }();
    bool sentBack = false;
    int day = 0;
    // At most 60 passes: a road that never reaches its stop ends after them without an error.
    for (int guard = 0; guard < 60; ++guard) {
        const DocumentData::Header h = DocumentData::header(doc);
        if (DocumentStatus::isFinal(h.status))
            break;
        // A cancelled road is shelved by its author from the second pass on, once the send-back it
        // asks for, if any, has happened; with no send-back that is after one action.
        if (r.stop == Stop::Cancelled && sentBack == (r.sendBackBy.isEmpty() ? false : true) &&
            guard >= 1) {
            as(r.author);
            StageActions::shelve({doc, p(r.author).id, h.status});
            break;
        }
        // The road stops once the document is on the wanted stage, not waiting for its author, and
        // the login it waits for is still pending; execution stops as soon as it starts.
        if (h.status == want && !h.returnToImprove &&
            (r.waitingFor.isEmpty() || pending(doc, want).contains(r.waitingFor) ||
             want == DocumentStatus::Execution))
            break;
        // The participants answer over the following days.
        if (m_daysAgo > 0 && ++day % 2 == 0)
            advanceTo(m_daysAgo - 1);
        act(doc, r, sentBack);
    }
    return doc;
}

void Seeder::documents() {
    const QStringList authors = {QStringLiteral("belova"),   QStringLiteral("novikov"), QStringLiteral("kozlova"),
                                 QStringLiteral("fedorova"), QStringLiteral("egorov"),  QStringLiteral("orlova"),
                                 QStringLiteral("smirnova"), QStringLiteral("vasiliev"), QStringLiteral("mikhailov"),
                                 QStringLiteral("morozova"), QStringLiteral("volkov"),  QStringLiteral("popov"),
                                 QStringLiteral("sokolova"), QStringLiteral("kuznetsov"), QStringLiteral("lebedeva")};
    const QStringList subjects = {
        QStringLiteral("О закупке оргтехники"),          QStringLiteral("О графике отпусков"),
        QStringLiteral("О ремонте кровли склада"),       QStringLiteral("О проведении инвентаризации"),
        QStringLiteral("О командировке в Казань"),        QStringLiteral("О премировании сотрудников"),
        QStringLiteral("Об обучении по охране труда"),   QStringLiteral("О замене серверного оборудования"),
        QStringLiteral("О поставке комплектующих"),      QStringLiteral("О переносе совещания"),
        QStringLiteral("Об изменении штатного расписания"), QStringLiteral("О продлении договора аренды"),
        QStringLiteral("О запросе сверки расчётов"),     QStringLiteral("О выделении парковочных мест"),
        QStringLiteral("О подготовке годового отчёта"),  QStringLiteral("О ремонте кондиционеров"),
        QStringLiteral("О закупке канцтоваров"),         QStringLiteral("О проверке пожарной безопасности"),
        QStringLiteral("Об участии в выставке"),         QStringLiteral("О плане закупок на квартал"),
        QStringLiteral("О списании оборудования"),       QStringLiteral("О запросе коммерческих предложений"),
        QStringLiteral("О согласовании сметы"),          QStringLiteral("О приёме на работу"),
        QStringLiteral("О порядке работы с документами"),
    };
    // Documents take the three cards in turn.
    const int cardOf[] = {m_memo, m_letter, m_order};
    // The year behind: finished roads through both document schemes, every
    // department as author, a few sent back and returned as version 2.
    int n = 0;
    // 23 roads, 350, 336, down to 42 days ago, with n from 0 to 22.
    for (int ago = 350; ago >= 40; ago -= 14, ++n) {
        Road r;
        r.author = authors.at(n % authors.size());
        r.cardId = cardOf[n % 3];
        r.subject = subjects.at(n % subjects.size());
        r.startDaysAgo = ago;
        // Odd n uses the review scheme, even n the approval scheme.
        r.scheme = n % 2 ? m_review : m_approval;
        r.stop = Stop::Archive;
        // Of the approval roads, n 2, 12 and 22 are sent back once.
        if (n % 5 == 2 && r.scheme == m_approval)
            r.sendBackBy = QStringLiteral("lebedeva");
        if (n % 4 == 1 && r.scheme == m_approval)
            r.remarkBy = QStringLiteral("sokolova");
        // demo and admin take part now and then.
        if (n % 3 == 0 && r.scheme == m_approval) {
            r.agreers = {QStringLiteral("lebedeva"), QStringLiteral("demo"), QStringLiteral("sokolova")};
            r.readers = {QStringLiteral("demo"), QStringLiteral("admin"), QStringLiteral("egorov")};
        }
        // Review roads with n 3, 7, 11, 15 and 19 are considered by the admin account.
        if (n % 4 == 3 && r.scheme == m_review)
            r.consider = QStringLiteral("admin");
        // n 7 is a review road, so its cancellation shelves it after its first action.
        if (n == 7)
            r.stop = Stop::Cancelled;
        // n 4, 10, 16 and 22 carry an author's comment.
        if (n % 6 == 4)
            r.comment = QStringLiteral("Прошу обратить внимание на сроки.");
        // The road is copied into the closure, as this loop's r goes away before the event runs.
        at(r.startDaysAgo, [this, r] { walk(r); });
    }
    // Recent work: documents waiting on every stage, for demo and for admin.
    const QString demo = QStringLiteral("demo"), admin = QStringLiteral("admin");
    // A road with no participant overrides, so the scheme's own participants act unless a field
    // below is set.
    auto recent = [&](int ago, const QString &author, int cardId, const QString &subject, int scheme, Stop stop,
                      const QString &waiting) {
        Road r;
        r.author = author;
        r.cardId = cardId;
        r.subject = subject;
        r.startDaysAgo = ago;
        r.scheme = scheme;
        r.stop = stop;
        r.waitingFor = waiting;
        return r;
    };
    QList<Road> roads;
    // Archived with demo among the readers and the sender of a returned version.
    {
        Road r = recent(34, demo, m_memo, QStringLiteral("О замене картриджей в канцелярии"), m_approval,
                        Stop::Archive, {});
        r.agreers = {QStringLiteral("lebedeva"), admin};
        r.sendBackBy = admin;
        r.registrar = QStringLiteral("morozova");
        r.readers = {demo, QStringLiteral("kuznetsov")};
        roads << r;
    }
    {
        Road r = recent(30, admin, m_order, QStringLiteral("О вводе в действие новой программы"), m_approval,
                        Stop::Archive, {});
        r.agreers = {demo, QStringLiteral("lebedeva")};
        r.signers = {QStringLiteral("petrov")};
        r.registrar = demo;
        r.readers = {demo, admin, QStringLiteral("orlova")};
        r.comment = QStringLiteral("Приказ подготовлен по итогам совещания.");
        roads << r;
    }
    // Cancelled in agreement.
    roads << recent(26, demo, m_memo, QStringLiteral("О переносе инвентаризации"), m_approval, Stop::Cancelled, {});
    // Executed and archived through consideration.
    {
        Road r = recent(22, QStringLiteral("kuznetsov"), m_letter, QStringLiteral("Запрос сведений о численности"),
                        m_review, Stop::Archive, {});
        r.consider = admin;
        roads << r;
    }
    // Under execution.
    {
        Road r = recent(15, QStringLiteral("fedorova"), m_letter, QStringLiteral("Претензия по поставке мебели"),
                        m_review, Stop::Execute, {});
        r.consider = demo;
        roads << r;
    }
    // Waiting on each stage for demo and for admin.
    {
        Road r = recent(12, QStringLiteral("egorov"), m_letter, QStringLiteral("Приглашение на отраслевую конференцию"),
                        m_review, Stop::Consider, demo);
        r.consider = demo;
        roads << r;
    }
    {
        Road r = recent(11, QStringLiteral("vasiliev"), m_letter, QStringLiteral("Предложение о сотрудничестве"),
                        m_review, Stop::Consider, admin);
        r.consider = admin;
        roads << r;
    }
    {
        Road r = recent(10, QStringLiteral("novikov"), m_memo, QStringLiteral("О закупке ноутбуков для бухгалтерии"),
                        m_approval, Stop::Agree, demo);
        r.agreers = {QStringLiteral("lebedeva"), demo};
        r.signers = {admin};
        r.registrar = admin;
        r.readers = {demo, QStringLiteral("novikov")};
        r.comment = QStringLiteral("Счёт поставщика приложен. Цены действительны до конца месяца.");
        roads << r;
    }
    {
        Road r = recent(9, demo, m_memo, QStringLiteral("О выделении места для архива"), m_approval, Stop::Agree,
                        admin);
        r.agreers = {QStringLiteral("kuznetsov"), admin};
        roads << r;
    }
    {
        // Sent back by admin and returned by demo as version 2: waits for admin again.
        Road r = recent(8, demo, m_memo, QStringLiteral("О порядке приёма корреспонденции"), m_approval, Stop::Agree,
                        admin);
        r.agreers = {admin, QStringLiteral("kuznetsov")};
        r.sendBackBy = admin;
        roads << r;
    }
    {
        Road r = recent(7, QStringLiteral("smirnova"), m_order, QStringLiteral("Об отпуске сотрудников канцелярии"),
                        m_approval, Stop::Sign, demo);
        r.agreers = {QStringLiteral("kuznetsov")};
        r.signers = {demo, QStringLiteral("kuznetsov")};
        roads << r;
    }
    {
        Road r = recent(6, QStringLiteral("orlova"), m_order, QStringLiteral("О резервном копировании данных"),
                        m_approval, Stop::Sign, admin);
        r.agreers = {QStringLiteral("popov")};
        r.signers = {admin};
        r.remarkBy = QStringLiteral("popov");
        roads << r;
    }
    {
        Road r = recent(5, QStringLiteral("popov"), m_order, QStringLiteral("О графике технического обслуживания"),
                        m_approval, Stop::Register, demo);
        r.agreers = {QStringLiteral("mikhailov")};
        r.signers = {QStringLiteral("petrov")};
        r.registrar = demo;
        roads << r;
    }
    {
        Road r = recent(4, QStringLiteral("mikhailov"), m_memo, QStringLiteral("О закупке измерительных приборов"),
                        m_approval, Stop::Register, admin);
        r.agreers = {QStringLiteral("popov")};
        r.signers = {QStringLiteral("petrov")};
        r.registrar = admin;
        roads << r;
    }
    {
        Road r = recent(3, QStringLiteral("kuznetsov"), m_order, QStringLiteral("О правилах делопроизводства"),
                        m_approval, Stop::Examine, demo);
        r.agreers = {QStringLiteral("sokolova")};
        r.signers = {QStringLiteral("petrov")};
        r.registrar = QStringLiteral("morozova");
        r.readers = {demo, admin, QStringLiteral("morozova")};
        roads << r;
    }
    {
        Road r = recent(2, QStringLiteral("petrov"), m_order, QStringLiteral("О политике информационной безопасности"),
                        m_approval, Stop::Examine, admin);
        r.agreers = {QStringLiteral("orlova")};
        r.signers = {QStringLiteral("petrov")};
        r.registrar = QStringLiteral("morozova");
        r.readers = {admin, QStringLiteral("orlova")};
        roads << r;
    }
    {
        Road r = recent(2, QStringLiteral("belova"), m_letter, QStringLiteral("Письмо налоговой инспекции"), m_review,
                        Stop::Execute, {});
        r.consider = QStringLiteral("petrov");
        roads << r;
    }
    // The first steps' document: demo agrees it, admin signs and registers it.
    {
        Road r = recent(1, QStringLiteral("belova"), m_memo, QStringLiteral("О закупке мебели для переговорной"),
                        m_approval, Stop::Agree, demo);
        r.agreers = {QStringLiteral("lebedeva"), demo};
        r.signers = {admin};
        r.registrar = admin;
        r.readers = {demo, QStringLiteral("belova")};
        r.comment = QStringLiteral("Коммерческое предложение поставщика приложено.");
        roads << r;
    }
    // Under way from the remaining departments, and one of admin's own.
    {
        Road r = recent(6, QStringLiteral("volkov"), m_memo, QStringLiteral("О бюджете на следующий квартал"),
                        m_approval, Stop::Agree, admin);
        r.agreers = {QStringLiteral("lebedeva"), admin};
        roads << r;
    }
    {
        Road r = recent(5, QStringLiteral("kozlova"), m_letter, QStringLiteral("Запрос статистической отчётности"),
                        m_review, Stop::Consider, {});
        r.consider = QStringLiteral("volkov");
        roads << r;
    }
    {
        Road r = recent(3, admin, m_memo, QStringLiteral("О плане обучения сотрудников"), m_approval, Stop::Sign,
                        QStringLiteral("petrov"));
        r.agreers = {QStringLiteral("smirnova")};
        r.signers = {QStringLiteral("petrov")};
        roads << r;
    }
    // Projects of demo and admin.
    roads << recent(1, demo, m_memo, QStringLiteral("О графике дежурств в канцелярии"), 0, Stop::Project, {});
    roads << recent(0, demo, m_letter, QStringLiteral("Уведомление о смене реквизитов"), 0, Stop::Project, {});
    roads << recent(0, admin, m_order, QStringLiteral("О назначении ответственных за архив"), 0, Stop::Project, {});
    // Queued after the yearly roads; run()'s stable sort keeps this order among events of the same
    // day.
    for (const Road &r : roads)
        at(r.startDaysAgo, [this, r] { walk(r); });
}

// Creates the mission as its creator and plays the worker's and creator's steps, with the clock
// moving between them, until stop.
int Seeder::errand(const Errand &e) {
    advanceTo(e.startDaysAgo);
    as(e.from);
    MissionData::SaveRequest s;
    s.me = p(e.from).id;
    s.title = e.title;
    s.description = e.description;
    s.workerId = p(e.to).id;
    s.workerName = p(e.to).name;
    // No deadline when deadlineDays is 0; otherwise that many days from today at 17:00.
    if (e.deadlineDays)
        s.deadline = QDateTime(QDate::currentDate().addDays(e.deadlineDays), QTime(17, 0));
    // The work group is given by user names.
    for (const QString &m : e.workGroup)
        s.workGroup << p(m).name;
    if (e.withFile)
        s.newFiles << file(QStringLiteral("Исходные данные.txt"), QStringLiteral("Исходные данные к поручению.\n"));
    const MissionData::SaveResult r = MissionData::save(s);
    if (r.outcome != MissionData::SaveOutcome::Saved)
        fail(QStringLiteral("mission ") + e.title);
    const int id = r.missionId;
    const MissionData::WorkerRights rights{true, true, true};
    const int worker = p(e.to).id, creator = p(e.from).id;
    // Each step starts from the status the previous one left, and any outcome other than Done
    // stops the seeding.
    int status = r.status;
    auto step = [&](MissionData::Transition t, int who) {
        const MissionData::TransitionResult res = MissionData::perform(t, id, who, status, rights);
        if (res.outcome != MissionData::TransitionOutcome::Done)
            fail(QStringLiteral("mission transition ") + e.title);
        status = res.now.status;
    };
    int said = 0;
    // Posts the next messages in order, by the worker at even positions and the creator at odd
    // ones; said carries across calls, so talk(1) twice posts the first two messages.
    auto talk = [&](int count) {
        for (; said < e.messages.size() && count > 0; ++said, --count)
            MissionLog::post(id, said % 2 ? creator : worker, e.messages.at(said), {});
    };
    // A new mission stays as created, with no messages.
    if (e.stop == MissionData::New)
        return id;
    // The worker answers a day later.
    if (m_daysAgo > 0)
        advanceTo(m_daysAgo - 1);
    // Declining posts the first message and ends the story in the declined state.
    if (e.declineFirst) {
        talk(1);
        step(MissionData::Transition::Discard, worker);
        return id;
    }
    step(MissionData::Transition::Accept, worker);
    // With three messages: the worker posts the first and finishes, the creator posts the second
    // and returns the mission, and talk(2) below lets the worker post the third.
    if (e.returnOnce) {
        // Reported done too early: the creator sends it back to work.
        talk(1);
        step(MissionData::Transition::Finish, worker);
        talk(1);
        step(MissionData::Transition::Return, creator);
        // Accepted again only when the return put the mission back to New.
        if (status == MissionData::New)
            step(MissionData::Transition::Accept, worker);
    }
    talk(2);
    if (e.stop == MissionData::Accepted)
        return id;
    // The work is done two more days later.
    if (m_daysAgo > 1)
        advanceTo(m_daysAgo - 2);
    // Posts every message left.
    talk(10);
    step(MissionData::Transition::Finish, worker);
    if (e.stop == MissionData::Finished)
        return id;
    // Finished missions of any other stop are shelved by the creator.
    step(MissionData::Transition::Shelve, creator);
    return id;
}

void Seeder::missions() {
    using S = MissionData::Status;
    const QString demo = QStringLiteral("demo"), admin = QStringLiteral("admin");
    const QStringList bosses = {QStringLiteral("petrov"), QStringLiteral("volkov"), QStringLiteral("popov"),
                                QStringLiteral("kuznetsov"), QStringLiteral("smirnova"), QStringLiteral("orlova"),
                                QStringLiteral("lebedeva"), QStringLiteral("vasiliev"), QStringLiteral("mikhailov"),
                                QStringLiteral("sokolova")};
    const QStringList staff = {QStringLiteral("belova"),   QStringLiteral("novikov"),  QStringLiteral("kozlova"),
                               QStringLiteral("egorov"),   QStringLiteral("fedorova"), QStringLiteral("morozova"),
                               QStringLiteral("smirnova"), QStringLiteral("orlova"),   QStringLiteral("volkov"),
                               QStringLiteral("kuznetsov"), QStringLiteral("admin"),   QStringLiteral("demo")};
    const QStringList titles = {
        QStringLiteral("Подготовить отчёт за месяц"),     QStringLiteral("Проверить договоры поставки"),
        QStringLiteral("Собрать заявки отдела"),          QStringLiteral("Обновить инструкцию по охране труда"),
        QStringLiteral("Сверить остатки на складе"),      QStringLiteral("Подготовить презентацию для совещания"),
        QStringLiteral("Согласовать график отпусков"),    QStringLiteral("Провести инструктаж новых сотрудников"),
        QStringLiteral("Разослать протокол совещания"),   QStringLiteral("Обновить справочник контрагентов"),
    };
    // The year behind: finished and archived missions in every department.
    int n = 0;
    // 16 older missions, 345, 325, down to 45 days ago; n 0, 3, 6, 9, 12 and 15 stop at Finished,
    // the rest are archived.
    for (int ago = 345; ago >= 45; ago -= 20, ++n) {
        Errand e;
        e.from = bosses.at(n % bosses.size());
        e.to = staff.at(n % staff.size());
        // A mission is never given to its own creator: a fixed login takes the worker's place.
        if (e.from == e.to)
            e.to = QStringLiteral("belova");
        e.title = titles.at(n % titles.size());
        e.description = QStringLiteral("Срок — как указано. О выполнении доложить.");
        e.startDaysAgo = ago;
        e.deadlineDays = 10;
        e.stop = n % 3 == 0 ? S::Finished : S::Archived;
        e.messages = {QStringLiteral("Приступаю."), QStringLiteral("Хорошо, жду результат.")};
        at(e.startDaysAgo, [this, e] { errand(e); });
    }
    // Recent missions of demo and admin in every state.
    auto give = [&](int ago, const QString &from, const QString &to, const QString &title, int deadline, S stop) {
        Errand e;
        e.from = from;
        e.to = to;
        e.title = title;
        e.description = QStringLiteral("Подробности — в приложенном файле и в обсуждении.");
        e.startDaysAgo = ago;
        e.deadlineDays = deadline;
        e.stop = stop;
        e.withFile = ago % 2 == 0;
        return e;
    };
    QList<Errand> list;
    list << give(40, admin, demo, QStringLiteral("Подготовить номенклатуру дел на год"), 14, S::Archived);
    list << give(33, QStringLiteral("kuznetsov"), demo, QStringLiteral("Сдать дела в архив"), 10, S::Archived);
    list << give(28, demo, admin, QStringLiteral("Настроить сканер в канцелярии"), 5, S::Archived);
    {
        Errand e = give(21, admin, demo, QStringLiteral("Проверить комплект документов по тендеру"), 7, S::Finished);
        e.messages = {QStringLiteral("Не хватает двух доверенностей, запросила у юристов."),
                      QStringLiteral("Хорошо, как получите — сообщите."),
                      QStringLiteral("Доверенности получены, комплект полный.")};
        list << e;
    }
    list << give(18, demo, admin, QStringLiteral("Восстановить доступ к общей папке"), 2, S::Finished);
    {
        Errand e = give(14, admin, demo, QStringLiteral("Подготовить сводку входящих писем за квартал"), 6, S::Accepted);
        e.messages = {QStringLiteral("Взяла в работу."), QStringLiteral("Нужна разбивка по корреспондентам.")};
        list << e; // overdue
    }
    {
        Errand e = give(12, demo, QStringLiteral("morozova"), QStringLiteral("Зарегистрировать входящую почту за неделю"),
                        4, S::Accepted);
        e.workGroup = {QStringLiteral("kuznetsov")};
        list << e; // overdue
    }
    {
        Errand e = give(10, admin, demo, QStringLiteral("Обновить журнал регистрации приказов"), 20, S::Accepted);
        e.returnOnce = true;
        e.messages = {QStringLiteral("Журнал обновлён."),
                      QStringLiteral("Не внесены приказы за прошлую неделю, прошу дополнить."),
                      QStringLiteral("Понятно, дополню.")};
        list << e; // returned to execution
    }
    {
        Errand e = give(9, demo, admin, QStringLiteral("Установить программу на новый компьютер"), 3, S::Declined);
        e.messages = {QStringLiteral("Компьютер ещё не поставлен, прошу перенести.")};
        e.declineFirst = true;
        list << e;
    }
    {
        Errand e = give(8, admin, QStringLiteral("egorov"), QStringLiteral("Обновить прошивку принтеров"), 5,
                        S::Declined);
        e.declineFirst = true;
        e.messages = {QStringLiteral("Принтеры на гарантии, прошивку обновляет сервисный центр.")};
        list << e;
    }
    {
        Errand e = give(8, QStringLiteral("kuznetsov"), demo, QStringLiteral("Подготовить опись дел к передаче"), 0,
                        S::Declined);
        e.declineFirst = true;
        e.messages = {QStringLiteral("Опись уже передана в прошлом месяце.")};
        list << e;
    }
    {
        Errand e = give(6, admin, QStringLiteral("orlova"), QStringLiteral("Подготовить план обновления рабочих мест"),
                        12, S::Accepted);
        e.workGroup = {demo, QStringLiteral("egorov")};
        e.messages = {QStringLiteral("Собираю заявки подразделений."), QStringLiteral("Учтите канцелярию в первую очередь.")};
        list << e;
    }
    {
        Errand e = give(5, demo, admin, QStringLiteral("Заменить картридж в принтере канцелярии"), 4, S::Accepted);
        e.messages = {QStringLiteral("Картридж заказан, будет завтра.")};
        list << e;
    }
    list << give(4, QStringLiteral("kuznetsov"), admin, QStringLiteral("Подключить канцелярию к электронной почте"), 10,
                 S::New);
    list << give(3, admin, demo, QStringLiteral("Подготовить отчёт о работе канцелярии за месяц"), 9, S::New);
    list << give(2, QStringLiteral("kuznetsov"), demo, QStringLiteral("Проверить сроки хранения документов"), 5, S::New);
    {
        Errand e = give(1, demo, QStringLiteral("morozova"), QStringLiteral("Разослать приказ о графике дежурств"), 2, S::New);
        e.workGroup = {admin};
        list << e;
    }
    list << give(0, demo, admin, QStringLiteral("Настроить доступ к сканеру для новых сотрудников"), 7, S::New);
    for (const Errand &e : list)
        at(e.startDaysAgo, [this, e] { errand(e); });
}

// Processes of the missions-only scheme: one finished, one under way.
void Seeder::projectMissions() {
    const MissionData::WorkerRights rights{true, true, true};
    // Takes the lowest-id mission of the process whose STATUS is 1 or 2, accepts it if it is new,
    // reports and finishes it; the callback moves the process on to its next mission.
    auto finishRunning = [&](int process) {
        const int mission = Db::scalar(QStringLiteral("select first 1 ID from MISSION where PROCESS_ID=? and STATUS between 1 and 2"
                                                      " order by ID"),
                                       {process})
                                .toInt();
        const auto m = MissionData::current(mission);
        if (!m)
            fail(QStringLiteral("no running mission"));
        int status = m->status;
        if (status == MissionData::New)
            status = MissionData::perform(MissionData::Transition::Accept, mission, m->workerId, status, rights).now.status;
        MissionLog::post(mission, m->workerId, QStringLiteral("Готово, материалы в приложении к обсуждению."), {});
        MissionData::perform(MissionData::Transition::Finish, mission, m->workerId, status, rights,
                             [](int process, int element, int document) {
                                 Processes::advanceProcess(process, element, document);
                             });
    };
    auto launch = [&](const QString &login, const QString &title) {
        as(login);
        // -1 stands in the document argument: this scheme launches without a document.
        LaunchData::Launch l = LaunchData::prepare(m_projectPlan, title, -1, p(login).id);
        for (LaunchData::Element &e : l.elements)
            e.ready = true;
        if (!l.processId || LaunchData::start(l.processId, l.elements) != LaunchData::StartOutcome::Started)
            fail(QStringLiteral("launch ") + title);
        return l.processId;
    };
    // The events copy the closures, so the process id the launch writes is kept in shared storage
    // where the later finishing events read it; sorting by day makes the launch at 90 run before
    // the finishes at 80 and 70, which close the scheme's two missions one after the other.
    auto done = std::make_shared<int>(0), running = std::make_shared<int>(0);
    at(90, [=] { *done = launch(QStringLiteral("kuznetsov"), QStringLiteral("Внедрение программы учёта в канцелярии")); });
    at(80, [=] { finishRunning(*done); });
    at(70, [=] { finishRunning(*done); });
    at(20, [=] { *running = launch(QStringLiteral("admin"), QStringLiteral("Внедрение ORVELIN в отделе снабжения")); });
    at(16, [=] { finishRunning(*running); });
}

void Seeder::run() {
    // People come first and the reference data follows in dependency order: lists before cards,
    // cards and schemes before the stories that use them.
    readPeople();
    lists();
    cards();
    schemes();
    documents();
    missions();
    projectMissions();
    // Oldest first: the clock only moves forward.
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const Event &a, const Event &b) { return a.daysAgo > b.daysAgo; });
    for (const Event &e : m_events) {
        advanceTo(e.daysAgo);
        e.run();
    }
    // The history ends at the current date before main moves it to the fixed day.
    advanceTo(0);
}

} // namespace

int main(int argc, char *argv[]) {
    // Set before the application exists, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    OrvelinApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // With --to-today the first argument is the flag and the database path comes second.
    const bool toToday = args.value(0) == QLatin1String("--to-today");
    const QString path = args.value(toToday ? 1 : 0);
    // A missing path prints the usage and exits with 2.
    if (path.isEmpty()) {
        std::fprintf(stderr, "usage: orvelin-demo-seed [--to-today] DATABASE\n");
        return 2;
    }
    if (toToday) {
        QString error;
        // The date shift of a copy needs no seeding and exits with 1 on failure.
        if (!DemoDates::shiftFileToToday(path, &error)) {
            std::fprintf(stderr, "orvelin-demo-seed: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    // Attached files are written here; the folder is removed when main returns.
    QTemporaryDir files;
    QElapsedTimer clock;
    clock.start();
    try {
        DbConnection c;
        DbConfig cfg;
        cfg.database = path;
        cfg.user = QStringLiteral("SYSDBA");
        c.open(cfg);
        // Makes this connection the current one for every Db call of the seeding.
        Db::Use use(c);
        Seeder s(files.path());
        s.run();
        // The session is emptied before the final shift, then the newest activity is moved to the
        // template day.
        session() = Session();
        DemoDates::shiftTo(kTemplateDay);
        c.close();
    } catch (const DbError &e) {
        std::fprintf(stderr, "orvelin-demo-seed: %s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orvelin-demo-seed: %s\n", e.what());
        return 1;
    }
    std::printf("orvelin-demo-seed: seeded %s in %lld ms\n", qPrintable(path), static_cast<long long>(clock.elapsed()));
    return 0;
}
