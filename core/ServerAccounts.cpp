/*
 * Manages personal server accounts through the Firebird service manager and grants them the role
 * in the database. Every service call goes through serviceAction, which checks the login, builds
 * the attach and start parameter blocks with Status and take, attaches as the open connection's
 * user, starts the action and queries until the action ends. Failures become DbError through
 * check, carrying the formatted status text and the engine's error code. grantRole and
 * changeOwnPassword run plain statements on the open connection instead.
 */
#include "ServerAccounts.h"

#include "Db.h"
#include "Settings.h"
#include "TDM.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <firebird/Interface.h>
#include <ibase.h>

using namespace Firebird;

namespace {

// The master interface is fetched once and kept for the life of the program.
IMaster *master() {
    static IMaster *m = fb_get_master_interface();
    return m;
}

// Owns a status object from the master and disposes it on destruction. failed() tests only the
// error bits, so warnings do not count as failure.
struct Status : CheckStatusWrapper {
    Status() : CheckStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    bool failed() const { return (const_cast<Status *>(this)->getState() & IStatus::STATE_ERRORS) != 0; }
};

// Does nothing while the status holds no error. Otherwise it throws the formatted status text
// after `what`, with the GDS code when the error vector starts with isc_arg_gds, else 0.
void check(Status &st, const QString &what) {
    if (!st.failed())
        return;
    char buf[2048];
    master()->getUtilInterface()->formatStatus(buf, sizeof buf, &st);
    const intptr_t *e = st.getErrors();
    throw DbError(what + QStringLiteral("\n\n") + QString::fromUtf8(buf).trimmed(),
                  e[0] == isc_arg_gds ? int(e[1]) : 0);
}

// Copies the finished block out and disposes the builder, so the returned bytes do not depend on
// the builder's buffer.
std::vector<unsigned char> take(IXpbBuilder *b) {
    Status st;
    const unsigned char *p = b->getBuffer(&st);
    std::vector<unsigned char> v(p, p + b->getBufferLength(&st));
    b->dispose();
    return v;
}

const DbConfig &current() {
    return Db::connection().config();
}

// One user action of the service manager, as the logged-in administrator
// with the engine's user-administration role.
void serviceAction(unsigned char action, const QString &login, const QString *password, int admin,
                   const QString &what) {
    const QString name = ServerAccounts::accountName(login);
    if (name.isEmpty())
        throw DbError(ServerAccounts::loginRule());
    const DbConfig &cfg = current();
    Status st;
    IUtil *util = master()->getUtilInterface();
    IXpbBuilder *a = util->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
    a->insertString(&st, isc_spb_user_name, cfg.user.toUtf8().constData());
    a->insertString(&st, isc_spb_password, cfg.password.toUtf8().constData());
    a->insertString(&st, isc_spb_sql_role_name, "RDB$ADMIN");
    a->insertString(&st, isc_spb_config, "WireCrypt = Required");
    const auto attachSpb = take(a);
    // admin -1 leaves the admin flag out of the block, and a null password leaves the password
    // out. The engine then keeps the account's current value.
    IXpbBuilder *s = util->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0);
    s->insertTag(&st, action);
    s->insertString(&st, isc_spb_sec_username, name.toUtf8().constData());
    if (password)
        s->insertString(&st, isc_spb_sec_password, password->toUtf8().constData());
    if (admin >= 0)
        s->insertInt(&st, isc_spb_sec_admin, admin);
    const auto startSpb = take(s);

    // The target always names the port, even the default one, followed by ":service_mgr".
    const QByteArray target =
        (cfg.hostName + QLatin1Char('/') + QString::number(cfg.port) + QStringLiteral(":service_mgr"))
            .toUtf8();
    IProvider *provider = master()->getDispatcher();
    IService *svc =
        provider->attachServiceManager(&st, target.constData(), unsigned(attachSpb.size()), attachSpb.data());
    // The provider is released as soon as the attach returns; the service handle is detached and
    // released separately in done().
    provider->release();
    check(st, what);
    auto done = [&] {
        Status s2;
        svc->detach(&s2);
        svc->release();
    };
    // done() runs before each check, so the service is detached even when check throws.
    svc->start(&st, unsigned(startSpb.size()), startSpb.data());
    if (st.failed()) {
        done();
        check(st, what);
    }
    // The outcome of a user action arrives with the query that waits for its end.
    const unsigned char items[] = {isc_info_svc_line};
    unsigned char buf[1024];
    // The loop stops at the first reply that is not a line item, or at an empty line (both length
    // bytes zero). It gives up after 100 queries.
    for (int i = 0; i < 100; ++i) {
        svc->query(&st, 0, nullptr, sizeof items, items, sizeof buf, buf);
        if (st.failed())
            break;
        if (buf[0] != isc_info_svc_line || (buf[1] == 0 && buf[2] == 0))
            break;
    }
    if (st.failed()) {
        done();
        check(st, what);
    }
    done();
}

// Each of the 32 characters is picked by the system generator from the 56-character literal;
// bounded(56) matches its length, so every index is in range.
QString randomPassword() {
    QString p;
    for (int i = 0; i < 32; ++i)
        p += QLatin1Char(
            "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789"[QRandomGenerator::system()->bounded(
                56)]);
    return p;
}

} // namespace

namespace ServerAccounts {

// The pattern allows 1 to 20 characters: a letter, then up to 19 more of the allowed set.
bool validLogin(const QString &login) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9._-]{0,19}$"));
    // The engine's own administrator is never an ORVELIN user's account.
    return re.match(login).hasMatch() && login.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0;
}

QString loginRule() {
    return QStringLiteral("Логин учётной записи сервера может содержать только латинские буквы, цифры, "
                          "точку, дефис и подчёркивание, начинается с буквы и не длиннее 20 символов.");
}

// "j.smith" becomes "J.SMITH". An invalid login gives an empty string, which callers turn into
// DbError(loginRule()).
QString accountName(const QString &login) {
    return validLogin(login) ? login.toUpper() : QString();
}

// "it's" becomes "'it''s'".
QString literal(const QString &text) {
    QString t = text;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

bool enabled() {
    return TDM::connection().isOpen() && TDM::connection().config().personalAccounts();
}

void create(const QString &login, const QString &password, bool admin) {
    serviceAction(isc_action_svc_add_user, login, &password, admin ? 1 : 0,
                  QStringLiteral("Не удалось создать учётную запись сервера «%1».").arg(login));
}

// Passing -1 leaves the admin flag as it is.
void setPassword(const QString &login, const QString &password) {
    serviceAction(isc_action_svc_modify_user, login, &password, -1,
                  QStringLiteral("Не удалось сменить пароль учётной записи сервера «%1».").arg(login));
}

// A null password leaves the password as it is.
void setAdmin(const QString &login, bool admin) {
    serviceAction(isc_action_svc_modify_user, login, nullptr, admin ? 1 : 0,
                  QStringLiteral("Не удалось изменить учётную запись сервера «%1».").arg(login));
}

// Sets a fresh random password and the admin flag 0 in one action.
void disable(const QString &login) {
    const QString password = randomPassword();
    serviceAction(isc_action_svc_modify_user, login, &password, 0,
                  QStringLiteral("Не удалось отключить учётную запись сервера «%1».").arg(login));
}

// The checked name is upper case, the same name the engine stored for the account, so the quoted
// identifier matches it exactly.
void grantRole(const QString &login, bool admin) {
    const QString name = accountName(login);
    if (name.isEmpty())
        throw DbError(loginRule());
    // Names cannot be bound: only a checked name goes in, as a quoted identifier.
    Db::exec(QStringLiteral("grant %1 to \"%2\"%3")
                 .arg(QLatin1String(kAccountRole), name,
                      admin ? QStringLiteral(" with admin option") : QString()));
}

void changeOwnPassword(const QString &password) {
    // The statement takes no parameters: the password goes in as a literal
    // with its quotes doubled.
    Db::exec(QStringLiteral("alter current user set password %1").arg(literal(password)));
}

} // namespace ServerAccounts
