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

// Connection settings from config.ini. The server account lives here rather
// than in the program so that an installation can change it.
struct DbConfig {
    QString hostName;
    QString database;
    int port = 3050;
    QString user;
    QString password;
    int callTimeout = 30; // seconds a call may go unanswered before it is given up
    int lockTimeout = 10; // seconds a write waits for a row another client holds

    static DbConfig load();
};

// Base address of the vendor's web server (version file, setup, site).
QString vendorServer();

// The password given to new users created with "Пароль по умолчанию" and to
// imported users; an installation sets its own in config.ini.
QString defaultUserPassword();
