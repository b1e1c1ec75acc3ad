#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class ClickableLabel;

// The About box: shaped after its picture, closed by a press anywhere but the
// logo and the link, or by Esc.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    static void showAbout(QWidget *parent);

    QLabel *Version;
    QLabel *TITLE;
    QLabel *Description;
    ClickableLabel *LOGO;
    ClickableLabel *URL;
    QWidget *_TOP_layer;
    QPushButton *CancelBtn;

private:
    void openSite();
};
