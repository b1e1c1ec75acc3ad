#pragma once
#include <QLabel>
#include <QList>
#include <QString>

class QWidget;
class QBoxLayout;
class QHBoxLayout;
class QListWidget;
class QPushButton;
class TGenMDIForm;
class TChildForm;

// Small pieces every organisation window shares.
namespace Org {

// "<label>:  <b>N</b>" as status bars show counts.
QString countText(const QString &label, int n);

// A hint with a bold title line over its text.
void setHint(QWidget *w, const QString &title, const QString &text);

// The caption bar at the top of a window, objectName "CaptionBar".
QLabel *addCaptionBar(QBoxLayout *layout, QWidget *owner, const QString &text);

// The right-aligned row of a window's action button and "Отмена"; the
// buttons get the given object names.
QHBoxLayout *actionRow(QWidget *owner, QPushButton *&action, const char *actionName, const QString &caption,
                       QPushButton *&cancel);

// The body of a list-and-buttons manager window: a labelled list (objectName
// listName) with "Создать", "Редактировать", "Переименовать", "Удалить", the
// extra buttons, "Закрыть" at the bottom, and the status bar under it all.
struct ManagerBody {
    QListWidget *list = nullptr;
    QPushButton *newBtn = nullptr;
    QPushButton *editBtn = nullptr;
    QPushButton *renameBtn = nullptr;
    QPushButton *deleteBtn = nullptr;
    QList<QPushButton *> extra;
    QPushButton *closeBtn = nullptr;
    QLabel *statusBar = nullptr;
};
ManagerBody addManagerBody(QBoxLayout *layout, QWidget *owner, const QString &labelText, const char *listName,
                           const QList<std::pair<const char *, QString>> &extraButtons = {});

// Finds the open window with a fixed name, brought to the front; nullptr when none.
template <class T> T *existing(TGenMDIForm *main, const QString &name);

} // namespace Org

#include "core/TGenMDIForm.h"

template <class T> T *Org::existing(TGenMDIForm *main, const QString &name) {
    auto *w = qobject_cast<T *>(main->findChildWindow(name));
    if (w)
        main->bringToFront(name);
    return w;
}
