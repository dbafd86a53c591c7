#pragma once

#include "ShopDialog.h"

#include <QList>
#include <QPair>
#include <QString>

class QTreeWidget;
class Session;
class WindowTable;

// Template chooser: picks one of the program's print templates and opens it in the designer.
class TForm_greport_select : public ShopDialog
{
    Q_OBJECT
public:
    explicit TForm_greport_select(Session &session, QWidget *parent = nullptr);

    // The templates users may design, in the chooser's order: (template name, title).
    static const QList<QPair<QString, QString>> &templates();

private:
    void edit();

    Session &m_session;
    QTreeWidget *m_tree;
};

// The printing windows by menu item (the tools menu's template editor).
void register_report_windows(WindowTable &table);
