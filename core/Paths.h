#pragma once
#include <QString>
#include <QStringList>

// Where each of the program's files lives.
//
// Portable layout: everything beside the program, as a copy unpacked into a
// folder of its own (or the build folder) expects. It is taken whenever one
// of the program's files is found beside it, or when there is no shared data
// folder (<prefix>/share/orvelin) to serve an installed copy.
//
// Installed layout (/usr/bin/orvelin with /usr/share/orvelin): the
// administrator's config.ini in /etc/orvelin, overridden key by key by the
// user's own; the user's files under the XDG base folders; help pages and
// the demo database template in the shared data folder. Nothing is ever
// written outside the user's own folders.
namespace Paths {

enum class Layout { Portable, Installed };

// What the decision depends on; tests fill it by hand.
struct Inputs {
    QString programDir;
    QString home;       // HOME
    QString configHome; // XDG_CONFIG_HOME; empty or relative means unset
    QString cacheHome;  // XDG_CACHE_HOME
    QString dataHome;   // XDG_DATA_HOME
    QString systemConfigDir = QStringLiteral("/etc/orvelin");
    bool forcePortable = false; // a program folder set by hand (tests)

    static Inputs current();
};

struct Places {
    Layout layout = Layout::Portable;
    QString configIni;       // read first, and the one the program writes
    QString systemConfigIni; // read for the keys configIni lacks; empty when portable
    QString settingsIni;
    QString propertiesIni;
    QString usernamesIni;       // the user's list
    QString systemUsernamesIni; // the administrator's list, used when the user has none
    QString attachments;
    QString help;
    QString demoTemplate;   // the shipped demo database; empty when portable
    QString personalDemoDb; // where a user's own demo database goes; empty when portable
    // Empty strings above (in the installed layout) mean no home folder is
    // known: then nothing is written.
};

Places resolve(const Inputs &in);
// The places for this process, decided afresh on each call (tests change
// the program folder between cases).
Places current();

// While alive, the places of this process are decided from these inputs
// instead of the real ones (tests of the installed layout).
class Override {
public:
    explicit Override(const Inputs &in);
    ~Override();
    Override(const Override &) = delete;
    Override &operator=(const Override &) = delete;
};

// The program's folder; tests point it at a temporary folder, which forces
// the portable layout.
QString programDir();
void setProgramDir(const QString &dir);

// The path of one of the program's files by its usual name beside the
// program ("config.ini", "settings.ini", "properties.ini", "usernames.ini",
// "Help-html", "Attachments"); any other name stays beside the program.
QString file(const QString &name);
QString file(const Places &places, const QString &name);

// Problems of the configuration files of the installed layout that the user
// should hear about (unreadable file, a line that means nothing), one
// message each; empty when all is well or in the portable layout.
QStringList configProblems(const Places &places);

} // namespace Paths
