#pragma once

#include "ListWindow.h"

class DateRange;
class DropDownSearch;
class FooterGrid;

// What differs between the sales audit and the purchase audit window.
struct AuditWindowKind
{
    ListWindowSetup setup;           // class, caption, pending grid columns
    QList<GridColumn> detailColumns; // the document's lines
    QString headerTable, lineTable;  // "Sales"/"SalesList" or "Storage"/"StorageList"
    QString partyColumn;             // "khmc" / "gysmc"
    QString partyLabel;              // "客户名称:" / "供应商名称:"
    QString partyTable;              // where the name box searches: "Customer" / "Supplier"
    QString auditCaption;            // "审核出库" / "审核入库"
    bool salesSide = true;
};

// The audit windows: documents settled for audit (`kd_bs` "2") with their lines, audited one at
// a time. A description of the side plus the list-window frame; the audit itself is the
// widget-free audit_document.
class AuditWindow : public ListWindow
{
    Q_OBJECT
public:
    // `pending`: opened from the reminders panel: both dates unticked, searching at once.
    AuditWindow(Session &session, const AuditWindowKind &kind, bool pending, QWidget *parent);

    FooterGrid *detailGrid() const { return m_detail; }

    void audit();         // "审核出库" / "审核入库"
    void refresh();       // "刷新": the pending list again, keeping the position
    void printDocument(); // "打印单据"

protected:
    std::optional<ListQuery> buildQuery() override;
    void firstShow() override;

private:
    void loadDetail();

    AuditWindowKind m_kind;
    bool m_pending;
    DropDownSearch *m_party;
    DateRange *m_dates;
    FooterGrid *m_detail;
};
