/*
 * The settings dialog's interface: five check boxes and two buttons are public so the handlers and
 * callers reach them directly. FormShow, OKBtnClick and the click handlers carry the behaviour,
 * while showEvent, done and the m_shown flag hook into the dialog's own show and close path.
 */
#pragma once
#include <QDialog>

class QCheckBox;
class QPushButton;
class CaptionBar;

// The interface settings dialog; writes settings.ini on "Сохранить" only.
class TUserSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TUserSettingsForm(QWidget *parent = nullptr);

    QCheckBox *Startup;
    QCheckBox *ExitConfirm;
    QCheckBox *Notifications;
    QCheckBox *TopMenuByClick;
    QCheckBox *TopMenuByHover;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    void FormShow();
    void OKBtnClick();
    void StartupClick();
    void TopMenuByClickClick();
    void TopMenuByHoverClick();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    bool m_shown = false;
};
