#pragma once
#include <QHash>
#include <QList>

#include "StatusData.h"
#include "core/TChildForm.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The rights editor of one status: categories on the left, their rights with
// check boxes on the right. Nothing is written before "Сохранить"; the boxes
// of every category looked at are kept until then.
class TStatusEditForm : public TChildForm {
    Q_OBJECT
public:
    // Grid columns: the keyword (hidden), the right's title, then one or three boxes.
    static constexpr int KeywordColumn = 0;
    static constexpr int TitleColumn = 1;
    static constexpr int FirstFlagColumn = 2;

    TStatusEditForm(TGenMDIForm *main, int statusId, const QString &title);
    static TStatusEditForm *open(TGenMDIForm *main, int statusId, const QString &title);

    // Reads the status's rights and the whole rights catalogue: two statements.
    void load();
    int statusId() const { return m_statusId; }
    QString statusTitle() const { return m_title; }
    // Access type of the category shown: 1 or 3, 0 when none is shown.
    int shownType() const { return m_shownType; }

    void CategoryListClick(int row);
    void SaveBtnClick();

    QListWidget *CategoryList;
    QTableWidget *RightsGrid;
    QPushButton *SaveBtn;
    QPushButton *CancelBtn;
    QLabel *StatusBar;

private:
    void storeGrid();
    void clearGrid();
    void showCategory(const StatusData::Category &c);
    void RightsGridItemChanged(QTableWidgetItem *item);
    bool checked(int row, int column) const;
    // Flags of a keyword, appended unset when the keyword is new.
    StatusData::Flags &flagsOf(const QString &keyword);

    int m_statusId;
    QString m_title;
    // Keywords in the order first met, with their flags; grows as needed.
    QList<StatusData::AccessRow> m_rights;
    QHash<QString, int> m_index;
    // The rights as read, so that saving writes only what this editor changed.
    QList<StatusData::AccessRow> m_loaded;
    StatusData::Catalogue m_catalogue;
    int m_shownType = 0;
    bool m_filling = false;
};
