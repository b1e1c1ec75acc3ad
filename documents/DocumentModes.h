#pragma once
#include <QString>
#include <QStringList>

// What the document editor shows for a document's stage and the user's part
// in it: the stage caption and the bottom row of buttons.
namespace DocumentModes {

// Left edges of the bottom row's slots.
inline constexpr int kSlots[] = {8, 136, 264, 392, 520};
inline constexpr int kButtonWidth = 121;

// The tool-bar caption of a stage; empty for a project.
QString stageCaption(int status, bool returnToImprove);
// The stage number written into log entries: the status, 0 for a project.
int stageNumber(int status);
// Archived and cancelled documents take no new messages.
bool isClosed(int status);

struct Buttons {
    // Object names of the stage buttons shown, in slot order from the left.
    QStringList stage;
    // How many slots they take before the creator's buttons.
    int taken = 0;
    bool ok = false; // "Сохранить"
    bool shelve = false;
    int shelveLeft = 0;
    bool newVersion = false;
    int newVersionLeft = 0; // RunNewVersionBtn waits hidden at the same place
};
// pending: the user has an open row of the running element (DocumentData::isPending).
Buttons buttons(int status, bool returnToImprove, bool creator, bool pending);

// The fields may be changed: the creator, before registration and while the
// document is not archived or cancelled.
bool isEditable(int status, bool creator);

} // namespace DocumentModes
