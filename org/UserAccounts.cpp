#include "UserAccounts.h"

#include "core/Db.h"
#include "core/ServerAccounts.h"

namespace UserAccounts {

bool enabled() {
    return ServerAccounts::enabled();
}

QString loginProblem(const QString &login, int userId) {
    if (!ServerAccounts::validLogin(login))
        return ServerAccounts::loginRule();
    // The engine folds account names to upper case: two logins that differ
    // only so would share one account.
    const QVariant other = Db::scalar(
        QStringLiteral("select first 1 LOGIN from USERS where upper(LOGIN)=? and VISIBLE=1 and ID<>?"),
        {login.toUpper(), userId});
    if (other.isValid() && !other.isNull())
        return QStringLiteral("Логин «%1» совпадает с логином «%2» без учёта регистра букв, "
                              "а учётные записи сервера регистр не различают.")
            .arg(login, other.toString());
    return {};
}

bool administers(int statusId) {
    return Db::scalar(
               QStringLiteral("select count(*) from ACCESS where STATUS_ID=? and KEYWORD='UserManager' "
                              "and TO_WRITE=1"),
               {statusId})
               .toInt() > 0;
}

void apply(const QString &oldLogin, const QString &login, const std::optional<QString> &password,
           int statusId) {
    const bool admin = administers(statusId);
    const bool renamed = !oldLogin.isEmpty() && oldLogin.toUpper() != login.toUpper();
    if (oldLogin.isEmpty() || renamed) {
        // The engine cannot rename an account: the new name is a new account
        // and the old one is shut.
        if (!password)
            throw DbError(QStringLiteral("У нового логина нет пароля: задайте пароль или отметьте "
                                         "«Пароль по умолчанию»."));
        ServerAccounts::create(login, *password, admin);
        if (renamed)
            disable(oldLogin);
    } else {
        if (password)
            ServerAccounts::setPassword(login, *password);
        ServerAccounts::setAdmin(login, admin);
    }
    ServerAccounts::grantRole(login, admin);
}

void disable(const QString &login) {
    // A login from before personal accounts may have no account to shut.
    if (ServerAccounts::validLogin(login))
        ServerAccounts::disable(login);
}

} // namespace UserAccounts
