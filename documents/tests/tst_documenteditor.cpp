// The document editor: a document made from a card and read back, creation
// all or nothing, the required-field check, the keep-until date, captions and
// buttons by stage and party, a document in execution opening its mission,
// saving with its log entry, and the paged action log with its texts.
#include "tests/support/ProxiedClient.h"
#include "tests/support/TestSupport.h"

#include "cards/CardData.h"
#include "cards/FieldSamples.h"
#include "cards/TAttachmentSample.h"
#include "cards/TDocNumberForm.h"
#include "core/Attachments.h"
#include "core/Db.h"
#include "core/FileList.h"
#include "core/HtmlGrid.h"
#include "core/Ini.h"
#include "core/Pager.h"
#include "core/RichEditor.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "documents/DocumentData.h"
#include "documents/DocumentLog.h"
#include "documents/DocumentLogPage.h"
#include "documents/DocumentModes.h"
#include "documents/DocumentsModule.h"
#include "documents/TDocumentEdit.h"
#include "missions/MissionLogPage.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>

using namespace TestSupport;
using DocumentData::Field;

namespace {
void writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

int count(const QString &table) {
    return Db::scalar(QStringLiteral("select count(*) from ") + table).toInt();
}
} // namespace

struct CardOptions {
    bool showNumber = false;
    bool usePrefix = false;
    bool pregen = false;
    QString format;
    bool prefixEdit = false;
    bool filesEdit = true;
    int keepTime = 0;
    int remarkType = 1;
};

template <class F> CardOptions options(F set) {
    CardOptions o;
    set(o);
    return o;
}

class TstDocumentEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    std::unique_ptr<TGenMDIForm> w;
    int root = 0;
    int status = 0;
    int me = 0;
    int other = 0;
    int dept = 0;
    int post = 0;

    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static int addCard(const QString &name, const CardOptions &o = {}) {
        return Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT_CARD (NAME, SHOW_NUMBER, USE_PREFIX, PREGEN_PREFIX, PREFIX_FORMAT, "
                "PREFIX_EDIT, FILES_EDIT, KEEPTIME, REMARK_TYPE) values (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                "returning ID"),
            {name, int(o.showNumber), int(o.usePrefix), int(o.pregen), o.format, int(o.prefixEdit),
             int(o.filesEdit), o.keepTime, o.remarkType});
    }
    static void addObject(int card, int place, int kind, const QString &caption, bool star = false,
                          const QString &def = {}, int link = 0, int comboDefault = -1, bool add = false,
                          bool sort = false) {
        Db::exec(
            QStringLiteral("insert into DOCUMENT_CARD_OBJECT (DOCUMENT_CARD_ID, PLACE_ITEM, OBJECT_TYPE, "
                           "OBJECT_CAPTION, OBJECT_STAR, OBJECT_WIDTH, OBJECT_DATA_LINK, TEXT_DEFAULT_VALUE, "
                           "COMBO_DEFAULT_ID, ADD_DATA, SORT_DATA) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {card, place, kind, caption, int(star), kind == 8 ? Db::nullInt() : QVariant(80), link, def,
             comboDefault, int(add), int(sort)});
    }
    static int addList(const QString &name, const QStringList &values) {
        const int id = Db::insertReturningId(
            QStringLiteral("insert into DATA_SOURCE (NAME) values (?) returning ID"), {name});
        for (const QString &v : values)
            Db::exec(QStringLiteral("insert into DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE) values (?, ?)"),
                     {id, v});
        return id;
    }
    // A card with one field of every kind.
    int fullCard(const CardOptions &o = {}) {
        const int card = addCard(QStringLiteral("Служебная записка"), o);
        const int list = addList(QStringLiteral("Виды"), {QStringLiteral("Приказ"), QStringLiteral("Акт")});
        addObject(card, 1, 1, QStringLiteral("Заголовок:"), true, QStringLiteral("По умолчанию"));
        addObject(card, 2, 2, QStringLiteral("Текст"));
        addObject(card, 3, 3, QStringLiteral("Вид"), false, {}, list, 1, true, false);
        addObject(card, 4, 4, QStringLiteral("Файлы"));
        addObject(card, 5, 5, QStringLiteral("Подразделение"));
        addObject(card, 6, 6, QStringLiteral("Должность"));
        addObject(card, 7, 7, QStringLiteral("Исполнитель"));
        addObject(card, 8, 8, QStringLiteral("Срок"));
        return card;
    }
    int addDocument(int card, int creator, int docStatus, bool rti = false, int version = 1) {
        return Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS, RETURN_TO_IMPROVE, "
                "DOCUMENT_VERSION, FILES_EDIT, SHOW_NUMBER, USECARD_NUMBER) values (?, ?, ?, ?, ?, ?, 1, "
                "1, 7) returning ID"),
            {card, QStringLiteral("Документ %1").arg(docStatus), creator, docStatus, int(rti), version});
    }
    static int addEntry(int doc, int user, const QString &text, const QDateTime &when = {}, int step = 0) {
        const int id = Db::insertReturningId(
            QStringLiteral("insert into DOCUMENT_ACTIONS (DOCUMENT_ID, USER_ID, MESSAGE_TEXT, ATTACH_FLAG, "
                           "STATE_STEP) values (?, ?, ?, 0, ?) returning ID"),
            {doc, user, text, step});
        if (when.isValid())
            Db::exec(QStringLiteral("update DOCUMENT_ACTIONS set MESSAGE_DATETIME=? where ID=?"), {when, id});
        return id;
    }
    template <class T> T *field(TDocumentEdit *e, int slot) {
        return qobject_cast<T *>(e->fieldWidgets().value(slot - 1));
    }
    TDocumentEdit *editor() const {
        for (TChildForm *c : w->childWindows())
            if (auto *f = qobject_cast<TDocumentEdit *>(c))
                return f;
        return nullptr;
    }
    // A filled-in set of values for the full card, as the editor's widgets would hold them.
    QList<Field> filledFields(int card, const QString &file) {
        QList<Field> f = DocumentData::cardFields(card);
        f[0].text = QStringLiteral("О закупке");
        f[1].text = QStringLiteral("строка 1\r\nстрока 2");
        f[2].typedText = QStringLiteral("Распоряжение"); // typed, not an entry
        f[3].newFiles = {file, env->dir() + QStringLiteral("/нет такого.txt")};
        f[4].refId = dept;
        f[4].refName = QStringLiteral("Бухгалтерия");
        f[5].refId = post;
        f[5].refName = QStringLiteral("Бухгалтер");
        f[6].refId = other;
        f[6].refName = QStringLiteral("Петров Пётр Петрович");
        f[7].text = QStringLiteral("15.03.2027");
        return f;
    }

private slots:
    void init() {
        env = std::make_unique<Env>();
        root = rootDepartment();
        status = addStatus(QStringLiteral("Сотрудник"));
        dept = addDepartment(QStringLiteral("Бухгалтерия"), root, 1);
        post = addPost(QStringLiteral("Бухгалтер"), dept);
        me = addUser(QStringLiteral("Иванов Иван Иванович"), QStringLiteral("ivanov"), QStringLiteral("x"),
                     dept, status);
        other = addUser(QStringLiteral("Петров Пётр Петрович"), QStringLiteral("petrov"), QStringLiteral("x"),
                        dept, status);
        loginAs(me);
        w = mainWindow();
        Documents::install(w.get());
    }
    void cleanup() {
        w.reset();
        settle();
        env.reset();
    }

    // Every kind is stored as its kind says and reads back the same; reading
    // costs one statement for the header, one for the fields, one for the files.
    void createAndReadBack() {
        const int card = fullCard(options([](CardOptions &o) {
            o.showNumber = true;
            o.keepTime = 2;
        }));
        const QString file = env->dir() + QStringLiteral("/Отчёт.txt");
        writeFile(file, "report bytes");
        const QList<Field> defaults = DocumentData::cardFields(card);
        QCOMPARE(defaults[0].text, QStringLiteral("По умолчанию"));
        QCOMPARE(defaults[2].typedText, QStringLiteral("Акт")); // the default entry, by position
        QList<Field> f = filledFields(card, file);
        QCOMPARE(f[2].entries, (QStringList{QStringLiteral("Приказ"), QStringLiteral("Акт")}));
        QCOMPARE(f[2].itemIndex, 1);

        const QDateTime now(QDate(2026, 1, 31), QTime(10, 30));
        const DocumentData::Created c =
            DocumentData::create(card, DocumentData::card(card), f, me, dept, now);
        QVERIFY(c.id > 0);
        QCOMPARE(c.name, QStringLiteral("О закупке"));
        QCOMPARE(c.cardNumber, 1);
        QVERIFY(!c.prefixIssued);
        QCOMPARE(
            Db::scalar(QStringLiteral("select ACTUAL_BEFORE from DOCUMENT where ID=?"), {c.id}).toDateTime(),
            QDateTime(QDate(2028, 1, 31), QTime(10, 30)));
        QVERIFY(Db::scalar(QStringLiteral("select PREFIX_NUMBER from DOCUMENT where ID=?"), {c.id}).isNull());

        Db::resetStatementCount();
        const DocumentData::Header h = DocumentData::header(c.id);
        const QList<Field> back = DocumentData::fields(c.id);
        const auto files = DocumentData::filesOf(c.id, 1);
        QCOMPARE(Db::statementCount(), 3);

        QVERIFY(h.found);
        QCOMPARE(h.cardName, QStringLiteral("Служебная записка"));
        QCOMPARE(h.creatorId, me);
        QCOMPARE(h.status, 0);
        QCOMPARE(h.version, 1);
        QCOMPARE(h.cardNumber, 1);
        QVERIFY(h.showNumber);
        QCOMPARE(back.size(), 8);
        QCOMPARE(back[0].text, QStringLiteral("О закупке"));
        QVERIFY(back[0].star);
        QCOMPARE(back[1].text, QStringLiteral("строка 1\r\nстрока 2"));
        // The typed text became an entry of the document's own list, chosen.
        QCOMPARE(back[2].entries, (QStringList{QStringLiteral("Приказ"), QStringLiteral("Акт"),
                                               QStringLiteral("Распоряжение")}));
        QCOMPARE(back[2].itemIndex, 2);
        QVERIFY(back[2].addData);
        QCOMPARE(back[4].refId, dept);
        QCOMPARE(back[4].refName, QStringLiteral("Бухгалтерия"));
        QCOMPARE(back[5].refName, QStringLiteral("Бухгалтер"));
        QCOMPARE(back[6].refId, other);
        QCOMPARE(back[6].refName, QStringLiteral("Петров Пётр Петрович"));
        QCOMPARE(back[7].text, QStringLiteral("15.03.2027"));
        // The missing file was skipped; the present one is stored under version 1.
        QCOMPARE(files.value(back[3].id).size(), 1);
        QCOMPARE(files.value(back[3].id).first().name, QStringLiteral("Отчёт.txt"));
        QCOMPARE(Db::scalar(QStringLiteral("select ATTACHMENT from DOCUMENT_ATTACHMENT")).toByteArray(),
                 QByteArray("report bytes"));
        // Columns a kind does not use stay NULL; the reference list itself is unchanged.
        QVERIFY(Db::scalar(QStringLiteral("select COMBO_INDEX from DOCUMENT_OBJECT where ID=?"), {back[0].id})
                    .isNull());
        QVERIFY(
            Db::scalar(QStringLiteral("select OBJECT_WIDTH from DOCUMENT_OBJECT where ID=?"), {back[7].id})
                .isNull());
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from DATA_STRINGS S join DATA_SOURCE L on "
                                           "L.ID=S.DATA_SOURCE_ID where L.NAME='Виды'"))
                     .toInt(),
                 2);
        // A second document counts on.
        QList<Field> again = filledFields(card, file);
        QCOMPARE(DocumentData::create(card, DocumentData::card(card), again, me, dept).cardNumber, 2);
    }

    // A failure anywhere in the middle leaves no document, no field, no file
    // and no counter advanced; the next creation gets the first numbers.
    void createIsAtomic_data() {
        QTest::addColumn<QString>("table");
        QTest::newRow("field row") << QStringLiteral("DOCUMENT_OBJECT");
        QTest::newRow("file row") << QStringLiteral("DOCUMENT_ATTACHMENT");
    }
    void createIsAtomic() {
        QFETCH(QString, table);
        const int card = fullCard(options([](CardOptions &o) {
            o.usePrefix = true;
            o.pregen = true;
            o.format = QStringLiteral("№$ОБЩСЧ$");
        }));
        const QString file = env->dir() + QStringLiteral("/a.txt");
        writeFile(file, "x");
        Db::exec(QStringLiteral("create exception E_TEST_FAIL 'forced failure'"));
        // Fails while this connection's context says so.
        Db::exec(
            QStringLiteral("create trigger T_TEST_FAIL for ") + table +
            QStringLiteral(" active before insert position 99 as begin if (rdb$get_context('USER_SESSION', "
                           "'FAIL') = '1') then exception E_TEST_FAIL; end"));
        Db::scalar(QStringLiteral("select rdb$set_context('USER_SESSION', 'FAIL', '1') from rdb$database"));
        QList<Field> f = filledFields(card, file);
        const QList<Field> before = f;
        bool failed = false;
        try {
            DocumentData::create(card, DocumentData::card(card), f, me, dept);
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(count(QStringLiteral("DOCUMENT")), 0);
        QCOMPARE(count(QStringLiteral("DOCUMENT_OBJECT")), 0);
        QCOMPARE(count(QStringLiteral("DOCUMENT_ATTACHMENT")), 0);
        QCOMPARE(Db::scalar(QStringLiteral("select coalesce(sum(USE_COUNT), 0) from DOCUMENT_CARD_COUNTER"))
                     .toInt(),
                 0);
        QCOMPARE(
            Db::scalar(QStringLiteral("select coalesce(sum(USE_COUNT), 0) from DOCUMENT_PREFIX")).toInt(), 0);
        // The caller's values are as they were: nothing claims to be stored.
        QCOMPARE(f[3].newFiles, before[3].newFiles);
        QCOMPARE(f[0].id, 0);

        Db::scalar(QStringLiteral("select rdb$set_context('USER_SESSION', 'FAIL', '0') from rdb$database"));
        const DocumentData::Created c = DocumentData::create(card, DocumentData::card(card), f, me, dept);
        QCOMPARE(c.cardNumber, 1);
        QCOMPARE(c.prefixNumber, QStringLiteral("№1"));
        QCOMPARE(Db::scalar(QStringLiteral("select REGISTRATOR_ID from DOCUMENT where ID=?"), {c.id}).toInt(),
                 me);
        QCOMPARE(count(QStringLiteral("DOCUMENT_OBJECT")), 8);
        QCOMPARE(count(QStringLiteral("DOCUMENT_ATTACHMENT")), 1);
    }

    void requiredField_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("empty");
        QTest::newRow("text empty") << 1 << QString() << true;
        QTest::newRow("text filled") << 1 << QStringLiteral("а") << false;
        QTest::newRow("memo empty") << 2 << QString() << true;
        QTest::newRow("list nothing chosen") << 3 << QString() << true;
        QTest::newRow("list typed text") << 3 << QStringLiteral("новое") << false;
        QTest::newRow("files none") << 4 << QString() << true;
        QTest::newRow("files one new") << 4 << QStringLiteral("/tmp/a.doc") << false;
        QTest::newRow("user none") << 7 << QString() << true;
        QTest::newRow("user chosen") << 7 << QStringLiteral("Петров П.") << false;
        QTest::newRow("date blank mask") << 8 << QStringLiteral("  .  .    ") << true;
        QTest::newRow("date incomplete") << 8 << QStringLiteral("12.03.20  ") << true;
        QTest::newRow("date impossible") << 8 << QStringLiteral("31.02.2026") << true;
        QTest::newRow("date complete") << 8 << QStringLiteral("12.03.2026") << false;
    }
    void requiredField() {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(bool, empty);
        Field f;
        f.kind = kind;
        f.star = true;
        f.caption = QStringLiteral("Поле: :  ");
        if (kind == 3)
            f.typedText = value;
        else if (kind == 4 && !value.isEmpty())
            f.newFiles << value;
        else if (kind == 7)
            f.refName = value;
        else
            f.text = value;
        QCOMPARE(DocumentData::isEmptyValue(f), empty);
        Field optional;
        optional.star = false;
        QCOMPARE(DocumentData::firstMissing({optional, f}), empty ? 1 : -1);
        QCOMPARE(DocumentData::missingMessage(f.caption), QStringLiteral("Не заполнено поле: «Поле»."));
    }

    // In the window: the first empty required field stops creation with its caption.
    void createRefusedOnEmptyRequired() {
        const int card = addCard(QStringLiteral("Письмо"));
        addObject(card, 1, 1, QStringLiteral("Тема"), false);
        addObject(card, 2, 8, QStringLiteral("Дата письма:"), true);
        addObject(card, 3, 2, QStringLiteral("Текст"), true);
        Msg::Recorder rec;
        w->OpenNewDocument(card);
        TDocumentEdit *e = editor();
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Создание проекта документа"));
        QCOMPARE(e->OKBtn->text(), QStringLiteral("Создать"));
        QCOMPARE(e->PageControl->count(), 1);
        QVERIFY(e->InfoPanel->isHidden());
        e->OKBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.shown.first().icon, QMessageBox::Warning);
        QCOMPARE(rec.shown.first().text, QStringLiteral("Не заполнено поле: «Дата письма»."));
        QCOMPARE(count(QStringLiteral("DOCUMENT")), 0);
        QVERIFY(editor());

        // Filled in: created, named by the card and the date, the window closes.
        field<TDateSample>(e, 2)->setDate(QDate(2026, 5, 4));
        field<TMemoSample>(e, 3)->setText(QStringLiteral("текст"));
        e->OKBtn->click();
        settle();
        QCOMPARE(count(QStringLiteral("DOCUMENT")), 1);
        QCOMPARE(Db::scalar(QStringLiteral("select NAME from DOCUMENT")).toString(),
                 QStringLiteral("Письмо от ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yy")));
        QCOMPARE(Db::scalar(QStringLiteral("select TEXT_VALUE from DOCUMENT_OBJECT where PLACE_ITEM=2"))
                     .toString(),
                 QStringLiteral("04.05.2026"));
        QVERIFY(!editor());
    }

    // A card that numbers at creation: the number is shown and announced, or
    // asked for when it may be corrected or came out empty; the running
    // number is kept either way. While it is asked for, the editor shows the
    // stored document as opening it would, and what is typed there is saved.
    void createWithNumber_data() {
        QTest::addColumn<bool>("prefixEdit");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("abbreviation");
        QTest::addColumn<QString>("number");
        QTest::newRow("announced") << false << "$ПДР$-$ОБЩСЧ$"
                                   << "БУХ"
                                   << "БУХ-1";
        QTest::newRow("asked for") << true << "$ПДР$-$ОБЩСЧ$"
                                   << "БУХ"
                                   << "БУХ-1";
        QTest::newRow("came out empty") << false << "$ПДР$" << QString() << QString();
    }
    void createWithNumber() {
        QFETCH(bool, prefixEdit);
        QFETCH(QString, format);
        QFETCH(QString, abbreviation);
        QFETCH(QString, number);
        CardOptions o;
        o.showNumber = true;
        o.usePrefix = true;
        o.pregen = true;
        o.prefixEdit = prefixEdit;
        o.format = format;
        const int card = addCard(QStringLiteral("Приказ"), o);
        // Without one of its own a department takes its parent's: none has one.
        if (abbreviation.isEmpty())
            Db::exec(QStringLiteral("update DEPARTMENT set ABBREVIATE=''"));
        else
            Db::exec(QStringLiteral("update DEPARTMENT set ABBREVIATE=? where ID=?"), {abbreviation, dept});
        addObject(card, 1, 1, QStringLiteral("Тема"));
        Msg::Recorder rec;
        TDocumentEdit *e = TDocumentEdit::openNew(w.get(), card);
        QVERIFY(e);
        QVERIFY(!e->UseNumber->isHidden());
        QCOMPARE(e->PrefixNumber->text(), QStringLiteral("№ документа будет присвоен при создании"));
        field<TEditSample>(e, 1)->setText(QStringLiteral("Об отпуске"));
        e->OKBtn->click();
        settle();
        const Rows r =
            Db::select(QStringLiteral("select ID, NAME, PREFIX_NUMBER, REGISTRATOR_ID, USECARD_NUMBER from "
                                      "DOCUMENT"));
        QCOMPARE(r.size(), 1);
        const int doc = r.first().toInt(QStringLiteral("ID"));
        QCOMPARE(r.first().str(QStringLiteral("NAME")), QStringLiteral("Об отпуске"));
        QCOMPARE(r.first().str(QStringLiteral("PREFIX_NUMBER")), number);
        QCOMPARE(r.first().toInt(QStringLiteral("REGISTRATOR_ID")), me);
        QCOMPARE(r.first().toInt(QStringLiteral("USECARD_NUMBER")), 1);
        if (!prefixEdit && !number.isEmpty()) {
            QCOMPARE(rec.shown.size(), 1);
            QCOMPARE(rec.shown.first().title, QStringLiteral("Документ зарегистрирован"));
            QCOMPARE(
                rec.shown.first().text,
                QStringLiteral("Документу автоматически присвоен следующий префиксальный номер:  \n\nБУХ-1"));
            QVERIFY(!editor());
            return;
        }
        QVERIFY(rec.shown.isEmpty());
        QCOMPARE(editor(), e);
        TDocNumberForm *asked = nullptr;
        for (TChildForm *c : w->childWindows())
            if (auto *d = qobject_cast<TDocNumberForm *>(c))
                asked = d;
        QVERIFY(asked);
        QCOMPARE(asked->reply(), TDocNumberForm::Reply::AfterCreation);
        QCOMPARE(asked->Value->text(), number);
        // The stored document, as opening it shows it.
        QVERIFY(!e->isCreateMode());
        QCOMPARE(e->documentId(), doc);
        QCOMPARE(e->windowTitle(), QStringLiteral("Об отпуске"));
        QCOMPARE(e->StatusPanel1->text(), QStringLiteral("<b>Об отпуске</b>"));
        QCOMPARE(e->OKBtn->text(), QStringLiteral("Сохранить"));
        QVERIFY(!e->OKBtn->isHidden());
        QVERIFY(e->PageControl->indexOf(e->ProcessTab) >= 0);
        QCOMPARE(e->UseNumber->text(), QStringLiteral("1"));

        asked->Value->setText(QStringLiteral("БУХ-1/а"));
        asked->OKBtn->click();
        settle();
        w->showChild(e);
        e->activated();
        QCOMPARE(e->PrefixNumber->text(), QStringLiteral("БУХ-1/а"));
        field<TEditSample>(e, 1)->setText(QStringLiteral("Об отпуске и о командировке"));
        e->OKBtn->click();
        settle();
        QVERIFY(!editor());
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from DOCUMENT")).toInt(), 1);
        QCOMPARE(Db::scalar(QStringLiteral("select TEXT_VALUE from DOCUMENT_OBJECT where DOCUMENT_ID=? and "
                                           "PLACE_ITEM=1"),
                            {doc})
                     .toString(),
                 QStringLiteral("Об отпуске и о командировке"));
        QCOMPARE(
            Db::scalar(QStringLiteral("select PREFIX_NUMBER from DOCUMENT where ID=?"), {doc}).toString(),
            QStringLiteral("БУХ-1/а"));
    }

    // The default of a list field is a position in the list as the designer
    // shows it: alphabetical for a sorted list. The new document preselects
    // that entry and stores it.
    void listDefault_data() {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("shown");
        const QStringList byName = {QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Гамма")};
        const QStringList stored = {QStringLiteral("Бета"), QStringLiteral("Альфа"), QStringLiteral("Гамма")};
        QTest::newRow("sorted, first") << true << 0 << "Альфа" << byName;
        QTest::newRow("sorted, second") << true << 1 << "Бета" << byName;
        QTest::newRow("sorted, last") << true << 2 << "Гамма" << byName;
        QTest::newRow("stored order") << false << 0 << "Бета" << stored;
    }
    void listDefault() {
        QFETCH(bool, sorted);
        QFETCH(int, position);
        QFETCH(QString, chosen);
        QFETCH(QStringList, shown);
        const int card = addCard(QStringLiteral("Заявка"));
        const int list = addList(QStringLiteral("Буквы"),
                                 {QStringLiteral("Бета"), QStringLiteral("Альфа"), QStringLiteral("Гамма")});
        addObject(card, 1, 3, QStringLiteral("Буква"), false, {}, list, position, false, sorted);
        TDocumentEdit *e = TDocumentEdit::openNew(w.get(), card);
        QVERIFY(e);
        auto *c = field<TComboBoxSample>(e, 1);
        QVERIFY(c);
        QCOMPARE(c->entries(), shown);
        QCOMPARE(c->currentText(), chosen);
        e->OKBtn->click();
        settle();
        const int doc = Db::scalar(QStringLiteral("select max(ID) from DOCUMENT")).toInt();
        const QList<Field> back = DocumentData::fields(doc);
        QCOMPARE(back.first().entries.value(back.first().itemIndex), chosen);
    }

    // The wheel moves the field area by one step per message whatever its
    // size; a resize gives every field its percent of the new width.
    void fieldArea() {
        const int card = addCard(QStringLiteral("Длинная"));
        for (int i = 1; i <= 12; ++i)
            addObject(card, i, 2, QStringLiteral("Текст %1").arg(i));
        TDocumentEdit *e = TDocumentEdit::openNew(w.get(), card);
        QVERIFY(e);
        e->PageControl->setCurrentIndex(0);
        e->subWindow()->resize(700, 500);
        QCoreApplication::processEvents();
        QWidget *vp = e->ScrollBox->viewport();
        QScrollBar *bar = e->ScrollBox->verticalScrollBar();
        QVERIFY(bar->maximum() > 200);
        auto wheel = [vp](int delta) {
            QWheelEvent ev(QPointF(10, 10), vp->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(vp, &ev);
        };
        wheel(-120);
        QCOMPARE(bar->value(), 50);
        wheel(-1);
        QCOMPARE(bar->value(), 100);
        wheel(480);
        QCOMPARE(bar->value(), 50);
        TFieldSample *f = e->fieldWidgets().first();
        QCOMPARE(f->width(), vp->width() * 80 / 100);
        e->subWindow()->resize(900, 500);
        QCoreApplication::processEvents();
        QCOMPARE(f->width(), vp->width() * 80 / 100);
    }

    void keptUntil_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDateTime>("expected");
        const QTime t(14, 25, 7);
        QTest::newRow("31 Jan + 1 month")
            << QDateTime(QDate(2027, 1, 31), t) << 1 << QDateTime(QDate(2027, 2, 28), t);
        QTest::newRow("31 Jan + 1 month, leap year")
            << QDateTime(QDate(2028, 1, 31), t) << 1 << QDateTime(QDate(2028, 2, 29), t);
        QTest::newRow("31 Mar + 1 month")
            << QDateTime(QDate(2027, 3, 31), t) << 1 << QDateTime(QDate(2027, 4, 30), t);
        QTest::newRow("29 Feb + 1 year")
            << QDateTime(QDate(2028, 2, 29), t) << 12 << QDateTime(QDate(2029, 2, 28), t);
        QTest::newRow("29 Feb + 4 years")
            << QDateTime(QDate(2028, 2, 29), t) << 48 << QDateTime(QDate(2032, 2, 29), t);
        QTest::newRow("plain day") << QDateTime(QDate(2027, 6, 15), t) << 60
                                   << QDateTime(QDate(2032, 6, 15), t);
    }
    void keptUntil() {
        QFETCH(QDateTime, from);
        QFETCH(int, months);
        QFETCH(QDateTime, expected);
        QCOMPARE(DocumentData::addMonthsClamped(from, months), expected);
        if (months % 12 == 0)
            QCOMPARE(DocumentData::actualBefore(from, months / 12), expected);
    }
    void keepTimeZeroIsUnlimited() {
        QVERIFY(!DocumentData::actualBefore(QDateTime::currentDateTime(), 0).isValid());
        const int card = addCard(QStringLiteral("Бессрочная"));
        QList<Field> none;
        const int id = DocumentData::create(card, DocumentData::card(card), none, me, dept).id;
        QVERIFY(Db::scalar(QStringLiteral("select ACTUAL_BEFORE from DOCUMENT where ID=?"), {id}).isNull());
    }

    void captions_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("rti");
        QTest::addColumn<QString>("caption");
        QTest::newRow("project") << 0 << false << QString();
        QTest::newRow("1") << 1 << false << QStringLiteral("Рассмотрение документа");
        QTest::newRow("2") << 2 << false << QStringLiteral("Согласование документа");
        QTest::newRow("2 returned") << 2 << true << QStringLiteral("На доработке — Согласование документа");
        QTest::newRow("3") << 3 << false << QStringLiteral("Подписание документа");
        QTest::newRow("3 returned") << 3 << true << QStringLiteral("На доработке — Подписание документа");
        QTest::newRow("4") << 4 << false << QStringLiteral("Регистрация документа");
        // Latin "c" (U+0063) in the familiarisation caption.
        QTest::newRow("5") << 5 << false << QString::fromUtf8("Ознакомление c документом");
        QTest::newRow("6") << 6 << false << QStringLiteral("Исполнение документа");
        QTest::newRow("7") << 7 << false << QStringLiteral("Архив документа");
        QTest::newRow("-1") << -1 << false << QStringLiteral("Отмененный документ");
    }
    void captions() {
        QFETCH(int, status);
        QFETCH(bool, rti);
        QFETCH(QString, caption);
        QCOMPARE(DocumentModes::stageCaption(status, rti), caption);
        if (status == 5)
            QVERIFY(caption.contains(QStringLiteral(" c д")) && caption.at(13).unicode() == 'c');
        // The window shows it and writes it into its title before the name.
        const int card = addCard(QStringLiteral("Карточка"));
        const int doc = addDocument(card, me, status, rti);
        TDocumentEdit *e = TDocumentEdit::open(w.get(), doc, false);
        QVERIFY(e);
        QCOMPARE(e->CaptionBar->text(), caption);
        const QString name = QStringLiteral("Документ %1").arg(status);
        QCOMPARE(e->windowTitle(), caption.isEmpty() ? name : caption + QStringLiteral(": ") + name);
        QCOMPARE(e->stageNumber(), status);
        QCOMPARE(e->EditorPanel->maximumHeight(),
                 DocumentModes::isClosed(status) ? 0 : TDocumentEdit::kEditorPanelHeight);
    }

    void buttons_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("rti");
        QTest::addColumn<bool>("creator");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QStringList>("stage");
        QTest::addColumn<int>("shelve");     // left edge, 0 hidden
        QTest::addColumn<int>("newVersion"); // left edge, 0 hidden
        QTest::addColumn<bool>("ok");
        const QStringList none;
        QTest::newRow("project, creator") << 0 << false << true << false << none << 8 << 136 << true;
        QTest::newRow("project, other") << 0 << false << false << false << none << 0 << 0 << false;
        QTest::newRow("1 creator pending")
            << 1 << false << true << true << QStringList{"ConsiderToWorkBtn", "ConsiderToArchiveBtn"} << 264
            << 392 << true;
        QTest::newRow("1 creator not pending") << 1 << false << true << false << none << 8 << 136 << true;
        QTest::newRow("1 other") << 1 << false << false << false
                                 << QStringList{"ConsiderToWorkBtn", "ConsiderToArchiveBtn"} << 0 << 0
                                 << false;
        QTest::newRow("2 creator pending")
            << 2 << false << true << true << QStringList{"AgreeBtn", "NoAgreeBtn", "RemarkAgreeBtn"} << 392
            << 520 << true;
        QTest::newRow("2 creator returned")
            << 2 << true << true << false << QStringList{"ReturnToWorkBtn"} << 136 << 0 << true;
        QTest::newRow("2 other") << 2 << false << false << false
                                 << QStringList{"AgreeBtn", "NoAgreeBtn", "RemarkAgreeBtn"} << 0 << 0
                                 << false;
        QTest::newRow("2 other returned") << 2 << true << false << false << none << 0 << 0 << false;
        QTest::newRow("3 creator pending")
            << 3 << false << true << true << QStringList{"SignatureBtn", "NoSignatureBtn"} << 264 << 392
            << true;
        QTest::newRow("3 creator returned")
            << 3 << true << true << true << QStringList{"ReturnToWorkBtn"} << 136 << 0 << true;
        QTest::newRow("3 other") << 3 << false << false << false
                                 << QStringList{"SignatureBtn", "NoSignatureBtn"} << 0 << 0 << false;
        QTest::newRow("4 creator registrar")
            << 4 << false << true << true << QStringList{"RegisterBtn"} << 136 << 264 << false;
        QTest::newRow("4 creator") << 4 << false << true << false << none << 8 << 136 << false;
        QTest::newRow("4 other") << 4 << false << false << false << QStringList{"RegisterBtn"} << 0 << 0
                                 << false;
        QTest::newRow("5 creator pending")
            << 5 << false << true << true << QStringList{"ExaminationBtn"} << 136 << 264 << true;
        QTest::newRow("5 other") << 5 << false << false << false << QStringList{"ExaminationBtn"} << 0 << 0
                                 << false;
        QTest::newRow("6 creator") << 6 << false << true << false << none << 8 << 136 << true;
        QTest::newRow("7 creator") << 7 << false << true << false << none << 0 << 0 << false;
        QTest::newRow("-1 creator") << -1 << false << true << false << none << 0 << 0 << false;
    }
    void buttons() {
        QFETCH(int, status);
        QFETCH(bool, rti);
        QFETCH(bool, creator);
        QFETCH(bool, pending);
        QFETCH(QStringList, stage);
        QFETCH(int, shelve);
        QFETCH(int, newVersion);
        QFETCH(bool, ok);
        const DocumentModes::Buttons b = DocumentModes::buttons(status, rti, creator, pending);
        QCOMPARE(b.stage, stage);
        QCOMPARE(b.shelve ? b.shelveLeft : 0, shelve);
        QCOMPARE(b.newVersion ? b.newVersionLeft : 0, newVersion);
        QCOMPARE(b.ok, ok);
    }

    // The window asks the database whether the creator is pending and places
    // the buttons; fields follow the mode.
    void windowButtonsAndModes() {
        const int card = addCard(QStringLiteral("Договор"));
        addObject(card, 1, 1, QStringLiteral("Предмет"));
        addObject(card, 2, 4, QStringLiteral("Файлы"));
        const int doc = addDocument(card, me, 2);
        Db::exec(QStringLiteral(
                     "insert into DOCUMENT_OBJECT (DOCUMENT_ID, PLACE_ITEM, OBJECT_TYPE, OBJECT_CAPTION, "
                     "TEXT_VALUE) values (?, 1, 1, 'Предмет', 'поставка')"),
                 {doc});
        Db::exec(QStringLiteral(
                     "insert into DOCUMENT_OBJECT (DOCUMENT_ID, PLACE_ITEM, OBJECT_TYPE, OBJECT_CAPTION) "
                     "values (?, 2, 4, 'Файлы')"),
                 {doc});
        const int agree = Db::insertReturningId(
            QStringLiteral("insert into AGREE (DOCUMENT_ID, STATUS) values (?, 1) returning ID"), {doc});
        Db::exec(
            QStringLiteral("insert into DOCUMENT_AGREE_ROUTE (AGREE_ID, USER_ID, VOTE) values (?, ?, 0)"),
            {agree, me});

        TDocumentEdit *e = TDocumentEdit::open(w.get(), doc, true);
        QVERIFY(e);
        QVERIFY(!e->AgreeBtn->isHidden());
        QCOMPARE(e->AgreeBtn->x(), 8);
        QCOMPARE(e->NoAgreeBtn->x(), 136);
        QCOMPARE(e->RemarkAgreeBtn->x(), 264);
        QCOMPARE(e->ShelveBtn->x(), 392);
        QCOMPARE(e->NewVersionBtn->x(), 520);
        QCOMPARE(e->RunNewVersionBtn->x(), 520);
        QVERIFY(e->RunNewVersionBtn->isHidden());
        QVERIFY(!e->OKBtn->isHidden());
        QCOMPARE(e->OKBtn->text(), QStringLiteral("Сохранить"));
        QCOMPARE(e->PageControl->count(), 4);
        QCOMPARE(field<TEditSample>(e, 1)->text(), QStringLiteral("поставка"));
        QVERIFY(!field<TEditSample>(e, 1)->isReadOnly());
        QVERIFY(field<TAttachmentSample>(e, 2)->isEditingEnabled());
        QCOMPARE(e->StatusPanel0->text(), QStringLiteral("Договор"));
        QCOMPARE(e->StatusPanel1->text(), QStringLiteral("<b>Документ 2</b>"));
        QCOMPARE(e->UseNumber->text(), QStringLiteral("7"));
        QCOMPARE(e->PrefixNumber->text(), QStringLiteral("№ документа будет присвоен при регистрации"));

        // The process grid: nothing closes an empty grid; an element row selects columns 3 to 5,
        // the closing row nothing.
        e->AddClosingRow(Qt::darkBlue);
        QCOMPARE(e->ListGrid->rowCount(), 0);
        e->ListGrid->setRowCount(1);
        e->AddClosingRow(Qt::darkBlue);
        QCOMPARE(e->ListGrid->rowCount(), 2);
        QVERIFY(e->ListGrid->html(1, 0).contains(QStringLiteral("Отправка документа в архив")));
        e->ListGridCellClick(0, 1);
        QCOMPARE(e->ListGrid->selectedRanges().size(), 1);
        QCOMPARE(e->ListGrid->selectedRanges().first().leftColumn(), 3);
        QCOMPARE(e->ListGrid->selectedRanges().first().rightColumn(), 5);
        e->ListGridCellClick(1, 0);
        QVERIFY(e->ListGrid->selectedRanges().isEmpty());
        e->closeWindow();
        settle();

        // Another user: read-only, no save, no file editing.
        loginAs(other);
        e = TDocumentEdit::open(w.get(), doc, true);
        QVERIFY(e);
        QVERIFY(e->OKBtn->isHidden());
        QVERIFY(e->ShelveBtn->isHidden());
        QVERIFY(!e->AgreeBtn->isHidden());
        QVERIFY(field<TEditSample>(e, 1)->isReadOnly());
        QVERIFY(field<TAttachmentSample>(e, 2)->isReadOnly());
    }

    void executionOpensMission() {
        QList<QPair<int, int>> opened;
        w->onOpenMission = [&](int mission, int document) { opened << qMakePair(mission, document); };
        const int card = addCard(QStringLiteral("Поручение"));
        const int doc = addDocument(card, me, 6);
        Db::exec(
            QStringLiteral("insert into MISSION (TITLE, WORKER_ID, CREATOR_ID, STATUS, DOCUMENT_ID) values "
                           "('закрыто', ?, ?, 7, ?)"),
            {me, me, doc});
        const int active = Db::insertReturningId(
            QStringLiteral("insert into MISSION (TITLE, WORKER_ID, CREATOR_ID, STATUS, DOCUMENT_ID) values "
                           "('в работе', ?, ?, 2, ?) returning ID"),
            {me, me, doc});
        // From the lists: the mission instead of the editor.
        w->OpenDocument(doc);
        QCOMPARE(opened, (QList<QPair<int, int>>{{active, doc}}));
        QVERIFY(!editor());
        // From the project list or a mission's document link: the document itself.
        w->OpenDocument(doc, false);
        QCOMPARE(opened.size(), 1);
        QVERIFY(editor());
        // Nothing left to execute: a notice, no window.
        Db::exec(QStringLiteral("update MISSION set STATUS=7"));
        Msg::Recorder rec;
        QVERIFY(!TDocumentEdit::open(w.get(), doc, true));
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().text, QStringLiteral("Исполнение документа уже завершено."));
        QCOMPARE(rec.shown.first().title, QStringLiteral("Сообщение"));
        QCOMPARE(rec.shown.first().icon, QMessageBox::Warning);
    }

    // Saving writes every value and one log entry in the stage; the name stays.
    void saveWritesValuesAndLogEntry() {
        const int card = fullCard();
        const QString file = env->dir() + QStringLiteral("/v1.txt");
        writeFile(file, "one");
        QList<Field> f = filledFields(card, file);
        const int doc = DocumentData::create(card, DocumentData::card(card), f, me, dept).id;
        TDocumentEdit *e = TDocumentEdit::open(w.get(), doc, true);
        QVERIFY(e);
        field<TEditSample>(e, 1)->setText(QStringLiteral("Новый заголовок"));
        field<TComboBoxSample>(e, 3)->setItemIndex(0);
        field<TDateSample>(e, 8)->setText(QStringLiteral("  .  .    "));
        e->OKBtn->click();
        settle();
        QVERIFY(!editor());
        const QList<Field> back = DocumentData::fields(doc);
        QCOMPARE(back[0].text, QStringLiteral("Новый заголовок"));
        QCOMPARE(back[2].itemIndex, 0);
        QCOMPARE(back[7].text, QString());
        QCOMPARE(Db::scalar(QStringLiteral("select NAME from DOCUMENT where ID=?"), {doc}).toString(),
                 QStringLiteral("О закупке"));
        const Rows log =
            Db::select(QStringLiteral("select USER_ID, MESSAGE_TEXT, STATE_STEP from DOCUMENT_ACTIONS"));
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().str(QStringLiteral("MESSAGE_TEXT")),
                 QStringLiteral("<font color=\"#808080\">Внесены изменения в карточку документа.</font>"));
        QCOMPARE(log.first().toInt(QStringLiteral("USER_ID")), me);
        QCOMPARE(log.first().toInt(QStringLiteral("STATE_STEP")), 0);
    }

    // A removed stored file is stored as removed before another version is shown;
    // only the latest version takes new files.
    void versionsKeepTheirFiles() {
        const int card = fullCard();
        const QString file = env->dir() + QStringLiteral("/v1.txt");
        writeFile(file, "one");
        QList<Field> f = filledFields(card, file);
        const int doc = DocumentData::create(card, DocumentData::card(card), f, me, dept).id;
        Db::exec(QStringLiteral("update DOCUMENT set DOCUMENT_VERSION=2 where ID=?"), {doc});
        TDocumentEdit *e = TDocumentEdit::open(w.get(), doc, true);
        QVERIFY(e);
        auto *files = field<TAttachmentSample>(e, 4);
        QCOMPARE(e->DocVersion->value(), 2);
        QVERIFY(e->InfoPanel->isEnabled());
        QVERIFY(files->storedIds().isEmpty()); // nothing in version 2 yet
        QVERIFY(files->isEditingEnabled());
        e->DocVersion->setValue(1);
        QCOMPARE(files->storedIds().size(), 1);
        QVERIFY(!files->isEditingEnabled()); // an older version is only shown
        e->DocVersion->setValue(2);
        files->addNew(file);
        e->DocVersion->setValue(1); // the new file is stored under version 2 first
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from DOCUMENT_ATTACHMENT where FILE_VERSION=2"))
                     .toInt(),
                 1);
        QCOMPARE(files->storedIds().size(), 1);
        e->DocVersion->setValue(2);
        QCOMPARE(files->storedIds().size(), 1);
        QVERIFY(files->prepareMenu(0));
        files->DeleteFileItem->trigger();
        e->DocVersion->setValue(1); // the removal is stored before version 1 shows
        QCOMPARE(
            Db::scalar(QStringLiteral("select count(*) from DOCUMENT_ATTACHMENT where FILE_VERSION=2 and "
                                      "ACTUAL=1"))
                .toInt(),
            0);
        QCOMPARE(
            Db::scalar(QStringLiteral("select count(*) from DOCUMENT_ATTACHMENT where ACTUAL=1")).toInt(), 1);
    }

    // A save writes the fields this editor changed: another editor's earlier
    // save of other fields survives, and a value changed and changed back
    // between two version switches is stored back as it was.
    void saveWritesOnlyChangedFields() {
        const int card = fullCard();
        const QString file = env->dir() + QStringLiteral("/v1.txt");
        writeFile(file, "one");
        QList<Field> f = filledFields(card, file);
        const int doc = DocumentData::create(card, DocumentData::card(card), f, me, dept).id;
        Db::exec(QStringLiteral("update DOCUMENT set DOCUMENT_VERSION=2 where ID=?"), {doc});
        TDocumentEdit *first = TDocumentEdit::open(w.get(), doc, true);
        TDocumentEdit *second = TDocumentEdit::open(w.get(), doc, true);
        QVERIFY(first && second && first != second);

        field<TEditSample>(second, 1)->setText(QStringLiteral("Другой заголовок"));
        field<TEditSample>(second, 1)->setText(QStringLiteral("О закупке")); // back as it was read
        second->DocVersion->setValue(1);
        field<TMemoSample>(first, 2)->setText(QStringLiteral("Текст первого"));
        first->OKBtn->click();
        settle();
        QCOMPARE(DocumentData::fields(doc)[1].text, QStringLiteral("Текст первого"));

        field<TEditSample>(second, 1)->setText(QStringLiteral("Заголовок второго"));
        second->DocVersion->setValue(2); // stored on the switch
        QCOMPARE(DocumentData::fields(doc)[0].text, QStringLiteral("Заголовок второго"));
        field<TEditSample>(second, 1)->setText(QStringLiteral("О закупке"));
        second->OKBtn->click();
        settle();
        QVERIFY(!editor());
        const QList<Field> back = DocumentData::fields(doc);
        QCOMPARE(back[0].text, QStringLiteral("О закупке"));
        QCOMPARE(back[1].text, QStringLiteral("Текст первого"));
        QCOMPARE(back[2].entries.value(back[2].itemIndex), QStringLiteral("Распоряжение"));
    }

    void replySlots() {
        const int card = addCard(QStringLiteral("Карточка"));
        const int doc = addDocument(card, me, 0);
        TDocumentEdit *e = TDocumentEdit::open(w.get(), doc, false);
        QVERIFY(e);
        int refreshed = 0;
        w->onRefreshSummaries = [&] { ++refreshed; };
        QStringList passed;
        w->onStageButton = [&](QWidget *, const QString &name) { passed << name; };
        for (int slot : {49, 44, 45}) {
            w->setReply(e->windowNumber(), slot, QStringLiteral("№-%1").arg(slot));
            e->activated();
            QCOMPARE(e->PrefixNumber->text(), QStringLiteral("№-%1").arg(slot));
            QCOMPARE(e->currentNumber(), QStringLiteral("№-%1").arg(slot));
            QVERIFY(w->reply(e->windowNumber(), slot).isEmpty());
        }
        // A corrected number refreshes the lists; a registered one goes on to
        // the registration, which refreshes them once it is done.
        QCOMPARE(refreshed, 1);
        QCOMPARE(passed, QStringList({QStringLiteral("RegisterNumber")}));
        w->setReply(e->windowNumber(), 46, QStringLiteral("NeedRefresh"));
        e->activated();
        QCOMPARE(passed.last(), QStringLiteral("ProcessTab"));
        QVERIFY(w->reply(e->windowNumber(), 46).isEmpty());
    }

    // --- the action log

    void dateTexts_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        const QDate today(2026, 3, 1);
        QTest::newRow("today") << QDateTime(today, QTime(9, 5)) << QStringLiteral("Сегодня  09:05");
        QTest::newRow("yesterday over a month end")
            << QDateTime(QDate(2026, 2, 28), QTime(9, 5)) << QStringLiteral("В ч е р а  09:05");
        QTest::newRow("older") << QDateTime(QDate(2026, 2, 27), QTime(23, 59))
                               << QStringLiteral("27.02.26  23:59");
        QTest::newRow("none") << QDateTime() << QStringLiteral("—");
    }
    void dateTexts() {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(DocumentLog::dateText(when, QDate(2026, 3, 1)), text);
    }

    void cellTexts() {
        QCOMPARE(DocumentLog::authorHtml(12, QStringLiteral("Иванов Иван Иванович")),
                 QStringLiteral("<A href=\"U12\">Иванов<br>Иван<br>Иванович</A>"));
        QCOMPARE(DocumentLog::authorHtml(3, QStringLiteral("<b>Ли</b>")),
                 QStringLiteral("<A href=\"U3\">&lt;b&gt;Ли&lt;/b&gt;</A>"));
        QCOMPARE(DocumentLog::userOfLink(QStringLiteral("U12")), 12);
        QCOMPARE(DocumentLog::userOfLink(QStringLiteral("U99999999999")), 0); // past ten digits
        QCOMPARE(DocumentLog::userOfLink(QStringLiteral("12")), 0);
        QCOMPARE(DocumentLog::validPageSize(30), 30);
        QCOMPARE(DocumentLog::validPageSize(25), 10);
        QCOMPARE(DocumentLog::pageCount(0, 10), 0);
        QCOMPARE(DocumentLog::pageCount(25, 10), 3);
        QCOMPARE(DocumentLog::pageCount(30, 10), 3);
        QCOMPARE(DocumentLog::stageImage(4), 5);
        QCOMPARE(DocumentLog::stageHint(5), QStringLiteral("Ознакомление с документом"));
        QCOMPARE(DocumentLog::stageImage(0), -1);
    }

    // 25 entries in pages of 10: three pages, the last with five, newest first;
    // entries of one instant keep their order.
    void logPaging() {
        const int card = addCard(QStringLiteral("Карточка"));
        const int doc = addDocument(card, me, 1);
        const QDateTime same(QDate(2026, 1, 10), QTime(12, 0));
        for (int i = 1; i <= 25; ++i)
            addEntry(doc, i % 2 ? me : other, QStringLiteral("запись %1").arg(i), same);
        const QList<DocumentLog::Entry> first = DocumentLog::page(DocumentLog::Table::Actions, doc, 1, 10);
        QCOMPARE(first.size(), 10);
        QCOMPARE(first.first().text, QStringLiteral("запись 25"));
        const QList<DocumentLog::Entry> last = DocumentLog::page(DocumentLog::Table::Actions, doc, 3, 10);
        QCOMPARE(last.size(), 5);
        QCOMPARE(last.last().text, QStringLiteral("запись 1"));

        TDocumentEdit *e = TDocumentEdit::open(w.get(), doc, true);
        QVERIFY(e);
        QCOMPARE(e->ActionLog->pageCount(), 3);
        QCOMPARE(e->ActionLog->Grid->rowCount(), 10);
        QCOMPARE(e->ActionLog->PagerBar->current(), 1);
        e->ActionLog->PagerBar->GoLastPageBtn->click();
        QCOMPARE(e->ActionLog->page(), 3);
        QCOMPARE(e->ActionLog->Grid->rowCount(), 5);
        // The author column still follows its content after a page is filled.
        QHeaderView *header = e->ActionLog->Grid->horizontalHeader();
        QCOMPARE(header->sectionResizeMode(2), QHeaderView::ResizeToContents);
        QCoreApplication::processEvents();
        const QAbstractItemView *view = e->ActionLog->Grid;
        QVERIFY(e->ActionLog->Grid->columnWidth(2) >= view->sizeHintForColumn(2));
        // The remarks page size changes on its own and leaves the log's page alone.
        Db::exec(
            QStringLiteral("insert into DOCUMENT_REMARKS (DOCUMENT_ID, USER_ID, MESSAGE_TEXT, STATE_STEP) "
                           "values (?, ?, 'замечание', 2)"),
            {doc, other});
        e->RemarkLog->SizeItems[1]->trigger();
        QCOMPARE(e->RemarkLog->pageSize(), 20);
        QCOMPARE(e->RemarkLog->Grid->rowCount(), 1);
        QCOMPARE(e->ActionLog->page(), 3);
        QCOMPARE(e->ActionLog->pageSize(), 10);
        // The sizes are kept in settings.ini when the window closes.
        e->closeWindow();
        settle();
        const IniFile ini(QStringLiteral("settings.ini"));
        QCOMPARE(ini.readInt(QStringLiteral("TDocumentEdit"), QStringLiteral("RemarksCount"), 0), 20);
        QCOMPARE(ini.readInt(QStringLiteral("TDocumentEdit"), QStringLiteral("ActionsCount"), 0), 10);
        e = TDocumentEdit::open(w.get(), doc, true);
        QCOMPARE(e->remarkPageSize(), 20);
        QVERIFY(e->RemarkLog->SizeItems[1]->isChecked());
    }

    // Texts of every length come back whole through every text column the
    // windows read: short ones with their rows, longer ones as blobs.
    void textsSurviveAtAnyLength_data() {
        QTest::addColumn<QString>("text");
        const QString emoji = QStringLiteral("\U0001F600");
        QTest::newRow("empty") << QString();
        QTest::newRow("short") << QStringLiteral("строка 1\r\nстрока 2");
        QTest::newRow("at the boundary") << QString(250, QChar(0x0416));
        QTest::newRow("one past") << QString(251, QChar(0x0416));
        QTest::newRow("four-byte at the boundary") << emoji.repeated(250);
        QTest::newRow("four-byte one past") << emoji.repeated(251);
        QTest::newRow("long") << (QStringLiteral("Начало ") + emoji + QString(70000, QChar(0x0436)) +
                                  QStringLiteral("\r\nконец"));
    }
    void textsSurviveAtAnyLength() {
        QFETCH(QString, text);
        const int card = addCard(QStringLiteral("Карточка"));
        addObject(card, 1, 2, QStringLiteral("Текст"), false, text);
        const int doc = addDocument(card, me, 1);
        Db::exec(QStringLiteral("insert into DOCUMENT_OBJECT (DOCUMENT_ID, PLACE_ITEM, OBJECT_TYPE, "
                                "OBJECT_CAPTION, TEXT_VALUE) values (?, 1, 2, 'Текст', ?)"),
                 {doc, text});
        addEntry(doc, me, text);
        Db::exec(
            QStringLiteral("insert into DOCUMENT_REMARKS (DOCUMENT_ID, USER_ID, MESSAGE_TEXT, STATE_STEP) "
                           "values (?, ?, ?, 1)"),
            {doc, me, text});
        Db::exec(
            QStringLiteral("insert into MISSION_ACTIONS (MISSION_ID, USER_ID, MESSAGE_TEXT, ATTACH_FLAG) "
                           "values (?, ?, ?, 0)"),
            {doc, me, text});

        QCOMPARE(DocumentData::cardFields(card).value(0).text, text);
        QCOMPARE(CardData::objects(card).value(0).textDefault, text);
        QCOMPARE(DocumentData::fields(doc).value(0).text, text);
        QCOMPARE(DocumentLog::page(DocumentLog::Table::Actions, doc, 1, 10).value(0).text, text);
        QCOMPARE(DocumentLog::page(DocumentLog::Table::Remarks, doc, 1, 10).value(0).text, text);
        QCOMPARE(MissionLog::loadPage(doc, 1, 10).entries.value(0).text, text);
    }

    // A log page of 100 entries over the network: one statement, and the
    // texts travel with their rows instead of a blob's round trips each.
    void logPageRoundTrips() {
        ProxiedClient client;
        if (!client.missing.isEmpty())
            QSKIP(qPrintable(client.missing));
        Db::Use u(client.connection);
        const int user = Db::insertReturningId(
            QStringLiteral("insert into USERS (NAME, LOGIN) values (?, ?) returning ID"),
            {QStringLiteral("Сидоров Сидор"), QStringLiteral("sidorov")});
        Db::exec(
            QStringLiteral("execute block (D integer = ?, U integer = ?) as declare I integer = 0; "
                           "begin while (I < 100) do begin "
                           "insert into DOCUMENT_ACTIONS (DOCUMENT_ID, USER_ID, MESSAGE_TEXT, ATTACH_FLAG, "
                           "STATE_STEP) values (:D, :U, 'Согласовано с замечаниями ' || :I, 0, 1); "
                           "I = I + 1; end end"),
            {7, user});
        auto page = [] { return DocumentLog::page(DocumentLog::Table::Actions, 7, 1, 100); };
        page(); // prepares the statement
        Db::resetStatementCount();
        const qint64 before = client.proxy->roundTrips();
        const QList<DocumentLog::Entry> entries = page();
        const qint64 trips = client.proxy->roundTrips() - before;
        qInfo("log page of 100: %lld statements, %lld round trips", Db::statementCount(), trips);
        QCOMPARE(entries.size(), 100);
        QCOMPARE(entries.last().text, QStringLiteral("Согласовано с замечаниями 0"));
        QCOMPARE(Db::statementCount(), qint64(1));
        QVERIFY2(trips <= 10, qPrintable(QString::number(trips)));
    }

    // A comment with two files (a third gone meanwhile) in one entry; the log
    // goes back to page 1 and the author link opens the user.
    void postComment() {
        const int card = addCard(QStringLiteral("Карточка"));
        const int doc = addDocument(card, me, 3);
        const QString a = env->dir() + QStringLiteral("/а.txt");
        const QString b = env->dir() + QStringLiteral("/b.doc");
        writeFile(a, "A");
        writeFile(b, "B");
        TDocumentEdit *e = TDocumentEdit::open(w.get(), doc, true);
        QVERIFY(e);
        Msg::Recorder rec;
        QVERIFY(!e->SaveActionBtn->isEnabled());
        e->SaveActionBtnClick();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().text, QStringLiteral("Нельзя сохранить пустое сообщение."));
        QCOMPARE(count(QStringLiteral("DOCUMENT_ACTIONS")), 0);

        e->RichEditor->editor()->setHtml(QStringLiteral("<b>Важно</b> <a href=\"http://x\">ссылка</a>"));
        QVERIFY(e->SaveActionBtn->isEnabled());
        {
            FileDialogs::Recorder dialogs;
            dialogs.openAnswers << QStringList{a, b, env->dir() + QStringLiteral("/пропал.txt")};
            e->AddActionAttachmentBtn->click();
            QCOMPARE(dialogs.asked, QStringList{QStringLiteral("Прикрепить файл...")});
        }
        QCOMPARE(e->ActionAttachment->newPaths().size(), 3);
        e->SaveActionBtn->click();
        QVERIFY(e->messagePosted());
        const Rows r =
            Db::select(QStringLiteral("select ID, MESSAGE_TEXT, ATTACH_FLAG, STATE_STEP, USER_ID from "
                                      "DOCUMENT_ACTIONS"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.first().toInt(QStringLiteral("ATTACH_FLAG")), 1);
        QCOMPARE(r.first().toInt(QStringLiteral("STATE_STEP")), 3);
        QCOMPARE(r.first().toInt(QStringLiteral("USER_ID")), me);
        const QString text = r.first().str(QStringLiteral("MESSAGE_TEXT"));
        QVERIFY(text.contains(QStringLiteral("Важно")));
        QVERIFY(!text.contains(QStringLiteral("href")));
        QVERIFY(!text.contains(QStringLiteral("<div")));
        QCOMPARE(count(QStringLiteral("DOCUMENT_ACTIONS_ATTACHMENT")), 2);
        QVERIFY(e->RichEditor->isEmpty());
        QCOMPARE(e->ActionAttachment->count(), 0);
        QVERIFY(!e->SaveActionBtn->isEnabled());

        QCOMPARE(e->ActionLog->Grid->rowCount(), 1);
        const QString filesCell = e->ActionLog->Grid->html(0, 4);
        QCOMPARE(filesCell.count(QStringLiteral("<A href=")), 2);
        QCOMPARE(filesCell.count(QStringLiteral("<br>")), 1);
        QVERIFY(e->ActionLog->Grid->html(0, 2).contains(QStringLiteral("Иванов<br>Иван<br>Иванович")));
        QVERIFY(e->ActionLog->Grid->item(0, 0)->text().startsWith(QStringLiteral("Сегодня  ")));

        QList<int> shown;
        w->onShowUserInfo = [&](int id) { shown << id; };
        emit e->ActionLog->Grid->linkActivated(0, 2, QStringLiteral("U%1").arg(me));
        QCOMPARE(shown, QList<int>{me});

        // A file link writes the file into "Attachments" under its bare name and opens it.
        const int fileId =
            Db::scalar(QStringLiteral("select min(ID) from DOCUMENT_ACTIONS_ATTACHMENT")).toInt();
        emit e->ActionLog->Grid->linkActivated(0, 4, QString::number(fileId));
        QCOMPARE(rec.opened.size(), 1);
        QVERIFY(rec.opened.first().toLocalFile().endsWith(QStringLiteral("/Attachments/а.txt")));
    }
};

ORVELIN_TEST_MAIN(TstDocumentEditor)
#include "tst_documenteditor.moc"
