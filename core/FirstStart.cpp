/*
 * Runs the first-start dialogue of an installed program with no database configured. offer loops
 * over one question: creating a personal demo database or naming a server, until either succeeds
 * or the user cancels. Both paths end in writeServer, which stores host, port and database under
 * Common in config.ini and reports a failed write itself. The demo path copies the shipped
 * template under a temporary name, moves its dates to today through DemoDates, and only then
 * renames it into place. offerFirstSteps runs later, after a login, and asks once per settings
 * file.
 */
#include "FirstStart.h"

#include "DemoDates.h"
#include "Help.h"
#include "Ini.h"
#include "Msg.h"
#include "Paths.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kTitle = QStringLiteral("Первый запуск");
const QString kCommon = QStringLiteral("Common");

bool writeServer(const QString &host, int port, const QString &database) {
    IniFile ini(QStringLiteral("config.ini"));
    // The writer's own failure report is switched off, so the user sees only the message below.
    ini.setReportFailure(false);
    // The port matters only for a server; the embedded engine has none.
    const bool ok =
        ini.writeString(kCommon, QStringLiteral("HostName"), host) &&
        (host.isEmpty() || ini.writeString(kCommon, QStringLiteral("Port"), QString::number(port))) &&
        ini.writeString(kCommon, QStringLiteral("Database"), database);
    // The && chain stops at the first failed write, so later keys stay unwritten; an empty host
    // means the embedded engine and leaves any Port key as it was.
    if (!ok)
        Msg::error(QStringLiteral("Не удалось записать настройки в файл «%1».\n"
                                  "Проверьте, что папка доступна для записи.")
                       .arg(ini.filePath().isEmpty() ? QStringLiteral("~/.config/ORVELIN/config.ini")
                                                     : ini.filePath()));
    return ok;
}

bool askServer() {
    QString text;
    // askText gives false when the user cancels, which ends the loop with false; an address that
    // does not parse warns and asks again.
    while (Msg::askText(kTitle,
                        QStringLiteral("Сервер базы данных ORVELIN в виде «сервер:путь к базе данных»\n"
                                       "или «сервер/порт:путь», например db.example.org:/srv/orvelin.fdb"),
                        &text)) {
        QString host, database;
        int port = 3050;
        if (!FirstStart::parseServer(text, &host, &port, &database)) {
            Msg::warning(QStringLiteral("«%1» не похоже на адрес базы данных.\n"
                                        "Укажите сервер в виде «сервер:путь к базе данных» или "
                                        "«сервер/порт:путь».")
                             .arg(text));
            continue;
        }
        // A parsed address is not asked for again even when writing fails; offer then repeats its
        // question.
        return writeServer(host, port, database);
    }
    return false;
}
} // namespace

void FirstStart::reportConfigProblems() {
    for (const QString &problem : Paths::configProblems(Paths::current()))
        Msg::warning(problem, QStringLiteral("Настройки"));
}

bool FirstStart::needed() {
    // Only the installed layout ever gets a first start, whatever the other layouts hold in their
    // config.
    return Paths::current().layout == Paths::Layout::Installed && DbConfig::load().database.isEmpty();
}

bool FirstStart::parseServer(const QString &text, QString *host, int *port, QString *database) {
    const QString t = text.trimmed();
    // Split at the first colon, so the database path may hold further colons.
    const int colon = int(t.indexOf(QLatin1Char(':')));
    // No colon, or a colon at position 0 (no host), is rejected.
    if (colon <= 0)
        return false;
    QString h = t.left(colon).trimmed();
    const QString db = t.mid(colon + 1).trimmed();
    int p = 3050;
    // Example: "db/3051:/srv/x.fdb" gives colon 7, host part "db/3051", slash 2, port 3051, host
    // "db" and database "/srv/x.fdb"; without a slash the port stays 3050.
    if (const int slash = int(h.indexOf(QLatin1Char('/'))); slash >= 0) {
        bool ok = false;
        p = h.mid(slash + 1).toInt(&ok);
        // A port that is no number or lies outside 1..65535 rejects the whole text.
        if (!ok || p < 1 || p > 65535)
            return false;
        h = h.left(slash);
    }
    // The outputs are written only on success, so callers keep their defaults when it fails.
    if (h.isEmpty() || db.isEmpty() || h.contains(QLatin1Char(' ')) || h.contains(QLatin1Char('\\')))
        return false;
    *host = h;
    *port = p;
    *database = db;
    return true;
}

bool FirstStart::createPersonalDemo() {
    const Paths::Places places = Paths::current();
    // An empty personal path leaves nowhere to put the copy; the user is told and nothing is
    // written.
    if (places.personalDemoDb.isEmpty()) {
        Msg::error(QStringLiteral("Не найдена домашняя папка пользователя: личную демонстрационную базу "
                                  "данных негде создать."));
        return false;
    }
    const QString db = places.personalDemoDb;
    // An existing copy keeps its data and dates, and the config is only pointed at it again;
    // existed also decides below whether a failed config write deletes the file.
    const bool existed = QFileInfo::exists(db);
    if (!existed) {
        if (!QFileInfo::exists(places.demoTemplate)) {
            Msg::error(QStringLiteral("Не найден образец демонстрационной базы данных «%1».\n"
                                      "Переустановите ORVELIN или укажите сервер базы данных.")
                           .arg(places.demoTemplate));
            return false;
        }
        const QString dir = QFileInfo(db).absolutePath();
        const QString part = db + QStringLiteral(".part");
        // A .part left by an interrupted earlier try goes first, since QFile::copy does not
        // overwrite an existing file.
        QFile::remove(part);
        // Written under another name first: an interrupted copy never passes for a database.
        // The copy's dates are moved to today before it takes its name, so a
        // half-moved database is never opened.
        QString error;
        // The steps run in order and stop at the first failure; the copy is made readable and
        // writable by its owner only.
        if (!QDir().mkpath(dir) || !QFile::copy(places.demoTemplate, part) ||
            !QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner) ||
            !DemoDates::shiftFileToToday(part, &error) || !QFile::rename(part, db)) {
            // Any failure leaves no .part behind; error holds engine text only when the date shift
            // failed.
            QFile::remove(part);
            Msg::error(QStringLiteral("Не удалось создать демонстрационную базу данных в папке «%1».\n"
                                      "Проверьте, что папка доступна для записи.%2")
                           .arg(dir, error.isEmpty() ? QString() : QStringLiteral("\n\n") + error));
            return false;
        }
    }
    // An empty host makes writeServer skip the port.
    if (!writeServer(QString(), 3050, db)) {
        // A copy made in this call is removed when the config cannot name it, so the next start
        // asks again; a copy that existed before stays.
        if (!existed)
            QFile::remove(db);
        return false;
    }
    // The demo logins in the login box; a list of the user's own stays.
    if (!places.usernamesIni.isEmpty() && !QFileInfo::exists(places.usernamesIni)) {
        QFile f(places.usernamesIni);
        if (f.open(QIODevice::WriteOnly))
            f.write("admin\ndemo\n");
    }
    return true;
}

bool FirstStart::offer() {
    for (;;) {
        const Msg::Button b =
            Msg::show(QMessageBox::Question, kTitle,
                      QStringLiteral("База данных ORVELIN ещё не указана.\n\n"
                                     "«Да» — создать личную демонстрационную базу данных "
                                     "(вход: admin или demo, пароль совпадает с логином).\n"
                                     "«Нет» — указать сервер базы данных.\n"
                                     "«Отмена» — закрыть программу.\n\n"
                                     "Администратор может указать сервер для всех пользователей "
                                     "в файле /etc/orvelin/config.ini."),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (b == QMessageBox::Yes)
            return createPersonalDemo();
        // Cancel, or closing the box, gives anything but Yes or No and ends with false.
        if (b != QMessageBox::No)
            return false;
        if (askServer())
            return true;
        // Cancelled or not written: the choice is offered again.
    }
}

bool FirstStart::isDemoDatabase(const QString &database) {
    // Only the file name is compared, so a demo file in any folder counts.
    return QFileInfo(database).fileName() == QLatin1String("orvelin-demo.fdb");
}

bool FirstStart::offerFirstSteps() {
    if (!isDemoDatabase(DbConfig::load().database))
        return false;
    IniFile ini(QStringLiteral("settings.ini"));
    ini.setReportFailure(false);
    // A missing key reads as 0, meaning not yet asked.
    if (ini.readInt(QStringLiteral("FirstSteps"), QStringLiteral("Offered"), 0))
        return false;
    // Asked once, whatever the answer: the page stays in the help section.
    ini.writeInt(QStringLiteral("FirstSteps"), QStringLiteral("Offered"), 1);
    if (Msg::show(QMessageBox::Question, QStringLiteral("Первые шаги"),
                  QStringLiteral("Это демонстрационная база данных.\n\n"
                                 "Открыть страницу «Первые шаги»? Она за несколько минут проведёт вас по "
                                 "системе. Позже её можно открыть в разделе «Справка»."),
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return false;
    Help::openFirstSteps();
    return true;
}
