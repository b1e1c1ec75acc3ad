#pragma once
#include <QString>

// The interface settings of the [UserSettings] section of settings.ini.
struct UserSettings {
    bool startup = false;
    bool exitConfirm = true;
    bool topMenuByClick = true;
    bool topMenuByHover = false;
    // A desktop notification for each new element that reaches the user.
    bool notifications = true;

    static UserSettings load();
    void save() const;
};

// Connection settings from config.ini. The program carries no server
// password: in the shared-account mode it comes from config.ini, in the
// personal-account mode each user attaches with the login and password typed.
struct DbConfig {
    enum class Auth { Shared, Server };
    QString hostName;
    QString database;
    int port = 3050;
    QString user;
    QString password;
    Auth auth = Auth::Shared;
    QString role;         // the SQL role the attachment asks for; empty: none
    int callTimeout = 30; // seconds a call may go unanswered before it is given up
    int lockTimeout = 10; // seconds a write waits for a row another client holds

    static DbConfig load();
    // Personal server accounts on a server (Authentication=Server).
    bool personalAccounts() const { return auth == Auth::Server && !hostName.isEmpty(); }
    // Why this configuration cannot attach before any login is typed: a
    // shared server account without a password. Empty when it can.
    QString missingPassword() const;
};

// The role every personal server account holds: ORVELIN's tables, generators
// and procedures, nothing else.
inline constexpr char kAccountRole[] = "ORVELIN";

// Base address of the vendor's web server (version file, setup, site).
QString vendorServer();

// The password given to new users created with "Пароль по умолчанию" and to
// imported users; an installation sets its own in config.ini.
QString defaultUserPassword();
