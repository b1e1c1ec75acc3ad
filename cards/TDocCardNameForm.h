/*
 * Declares the card-naming dialog, which works in Create or Rename mode and reports back to an
 * optional card manager.
 */
#pragma once
#include <QPointer>

#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TDocumentCardManager;

// Names a new card or renames one.
class TDocCardNameForm : public TChildForm {
    Q_OBJECT
public:
    enum class Mode { Create, Rename };

    TDocCardNameForm(TGenMDIForm *main, TDocumentCardManager *owner, Mode mode, int cardId,
                     const QString &oldName);
    static TDocCardNameForm *openCreate(TGenMDIForm *main, TDocumentCardManager *owner);
    static TDocCardNameForm *openRename(TGenMDIForm *main, TDocumentCardManager *owner, int cardId,
                                        const QString &name);

    Mode mode() const { return m_mode; }
    void OKBtnClick();

    QLabel *CaptionBar;
    QLabel *Title;
    QLineEdit *Value;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    // Held as a QPointer so it reads as null once the manager is destroyed; OKBtnClick checks it
    // before each use.
    QPointer<TDocumentCardManager> m_owner;
    Mode m_mode;
    int m_cardId; // the card renamed; 0 when creating
    QString m_oldName;
};
