#pragma once
#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;

// The yellow line an editor shows when another user changed what it shows:
// the editor never reloads under the user's hands, the user chooses to.
class ChangedBar : public QFrame {
    Q_OBJECT
public:
    ChangedBar(const QString &text, QWidget *parent);

    QLabel *TextLabel;
    QPushButton *RefreshBtn;
    QPushButton *HideBtn;

signals:
    void refreshClicked();
};

// What an editor needs to offer a reload: its event name is watched while it
// is open, the stamp of what it loaded is kept, and a wake-up whose stamp
// differs shows the bar. The editor calls remember() after its own loads and
// writes, so its own changes never show it.
class ChangeWatch {
public:
    ChangeWatch(QWidget *owner, ChangedBar *bar);
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch &) = delete;
    ChangeWatch &operator=(const ChangeWatch &) = delete;

    // Starts watching a name with the function that reads the stamp.
    void follow(const QString &eventName, std::function<QString()> stamp);
    // The stamp of what is shown now.
    void remember();
    // A wake-up: shows the bar when the names include this editor's and the
    // stored state differs from what was remembered. False: ask again later
    // (a dialog of the editor's own action is open).
    bool check(const QSet<QString> &names);
    bool isShown() const;
    void hide();

private:
    QWidget *m_owner;
    ChangedBar *m_bar;
    QString m_name;
    QString m_stamp;
    std::function<QString()> m_read;
};
