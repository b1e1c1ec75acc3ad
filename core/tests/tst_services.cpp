#include "tests/support/TestSupport.h"

#include "core/Autostart.h"
#include "core/Collate.h"
#include "core/Help.h"
#include "core/Ini.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/TAboutForm.h"
#include "core/TGenMDIForm.h"
#include "core/TUserSettingsForm.h"
#include "core/UpdateCheck.h"
#include "core/Widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>

using namespace TestSupport;

// Q_OBJECT gives this form its own class name; contextHelp shows that F1 over it opens
// TDocumentEdit.htm, a page named after the class, not after its object name.
class TDocumentEdit : public TChildForm {
    Q_OBJECT
public:
    using TChildForm::TChildForm;
};
// No help page carries this class's name, so F1 over it falls back to the start page.
class TNoPageForm : public TChildForm {
    Q_OBJECT
public:
    using TChildForm::TChildForm;
};

// Answers every request with one fixed body.
class TinyHttp : public QTcpServer {
public:
    QByteArray body;
    QByteArray contentType = "text/plain";
    int status = 200;
    int delayMs = 0; // answers only after this long
    // Raised on each readyRead; updateCheckPressedTwice waits on it to know the first request has
    // reached the server.
    int requests = 0;
    // The second space-separated token of the request line, e.g. "/download/version.txt" from "GET
    // /download/version.txt HTTP/1.1"; value(1) gives an empty array when there is no such token.
    QByteArray lastPath;
    TinyHttp() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = nextPendingConnection();
            // The socket is the context object, so this handler goes away together with its
            // socket.
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                const QByteArray req = s->readAll();
                lastPath = req.split(' ').value(1);
                ++requests;
                // Scheduled with the socket as context, so the reply is dropped if the socket is
                // destroyed first; even with delayMs 0 it is sent only once the event loop runs
                // again.
                QTimer::singleShot(delayMs, s, [this, s] { answer(s); });
            });
        });
        // Port 0 lets the system pick a free port, which the tests read through serverPort();
        // LocalHost keeps the server off other interfaces.
        listen(QHostAddress::LocalHost, 0);
    }
    // Builds a minimal HTTP/1.1 reply whose Content-Length is the body size and whose reason
    // phrase is always X; only the status number and content type vary.
    void answer(QTcpSocket *s) {
        s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType +
                 "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                 body);
        // Pending written data is flushed before the socket closes, so the body is not cut off by
        // the disconnect.
        s->disconnectFromHost();
    }
};

class TstServices : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;

private slots:
    // Test mode redirects QStandardPaths writable locations to test folders, so anything located
    // through them stays out of the user's own profile.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        env = std::make_unique<Env>();
        // Starting with autostart off lets each test expect isSet() to turn true only because of
        // its own clicks.
        Autostart::set(false);
    }
    void cleanup() {
        Autostart::set(false);
        env.reset();
    }

    // The boxes show what settings.ini holds, even both top-menu modes on at once, a state the
    // coupled boxes never reach by clicking.
    void settingsShowStoredValues() {
        IniFile ini(QStringLiteral("settings.ini"));
        ini.writeBool("UserSettings", "TopMenuByClick", true);
        ini.writeBool("UserSettings", "TopMenuByHover", true); // both on: shown as stored
        ini.writeBool("UserSettings", "ExitConfirm", false);
        TUserSettingsForm f;
        QVERIFY(f.TopMenuByClick->isChecked());
        QVERIFY(f.TopMenuByHover->isChecked());
        QVERIFY(!f.ExitConfirm->isChecked());
        QVERIFY(!f.Startup->isChecked());
        QCOMPARE(f.Startup->text(),
                 QStringLiteral("Запускать при входе в систему")); // desktop autostart, not one OS
        QCOMPARE(f.OKBtn->text(), QStringLiteral("Сохранить"));
    }

    // The two top-menu boxes are kept opposite: a click sets the clicked box and gives the other
    // the reverse, so each click here flips both.
    void topMenuBoxesCoupled() {
        TUserSettingsForm f;
        f.show();
        QTest::mouseClick(f.TopMenuByHover, Qt::LeftButton);
        QVERIFY(f.TopMenuByHover->isChecked());
        QVERIFY(!f.TopMenuByClick->isChecked());
        QTest::mouseClick(f.TopMenuByHover, Qt::LeftButton);
        QVERIFY(!f.TopMenuByHover->isChecked());
        QVERIFY(f.TopMenuByClick->isChecked());
        QTest::mouseClick(f.TopMenuByClick, Qt::LeftButton);
        QVERIFY(!f.TopMenuByClick->isChecked());
        QVERIFY(f.TopMenuByHover->isChecked());
    }

    // OK stores all four settings, untouched ones too, and closes the dialog; starting from
    // defaults, one click turns ExitConfirm off and hover on, which turns click off.
    void saveWritesAllFour() {
        TUserSettingsForm f;
        f.show();
        QTest::mouseClick(f.ExitConfirm, Qt::LeftButton);
        QTest::mouseClick(f.TopMenuByHover, Qt::LeftButton);
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        const UserSettings s = UserSettings::load();
        QVERIFY(!s.exitConfirm);
        QVERIFY(s.topMenuByHover);
        QVERIFY(!s.topMenuByClick);
        QVERIFY(!s.startup);
        QVERIFY(!f.isVisible());
    }

    // The start-up entry follows the click at once; Cancel keeps settings.ini as it was.
    void startupAtOnceCancelKeepsIni() {
        // Written byte for byte so the final comparison proves Cancel neither rewrote nor
        // reformatted the file.
        const QString before = QStringLiteral("[UserSettings]\nStartup=0\n");
        {
            QFile ini(AppFiles::path("settings.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(before.toUtf8());
        }
        {
            // The dialog is destroyed at the closing brace, so the checks after it show the entry
            // outlives the dialog.
            TUserSettingsForm f;
            f.show();
            QTest::mouseClick(f.Startup, Qt::LeftButton);
            QVERIFY(Autostart::isSet());
            QTest::mouseClick(f.CancelBtn, Qt::LeftButton);
        }
        QVERIFY(Autostart::isSet());
        // The entry runs the program with the /autorun switch, names the application in its Name
        // key and lies in an autostart folder.
        QFile entry(Autostart::entryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.contains("/autorun"));
        QVERIFY(text.contains("Name=ORVELIN"));
        QVERIFY(Autostart::entryPath().endsWith("/autostart/ORVELIN.desktop"));
        QFile ini(AppFiles::path("settings.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(ini.readAll()), before);
        // A fresh dialog takes its box from settings.ini, not from whether the entry exists, so
        // box and entry disagree until two clicks bring them together.
        TUserSettingsForm again;
        QVERIFY(!again.Startup->isChecked()); // the stored value
        again.show();
        QTest::mouseClick(again.Startup, Qt::LeftButton); // checked -> still on
        QTest::mouseClick(again.Startup, Qt::LeftButton); // unchecked -> removed
        QVERIFY(!Autostart::isSet());
    }

    void mainWindowRereadsSettingsAfterDialog() {
        loginAs(addUser("Тестов", "t", "x", rootDepartment(), addStatus("S")));
        auto w = mainWindow();
        QVERIFY(w->exitConfirm());
        IniFile(QStringLiteral("settings.ini")).writeBool("UserSettings", "ExitConfirm", false);
        QVERIFY(w->exitConfirm()); // read at start only ...
        // UserSettingsBtnClick blocks until the dialog closes, so the Cancel click is queued
        // beforehand; the zero-delay timer fires once the modal loop is running.
        QTimer::singleShot(0, [] {
            if (auto *d = qobject_cast<TUserSettingsForm *>(QApplication::activeModalWidget()))
                d->CancelBtn->click();
        });
        // The dialog is cancelled, not saved, yet the window still takes up the value written
        // straight to the file.
        w->UserSettingsBtnClick();
        QVERIFY(!w->exitConfirm()); // ... and after the dialog closes
    }

    void contextHelp() {
        loginAs(addUser("Тестов", "t", "x", rootDepartment(), addStatus("S")));
        // An empty file is enough: only a page named after TDocumentEdit has to exist.
        QDir().mkpath(Help::folder());
        QFile page(Help::folder() + "/TDocumentEdit.htm");
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        auto w = mainWindow();
        Msg::Recorder rec;
        QTest::keyClick(w.get(), Qt::Key_F1); // no child window: the start page
        auto *doc = w->createChild<TDocumentEdit>("DocumentEdit1", 17);
        w->showChild(doc);
        QTest::keyClick(w.get(), Qt::Key_F1);
        auto *other = w->createChild<TNoPageForm>("NoPage", 7);
        w->showChild(other);
        QTest::keyClick(w.get(), Qt::Key_F1);
        // Brings up the side section holding the user-guide button clicked next.
        w->SelectSection(6);
        QTest::mouseClick(w->sideButton("UserGuideBtn"), Qt::LeftButton);
        // Four openings in order: start page with no child, the class page, start page for the
        // form without a page, and the user guide.
        QCOMPARE(rec.opened.size(), 4);
        QVERIFY(rec.opened[0].toLocalFile().endsWith("/Help-html/start.htm"));
        QVERIFY(rec.opened[1].toLocalFile().endsWith("/Help-html/TDocumentEdit.htm"));
        QVERIFY(rec.opened[2].toLocalFile().endsWith("/Help-html/start.htm"));
        QVERIFY(rec.opened[3].toLocalFile().endsWith("/Help-html/start.htm"));
    }

    // The text must be two lines, the product name and then a version; only an exact match with
    // the running version gives Latest, so an older number still counts as new.
    void evaluate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("version");
        QTest::newRow("latest") << "ORVELIN\n1.3\n" << int(UpdateCheck::Outcome::Latest) << "";
        // CRLF line ends are accepted and the reported version carries no trailing CR.
        QTest::newRow("newer") << "ORVELIN\r\n1.4\r\n" << int(UpdateCheck::Outcome::NewVersion) << "1.4";
        QTest::newRow("older is still new: plain equality")
            << "ORVELIN\n1.2" << int(UpdateCheck::Outcome::NewVersion) << "1.2";
        // A wrong name, empty text or a missing version line all give Failed, with no version
        // reported.
        QTest::newRow("other product") << "SOMETHING\n1.3" << int(UpdateCheck::Outcome::Failed) << "";
        QTest::newRow("empty") << "" << int(UpdateCheck::Outcome::Failed) << "";
        QTest::newRow("no version line") << "ORVELIN" << int(UpdateCheck::Outcome::Failed) << "";
    }
    void evaluate() {
        QFETCH(QString, text);
        QFETCH(int, outcome);
        QFETCH(QString, version);
        // v starts empty, so rows expecting "" show no version is handed back.
        QString v;
        QCOMPARE(int(UpdateCheck::evaluate(text, &v)), outcome);
        QCOMPARE(v, version);
    }

    // An HTML reply is turned into plain text first; since evaluate needs two lines, each
    // paragraph must land on its own line for 1.5 to be found.
    void htmlIsRendered() {
        const QString t =
            UpdateCheck::renderedText("<html><body><p>ORVELIN</p><p>1.5</p></body></html>", "text/html");
        QString v;
        QCOMPARE(int(UpdateCheck::evaluate(t, &v)), int(UpdateCheck::Outcome::NewVersion));
        QCOMPARE(v, QStringLiteral("1.5"));
    }

    // The whole check against a server on 127.0.0.1: the three outcomes.
    void updateCheckOverHttp_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("text");
        // opened counts the URLs the check should open; only a Yes to the download question opens
        // one.
        QTest::addColumn<int>("opened");
        QTest::newRow("latest") << QByteArray("ORVELIN\n1.3\n") << 200 << int(QMessageBox::NoButton)
                                << "Вы используете последнюю версию системы ORVELIN." << 0;
        QTest::newRow("new, Yes downloads")
            << QByteArray("ORVELIN\n2.0\n") << 200 << int(QMessageBox::Yes)
            << "Доступна для скачивания новая версия системы ORVELIN - 2.0.\nПерейти к загрузке?" << 1;
        QTest::newRow("new, No does nothing")
            << QByteArray("ORVELIN\n2.0\n") << 200 << int(QMessageBox::No)
            << "Доступна для скачивания новая версия системы ORVELIN - 2.0.\nПерейти к загрузке?" << 0;
        // A 404 fails even though a body arrives, and the message is the general failure text.
        QTest::newRow("not found") << QByteArray("<html>Not found</html>") << 404
                                   << int(QMessageBox::NoButton)
                                   << "Не удается выполнить проверку обновления." << 0;
    }
    void updateCheckOverHttp() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, answer);
        QFETCH(QString, text);
        QFETCH(int, opened);
        TinyHttp http;
        http.body = body;
        http.status = status;
        const QString server = QStringLiteral("http://127.0.0.1:%1").arg(http.serverPort());
        // The check reads its server from config.ini, so this routes it to the local port; a
        // loopback address passes secureAddress despite plain http.
        IniFile(QStringLiteral("config.ini")).writeString("Common", "VendorServer", server);
        loginAs(addUser("Тестов", "t", "x", rootDepartment(), addStatus("S")));
        auto w = mainWindow();
        Msg::Recorder rec;
        // Only rows with a Yes/No question queue an answer; the Latest and failure messages ask
        // nothing.
        if (answer != int(QMessageBox::NoButton))
            rec.answerNext(QMessageBox::StandardButton(answer));
        // The spy is made before the click so the finished signal cannot be missed.
        QSignalSpy done(w->updateCheck(), &UpdateCheck::finished);
        w->SelectSection(6);
        QTest::mouseClick(w->sideButton("CheckUpdateBtn"), Qt::LeftButton);
        QVERIFY(rec.shown.isEmpty()); // the button returns before the answer arrives
        // Waiting spins the event loop, which lets TinyHttp accept and answer and the check
        // finish.
        QVERIFY(done.wait(10000));
        // The check asks for download/version.txt under the configured server root.
        QCOMPARE(http.lastPath, QByteArray("/download/version.txt"));
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Проверка обновления"));
        QCOMPARE(rec.shown[0].text, text);
        QCOMPARE(rec.opened.size(), opened);
        if (opened)
            QCOMPARE(rec.opened[0].toString(), server + "/download/orvelin_setup.exe");
    }

    // A second press while the first load is pending gives one answer.
    void updateCheckPressedTwice() {
        TinyHttp http;
        http.body = "ORVELIN\n1.3\n";
        // The 300 ms delay keeps the first load pending while the second click happens.
        http.delayMs = 300;
        IniFile(QStringLiteral("config.ini"))
            .writeString("Common", "VendorServer",
                         QStringLiteral("http://127.0.0.1:%1").arg(http.serverPort()));
        loginAs(addUser("Тестов", "t", "x", rootDepartment(), addStatus("S")));
        auto w = mainWindow();
        Msg::Recorder rec;
        QSignalSpy done(w->updateCheck(), &UpdateCheck::finished);
        w->SelectSection(6);
        QTest::mouseClick(w->sideButton("CheckUpdateBtn"), Qt::LeftButton);
        // Waiting until the server holds the request makes the second click land while the load is
        // in flight, not before it starts.
        QTRY_COMPARE(http.requests, 1);
        QTest::mouseClick(w->sideButton("CheckUpdateBtn"), Qt::LeftButton);
        QVERIFY(done.wait(10000));
        QTest::qWait(600); // time enough for a second answer, were there one
        // The second press produced neither a second finished signal nor a second message.
        QCOMPARE(done.size(), 1);
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, QStringLiteral("Вы используете последнюю версию системы ORVELIN."));
    }

    void secureAddress_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::newRow("https") << "https://orvelin.example/download/version.txt" << true;
        QTest::newRow("plain http") << "http://orvelin.example/download/version.txt" << false;
        QTest::newRow("plain http, upper case") << "HTTP://orvelin.example/" << false;
        QTest::newRow("this machine") << "http://127.0.0.1:8080/download/version.txt" << true;
        QTest::newRow("localhost") << "http://localhost/download/version.txt" << true;
        QTest::newRow("other scheme") << "ftp://orvelin.example/version.txt" << false;
        QTest::newRow("no host") << "https:///version.txt" << false;
    }
    void secureAddress() {
        QFETCH(QString, url);
        QFETCH(bool, ok);
        QCOMPARE(UpdateCheck::secureAddress(QUrl(url)), ok);
    }

    // A plain address is refused with a message, and nothing is loaded.
    void updateCheckRefusesPlainHttp() {
        TinyHttp http;
        IniFile(QStringLiteral("config.ini")).writeString("Common", "VendorServer", "http://vendor.test");
        QVERIFY(!UpdateCheck::secureAddress(QUrl(vendorServer())));
        UpdateCheck check;
        Msg::Recorder rec;
        QSignalSpy done(&check, &UpdateCheck::finished);
        // The refusal is synchronous: finished has fired and the message is shown before start
        // returns, with no waiting.
        check.start();
        QCOMPARE(done.size(), 1);
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Проверка обновления"));
        // The message names the required scheme and the refused address.
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("https://")));
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("http://vendor.test")));
        QVERIFY(rec.opened.isEmpty());
        // The built-in address is an HTTPS one.
        QFile::remove(AppFiles::path("config.ini"));
        QVERIFY(vendorServer().startsWith(QStringLiteral("https://")));
    }

    // The Exec line starts the right program whatever its path holds.
    void autostartExecLine_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        // The program path is always wrapped in double quotes and followed by /autorun.
        QTest::newRow("plain") << "/opt/orvelin/orvelin"
                               << "\"/opt/orvelin/orvelin\" /autorun";
        QTest::newRow("space") << "/opt/my apps/orvelin"
                               << "\"/opt/my apps/orvelin\" /autorun";
        // A percent is doubled, since % starts a field code in a desktop entry Exec value.
        QTest::newRow("percent") << "/opt/100%/orvelin"
                                 << "\"/opt/100%%/orvelin\" /autorun";
        // One backslash: escaped in the quotes (two), then as a string (four).
        QTest::newRow("backslash") << "/opt/a\\b/orvelin"
                                   << "\"/opt/a\\\\\\\\b/orvelin\" /autorun";
        // Each of these gets a backslash inside the quotes, and that backslash is doubled as a
        // string escape, so two backslashes precede each in the value (four in this source).
        QTest::newRow("quote, dollar, backtick")
            << "/opt/\"x\"/$HOME/`id`/orvelin"
            << "\"/opt/\\\\\"x\\\\\"/\\\\$HOME/\\\\`id\\\\`/orvelin\" /autorun";
        // Cyrillic letters and the space pass unchanged inside the quotes, while percent and
        // backslash are escaped as in the rows above.
        QTest::newRow("all at once") << "/home/я/50% off\\dir/orvelin"
                                     << "\"/home/я/50%% off\\\\\\\\dir/orvelin\" /autorun";
    }
    void autostartExecLine() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(Autostart::execLine(program), exec);
    }

    // Names in the order a Russian reader expects: case does not count and
    // "Ё" stands with "Е" (code order would put "Ё" first and lower case last).
    void namesInRussianOrder_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Ё beside Е") << QStringList{"Жуков", "Ёлкин", "Агеев", "Еремеев", "Яковлев"}
                                    << QStringList{"Агеев", "Ёлкин", "Еремеев", "Жуков", "Яковлев"};
        QTest::newRow("ё inside a word") << QStringList{"Семёнов", "Семенко", "Сёмин", "Сидоров"}
                                         << QStringList{"Семенко", "Семёнов", "Сёмин", "Сидоров"};
        // Case is ignored, so lower-case names fall between upper-case ones by letter.
        QTest::newRow("lower case among upper") << QStringList{"бухгалтерия", "Архив", "Ввод", "аудит"}
                                                << QStringList{"Архив", "аудит", "бухгалтерия", "Ввод"};
        // As in a Russian dictionary: Cyrillic first, then Latin.
        QTest::newRow("Cyrillic before Latin") << QStringList{"Отдел", "IT-отдел", "Канцелярия"}
                                               << QStringList{"Канцелярия", "Отдел", "IT-отдел"};
    }
    void namesInRussianOrder() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        QCOMPARE(Collate::sorted(names), expected);
    }

    // Qt's own texts (standard buttons, a text box's menu) are Russian.
    void qtTextsInRussian() {
        // Drops & mnemonic markers and any shortcut text after a tab, so "&Копировать\tCtrl+C"
        // becomes "Копировать".
        auto plain = [](QString t) { return t.remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0); };
        QMessageBox box(QMessageBox::Question, "Проверка", "Текст",
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
        QStringList buttons;
        for (QMessageBox::StandardButton b :
             {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
            buttons << plain(box.button(b)->text());
        // OK stays in Latin letters in the Russian texts.
        QCOMPARE(buttons, QStringList({"Да", "Нет", "OK", "Отмена"}));
        QLineEdit edit;
        edit.setText("текст");
        // The caller owns the menu createStandardContextMenu returns, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList items;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                items << plain(a->text());
        // Separators were skipped, so the first five entries are the edit actions; later entries
        // are not compared.
        QCOMPARE(items.mid(0, 5), QStringList({"Отменить действие", "Повторить действие", "Вырезать",
                                               "Копировать", "Вставить"}));
    }

    void siteAndPresentation() {
        IniFile(QStringLiteral("config.ini")).writeString("Common", "VendorServer", "http://vendor.test/");
        loginAs(addUser("Тестов", "t", "x", rootDepartment(), addStatus("S")));
        auto w = mainWindow();
        Msg::Recorder rec;
        w->SelectSection(6);
        QTest::mouseClick(w->sideButton("OnWebBtn"), Qt::LeftButton);
        QTest::mouseClick(w->sideButton("PresentationBtn"), Qt::LeftButton);
        QCOMPARE(rec.opened.size(), 2);
        QCOMPARE(rec.opened[0].toString(), QStringLiteral("http://vendor.test/"));
        QCOMPARE(rec.opened[1].toString(), QStringLiteral("http://vendor.test/download/orvelin.swf"));
    }

    // The logo and the link open the site and leave the box open; a press elsewhere closes it.
    void aboutBox() {
        Msg::Recorder rec;
        // A QPointer turns null when the box is deleted, which lets the test see that closing
        // deletes it.
        QPointer<TAboutForm> box = new TAboutForm;
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(box->Version->text(), QStringLiteral("версия 1.3"));
        // The window's shape is a mask: the corner pixel lies outside it and the centre inside.
        const QRegion shape = box->mask();
        QVERIFY(!shape.isEmpty());
        QVERIFY(!shape.contains(QPoint(0, 0))); // the corner colour is cut out
        QVERIFY(shape.contains(QPoint(box->width() / 2, box->height() / 2)));
        QTest::mouseClick(box->LOGO, Qt::LeftButton);
        QTest::mouseClick(box->URL, Qt::LeftButton);
        QCOMPARE(rec.opened.size(), 2);
        QVERIFY(box->isVisible());
        // A click near the bottom centre of the top layer, away from logo and link, closes the
        // box.
        QTest::mouseClick(box->_TOP_layer, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() - 20));
        QVERIFY(!box->isVisible());
        // The box is destroyed through a deferred delete; delivering those events now lets the
        // QPointer read null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(box.isNull());

        QPointer<TAboutForm> second = new TAboutForm;
        second->show();
        // Escape hides the box as well.
        QTest::keyClick(second, Qt::Key_Escape);
        QVERIFY(!second->isVisible());
    }
};

ORVELIN_TEST_MAIN(TstServices)
#include "tst_services.moc"
