#pragma once

#include "Documents.h"

#include <QWidget>

#include <functional>

class DateRange;
class FooterGrid;
class QLineEdit;
class QRadioButton;
class Session;

// The page "修改旧单" of the open dialogs: a kind's saved documents by party (a stocktake: by
// remark), number and date, in the chosen state ("未结算", "未审核", "己结算"; the last two only
// with their rights), newest first. "选择(&A)", Enter or a double-click asks and hands the chosen
// number to the window.
class OldDocumentsPage : public QWidget
{
    Q_OBJECT
public:
    struct Setup
    {
        DocumentKind kind;
        QString partyLabel; // "客户名称:", "供应商名:", "单据备注:"
        QString partyTitle; // the list's column: "客户名称", "供应商名称", "备注"
        QString awaitingRight, settledRight; // "" allows the state to everyone
        // Opens the chosen number in the window; whether it did.
        std::function<bool(const QString &number)> open;
    };

    OldDocumentsPage(Session &session, Setup setup, QWidget *parent = nullptr);

    // When the dialog first shows: yesterday and today ticked, the states the user may list,
    // the focus in the party box.
    void prepare();
    // "查询(F1)".
    void search();

Q_SIGNALS:
    // The chosen document was opened in the window: the dialog closes.
    void opened();

private:
    void choose();

    Session &m_session;
    Setup m_setup;
    QLineEdit *m_party;
    QLineEdit *m_number;
    DateRange *m_dates;
    QRadioButton *m_saved;    // 未结算
    QRadioButton *m_awaiting; // 未审核
    QRadioButton *m_settled;  // 己结算
    FooterGrid *m_list;
};
