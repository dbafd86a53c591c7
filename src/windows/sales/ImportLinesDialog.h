#pragma once

#include "GridColumn.h"
#include "LineImport.h"
#include "ShopDialog.h"

#include <QHash>

#include <functional>

class FooterGrid;
class QCheckBox;
class QPushButton;
class Session;

// The partial-import dialog of the document windows: the lines of a settled source (a purchase
// order, a quotation) with what is left of each; the quantities to import now ("本次转入") are
// typed into the list and kept here, also across "show all", until the import button writes
// them in one go. Read-only it only shows every line. Closing it discards what was typed.
class ImportLinesDialog : public ShopDialog
{
    Q_OBJECT
public:
    // The names and texts that tell the dialogs of the windows apart.
    struct Setup
    {
        const LineImportSource *source = nullptr;
        QString className; // "TForm_jh_rkd_open_dhzr"
        QString caption;   // "订单转入"
        QString gridName;  // "GridEh"
        GridColumn price;  // the price column: "jhdj" "进货单价"
        QString showAll;   // "显示全部订货配件"
        QString showAllName;
        QString button; // "转入入库单"
        QString buttonName;
        QString target; // what the notices call the document: "入库单"
        QString number; // the document the lines go into
        // After the import: the source's party boxes for the window.
        std::function<void(const DocumentParty &)> imported;
    };

    ImportLinesDialog(Session &session, Setup setup, const QString &source, bool readOnly,
                      QWidget *parent = nullptr);

protected:
    void firstShow() override;

private:
    // Lists the source's lines (those with something left, or all), with the quantities typed.
    void listLines();
    void quantityTyped(int row, const QString &text);
    void import();

    Session &m_session;
    Setup m_setup;
    QString m_source;
    bool m_readOnly;
    QHash<qint64, double> m_chosen; // line id → quantity to import now
    FooterGrid *m_grid;
    QCheckBox *m_all;
    QPushButton *m_import;
};
