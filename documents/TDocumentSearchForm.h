#pragma once
#include <QList>

#include "DocumentSearch.h"
#include "core/TChildForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class TFieldSample;

// The document search: general criteria and the values of a chosen card's
// fields. The criteria go to the list window that opened it (slot 14).
class TDocumentSearchForm : public TChildForm {
    Q_OBJECT
public:
    static constexpr int kReplySlot = 14;
    explicit TDocumentSearchForm(TGenMDIForm *main);
    // caller: the list window's number. The card box offers the visible cards.
    static TDocumentSearchForm *open(TGenMDIForm *main, int caller);

    // The criteria as the window now shows them.
    DocumentSearch::Criteria criteria() const;
    // Fills the card box: the visible cards, the ID kept with each name.
    void loadCards();
    const QList<TFieldSample *> &fieldWidgets() const { return m_widgets; }

    void FindBtnClick();
    void DocCardFilterChange();

    QTabWidget *PageControl;
    QLineEdit *NameFilter;
    QLineEdit *NumberFilter;
    QLineEdit *UseCardNumberFilter;
    QCheckBox *UseDocCardFilter;
    QComboBox *DocCardFilter;
    QCheckBox *UseStatusFilter;
    QComboBox *StatusFilter;
    QCheckBox *UseStateFilter;
    QComboBox *StateFilter;
    QCheckBox *UseCreateDateFilter;
    QDateEdit *CreateDateFilter;
    QCheckBox *UseRegDateFilter;
    QDateEdit *RegDateFilter;
    QCheckBox *UseDestroyDateFilter;
    QDateEdit *DestroyDateFilter;
    QCheckBox *UseArchiveDateFilter;
    QDateEdit *ArchiveDateFilter;
    QScrollArea *ScrollBox;
    QWidget *FieldArea;
    QPushButton *FindBtn;
    QPushButton *CancelBtn;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearFields();
    void buildFields(int cardId);
    void layoutFields();

    QWidget *m_fieldsTab = nullptr;
    QList<TFieldSample *> m_widgets;
};
