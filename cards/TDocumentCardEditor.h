#pragma once
#include <QList>
#include <QSpinBox>
#include <array>

#include "core/TChildForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class TFieldSample;

// The width box: digits only; on leaving it a value above the range becomes
// its maximum and one below it its minimum.
class WidthSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};

// The card designer: the card's fields as live samples stacked in the card
// area, the selected one framed, its properties on the page of its kind.
// Nothing is written until "Сохранить".
class TDocumentCardEditor : public TChildForm {
    Q_OBJECT
public:
    explicit TDocumentCardEditor(TGenMDIForm *main);
    static TDocumentCardEditor *open(TGenMDIForm *main, int cardId, const QString &name);
    void loadCard(int cardId, const QString &name);

    int cardId() const { return m_cardId; }
    int objectCount() const { return int(m_slots.size()); }
    // Object n (1-based), or nullptr.
    TFieldSample *object(int n) const;
    int objectRowId(int n) const;
    int objectDataLink(int n) const;
    int selectedObject() const { return m_selected; }
    QList<int> deletedRows() const { return m_deleted; }
    // The width of the card area the percentages refer to.
    int areaWidth() const;

    // The add menu's item for a kind.
    void addObject(int kind);
    // Selects object n through the selector, as the user does.
    void selectObject(int n);

    void ObjectsComboChange();
    void MoveUpBtnClick();
    void MoveDownBtnClick();
    void DelObjectBtnClick();
    void ParamsBtnClick();
    void OKBtnClick();
    void CaptionEditChange(int kind);
    void StarCheckClick(int kind);
    void WidthEditChange(int kind);
    void ComboDataSourceChange(int index);
    void AddDataClick();
    void SortDataClick();

    QLabel *CaptionBar;
    QScrollArea *ScrollBox;
    QComboBox *ObjectsCombo;
    QStackedWidget *Properties;
    QToolButton *AddObjectBtn;
    QMenu *AddObjectMenu;
    QPushButton *MoveUpBtn;
    QPushButton *MoveDownBtn;
    QPushButton *DelObjectBtn;
    QPushButton *ParamsBtn;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QLabel *StatusBar;
    // Controls of the pages "1".."8", by kind (index 0 unused).
    std::array<QLineEdit *, 9> CaptionEdit{};
    std::array<WidthSpinBox *, 9> WidthEdit{};
    std::array<QCheckBox *, 9> StarCheck{};
    QComboBox *ComboDataSource;
    QCheckBox *AddData;
    QCheckBox *SortData;

protected:
    QStringList dependentFamilies() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Slot {
        TFieldSample *widget = nullptr;
        int rowId = 0;
        int dataLink = 0;
        int dataPos = -1;
        bool addData = false;
    };
    QWidget *buildPage(int kind);
    TFieldSample *makeSample(int kind);
    // Stacks the samples from the top in slot order at their widths.
    void restack();
    void rebuildSelector(int selected);
    static QString entryText(const TFieldSample *w, int n);
    void fillSample(int n);
    Slot *selectedSlot();

    int m_cardId = 0;
    QString m_name;
    QList<Slot> m_slots;
    QList<int> m_deleted;
    int m_selected = 0;
    QWidget *m_area;
    bool m_filling = false;
};
