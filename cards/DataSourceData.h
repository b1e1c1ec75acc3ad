#pragma once
#include <QString>
#include <QStringList>

// The statements of the reference-list windows. A list is found by its name
// among the visible lists, a value by its text among the visible values of
// its list. Names and values are stored trimmed.
namespace DataSourceData {

// The service list of resolutions: it may not be deleted or renamed here.
inline const QString kResolutions = QStringLiteral("Резолюции");
inline constexpr int kMaxLength = 255;

// What the windows store for a typed name or value.
QString normalized(const QString &typed);

enum class Outcome {
    Done,
    Duplicate, // another visible list (value) has the name (text)
    Gone,      // the list or value is no longer there
    Protected  // the service list
};

// --- lists, in the order the server returns them
QStringList visibleNames();
// ID of the visible list of that name; 0 when there is none.
int idByName(const QString &name);

struct Created {
    Outcome outcome = Outcome::Done;
    int id = 0;
};
Created create(const QString &name);
Outcome rename(const QString &oldName, const QString &newName);
// Hides the visible list; its values stay as they are.
Outcome hide(const QString &name);

// --- values of a list, in the order the server returns them
QStringList values(int sourceId);
Outcome addValue(int sourceId, const QString &text);
Outcome renameValue(int sourceId, const QString &oldText, const QString &newText);
Outcome hideValue(int sourceId, const QString &text);

} // namespace DataSourceData
