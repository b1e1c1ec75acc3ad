#pragma once
#include "CardData.h"
#include "core/TChildForm.h"

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The list of document cards: create, design, rename, delete a card and set
// its options. At most one is open.
class TDocumentCardManager : public TChildForm {
    Q_OBJECT
public:
    explicit TDocumentCardManager(TGenMDIForm *main);
    // Opens the window or brings the open one to the front.
    static TDocumentCardManager *open(TGenMDIForm *main);

    void reloadList();
    QString selectedName() const;
    int selectedId() const; // 0 when none
    bool selectName(const QString &name);
    bool selectId(int id);
    // Selects the card and opens the designer on it, as EditBtn does.
    void selectAndEdit(const QString &name);
    void selectAndEdit(int id);

    void NewBtnClick();
    void EditBtnClick();
    void RenameBtnClick();
    void DeleteBtnClick();
    void ParamsBtnClick();

    QListWidget *DocumentCardList;
    QPushButton *NewBtn;
    QPushButton *EditBtn;
    QPushButton *RenameBtn;
    QPushButton *DeleteBtn;
    QPushButton *ParamsBtn;
    QPushButton *CloseBtn;
    QLabel *StatusBar;

protected:
    QStringList dependentFamilies() const override;

private:
    void applyRights();
    void showCount();
    bool selectItem(const std::function<bool(const QListWidgetItem *)> &match);
    // The selected card as stored now; when it is gone the list is reloaded
    // and the ID is 0.
    CardData::Card liveSelected();
};
