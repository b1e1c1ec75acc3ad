#pragma once
#include <QList>

#include "TemplateData.h"
#include "core/TChildForm.h"

class QLabel;
class QListWidget;
class QPushButton;

// The participants of signing and familiarisation: a flat list of posts
// (template mode) or of users (live mode).
class TMemberForm : public TChildForm {
    Q_OBJECT
public:
    // Post picker answer (template mode): names, IDs.
    static constexpr int kPostNamesSlot = 26;
    static constexpr int kPostIdsSlot = 27;
    // Work-group picker answer (live mode): names.
    static constexpr int kUserNamesSlot = 36;

    TMemberForm(TGenMDIForm *main, const TemplateData::EditorCall &call);
    static TMemberForm *open(TGenMDIForm *main, const QString &family, const TemplateData::EditorCall &call);

    QStringList names() const;
    // Replaces the list as a picker's answer does; IDs only in template mode.
    void setMembers(const QStringList &names, const QList<int> &ids);

    void GroupBtnClick();
    void DeleteBtnClick();
    void OKBtnClick();

    QLabel *CaptionBar;
    QLabel *TitleLabel;
    QListWidget *MemberList;
    QList<int> WorkGroup_ID;
    QPushButton *GroupBtn;
    QPushButton *DeleteBtn;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QLabel *StatusBar;

protected:
    QStringList dependentFamilies() const override;
    void ReadReplies() override;

private:
    void load();

    TemplateData::EditorCall m_call;
};
