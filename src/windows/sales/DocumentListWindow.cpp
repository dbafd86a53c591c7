/*
 * Extends the list window with what document lists share: a party filter, kind boxes, a detail
 * grid and a search on opening. The add functions build these parts on request, so a derived
 * window has only those it asks for. When the main grid loads or its current row changes,
 * loadDetail() reads that document's lines into the second grid. The prefill and the search flags
 * have to be set before firstShow(), which may start the search at once.
 */
#include "DocumentListWindow.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Session.h"
#include "SqlOrder.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// "选择查询类别:" ticks every kind on a double click.
class KindCaption : public QLabel
{
public:
    KindCaption(const QString &text, std::function<void()> onDoubleClick)
        : QLabel(text), m_onDoubleClick(std::move(onDoubleClick))
    {
    }

protected:
    // QLabel has no double click signal, so the event handler is overridden to run the callback.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        m_onDoubleClick();
        event->accept();
    }

private:
    std::function<void()> m_onDoubleClick;
};

} // namespace

DocumentListWindow::DocumentListWindow(Session &session, const ListWindowSetup &setup,
                                       QWidget *parent)
    : ListWindow(session, setup, parent)
{
}

DropDownSearch *DocumentListWindow::addPartyFilter(const QString &label, const QString &objectName,
                                                   const QString &table)
{
    auto *party = new DropDownSearch;
    party->setObjectName(objectName);
    addFilter(label, party);
    // The table name is captured by value, since the lambda runs long after the caller's string
    // may be gone.
    connect(party, &DropDownSearch::searchRequested, this, [this, party, table] {
        database_ok(dropdown_search(session().db(), session().globals(), table,
                                    QStringLiteral("khmc"), party,
                                    SqlOrder::asc(QStringLiteral("khmc"))));
    });
    return party;
}

void DocumentListWindow::addKindBoxes(const QList<std::pair<QString, QString>> &kinds,
                                      const std::function<bool(const QString &)> &ticked,
                                      const QString &captionText)
{
    auto *row = new QHBoxLayout;
    // The lambda walks m_kinds at the time of the click, so it also reaches the boxes that are
    // only created below.
    auto *caption = new KindCaption(captionText, [this] {
        for (QCheckBox *box : std::as_const(m_kinds))
            box->setChecked(true);
    });
    caption->setObjectName(QStringLiteral("kindCaption"));
    row->addWidget(caption);
    for (const auto &[prefix, word] : kinds) {
        auto *box = new QCheckBox(word, this);
        box->setObjectName(QStringLiteral("kind_") + prefix);
        box->setChecked(ticked(prefix));
        // The prefix is both the key for kindBox() and the text addTickedKinds() searches for, so
        // it has to be unique among the boxes.
        m_kinds.insert(prefix, box);
        row->addWidget(box);
    }
    row->addStretch();
    // Index 0 puts the row above everything already in the body.
    bodyLayout()->insertLayout(0, row);
}

bool DocumentListWindow::addTickedKinds(SqlFilter &f)
{
    QStringList any;
    QVariantList values;
    for (auto it = m_kinds.cbegin(); it != m_kinds.cend(); ++it)
        if (it.value()->isChecked()) {
            // Each pattern has its bound value in the same order. Ticked prefixes A and B give
            // "(zvcode LIKE ? OR zvcode LIKE ?)" with %A% and %B%; the parentheses keep the
            // alternatives together beside the filter's other conditions.
            any << QStringLiteral("zvcode LIKE ?");
            values << QString(u'%' + it.key() + u'%');
        }
    if (any.isEmpty()) {
        // No kind ticked: nothing is listed.
        grid()->clear();
        return false;
    }
    f.add(u'(' + any.join(QStringLiteral(" OR ")) + u')', values);
    return true;
}

void DocumentListWindow::addKind(SqlFilter &f, const QString &kind)
{
    // An empty kind adds no condition, so the list is not narrowed by kind.
    if (!kind.isEmpty())
        f.addText(QStringLiteral("zvcode"), kind, false);
}

FooterGrid *DocumentListWindow::addDetailGrid(const QString &objectName,
                                              const QList<GridColumn> &columns,
                                              std::function<ListQuery(const QString &)> lines)
{
    m_detail = new FooterGrid;
    m_detail->setObjectName(objectName);
    m_detail->setColumns(columns);
    // loadDetail() uses both m_detail and m_lines, so they are set before the signals are
    // connected.
    m_lines = std::move(lines);
    bodyLayout()->addWidget(m_detail);
    connect(grid(), &FooterGrid::currentRowChanged, this, [this] { loadDetail(); });
    connect(grid(), &FooterGrid::loaded, this, [this] { loadDetail(); });
    return m_detail;
}

void DocumentListWindow::loadDetail()
{
    const QString number = grid()->currentValue(QStringLiteral("zvcode")).toString();
    // Without a current document the second grid is emptied; otherwise it would go on showing the
    // lines of the previous one.
    if (!grid()->hasRows() || number.isEmpty()) {
        m_detail->clear();
        return;
    }
    const ListQuery q = m_lines(number);
    database_ok(m_detail->load(session().db(), q.statement, q.values));
}

void DocumentListWindow::prefill(const QString &pjbm, const QString &pjmc, const QString &number)
{
    // Boxes are found by object name. An empty text leaves its box as it is, and a window without
    // such a box skips it.
    for (const auto &[name, text] :
         {std::pair{QStringLiteral("pjbm"), pjbm}, std::pair{QStringLiteral("pjmc"), pjmc},
          std::pair{QStringLiteral("zvcode"), number}})
        if (!text.isEmpty())
            if (auto *box = findChild<QLineEdit *>(name))
                box->setText(text);
}

void DocumentListWindow::firstShow()
{
    ListWindow::firstShow();
    if (!m_searchAtOnce)
        return;
    // The dates stay in their fields and only the two flags are switched off. This has to precede
    // search(), and windows without a date range have m_dates null.
    if (m_allTime && m_dates)
        m_dates->set(m_dates->fromEdit()->date(), false, m_dates->toEdit()->date(), false);
    search();
}
