#pragma once
#include <QApplication>

// The application object: the one place where a database error that escaped
// a handler is shown, and where tooltips are given their 20 seconds.
class OrvelinApplication : public QApplication {
    Q_OBJECT
public:
    OrvelinApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Application-wide set-up shared by the program and the tests: title, style,
// fonts, Qt's own texts in Russian, and a clean end on SIGTERM and SIGINT.
void setupApplication(QApplication &app);

// The embedded database engine starts its threads from the thread that opens
// the database; a signal delivered to one of them breaks the engine (closing
// the connection then never returns). So the program holds SIGTERM and SIGINT
// back from this thread, and so from every thread it starts, until the main
// event loop runs; meanwhile they are read from a signalfd.
void holdTerminationSignals();

// Runs the event loop until the program ends (the main window closed, or
// SIGTERM or SIGINT as at a log-out), then closes the database connection
// while everything it needs still exists.
int runEventLoop(QApplication &app);
