#pragma once

#include "ShopDialog.h"

#include <QHash>

class FooterGrid;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class Session;
class Shell;

// Users window: the shop's users (add, modify, delete) and their rights.
class TForm_xt_yhgl : public ShopDialog
{
    Q_OBJECT
public:
    TForm_xt_yhgl(Session &session, Shell &shell, QWidget *parent = nullptr);

    // "新增用户", "修改用户", "删除用户", "用户权限".
    void But_addClick();
    void But_editClick();
    void But_deleteClick();
    void But_qxClick();
    // The rights page: "全部选择"/"全部清除" and "保存权限".
    void But_qbxzClick();
    void But_bcqxClick();

    // Re-reads the users list; the row of `selectId` becomes current (the last row when 0 and
    // `last` is set).
    void refreshUsers(int selectId, bool last = false);

protected:
    void firstShow() override;

private:
    QWidget *buildListPage();
    QWidget *buildRightsPage();
    void loadRightsUsers(int selectId);
    void showRightsOf(int row);

    Session &m_session;
    Shell &m_shell;
    QTabWidget *m_pages;
    FooterGrid *m_users;
    FooterGrid *m_rightsUsers;
    QLabel *m_currentUser;
    QPushButton *m_toggle;
    QPushButton *m_saveRights;
    QTabWidget *m_rightPages;
    QHash<QString, QCheckBox *> m_boxes; // by right code
};
