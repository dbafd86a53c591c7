#pragma once

#include "SalesLineDialog.h"

#include <optional>

class QDateEdit;

// The add dialog's hand-over when stock cannot give the whole quantity ("出库并走急件"): the
// stock row, what was entered there, and the stock quantity the shortfall was counted from.
struct UrgentFromStock
{
    qint64 stockId = 0;
    LineEntry entry;
    double stockQuantity = 0.0;
};

// Urgent part dialog ("急件"): sells a part fetched from an outside supplier, writing the line
// and the fetch record; from the add dialog it also writes the part that stock gives.
class TForm_xs_xsd_jj : public SalesLineDialog
{
    Q_OBJECT
public:
    // "急件(&J)": starts from the window's current stock row, if any.
    TForm_xs_xsd_jj(Session &session, SalesLineHost &host, QWidget *parent = nullptr);
    // From the add dialog, for the quantity stock cannot give.
    TForm_xs_xsd_jj(Session &session, SalesLineHost &host, const UrgentFromStock &fromStock,
                    QWidget *parent = nullptr);

    // "保存(&S)".
    void save() override;

protected:
    void firstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void paymentChosen(const QString &method);
    void pickName();

    std::optional<UrgentFromStock> m_fromStock;
    QDateEdit *m_nhrq = nullptr;
};
