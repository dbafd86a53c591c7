#include "PrintJobs.h"

#include "BusyCursor.h"
#include "DatabaseError.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "ReportPreview.h"
#include "ReportRenderer.h"
#include "Session.h"
#include "Sql.h"

#include <functional>

#include <QSqlRecord>

#include <QPrinter>

namespace report {
namespace {

// The rows of a paged list read again from its statement for a print, a block at a time in the
// list's order. Pages are drawn in order, so the blocks come from one cursor that continues
// where it stopped; a block asked for out of turn (a preview paged backwards) is read by its
// position. A few blocks are kept: a page's heading and footer may read the first row.
class PagedRows : public RowSource
{
public:
    PagedRows(const QSqlDatabase &db, const PagedQuery &query, const SqlOrder &order, int count,
              QStringList fields)
        : m_db(db), m_query(query), m_sortOrder(order), m_count(count), m_fields(std::move(fields)),
          m_cursor(m_db, m_query, m_sortOrder, kBlock)
    {
    }
    int count() const override { return m_count; }
    QVariantList row(int index) const override
    {
        const int block = index / kBlock;
        auto found = m_blocks.constFind(block);
        if (found == m_blocks.constEnd()) {
            if (m_blocks.size() >= kBlocksKept)
                m_blocks.remove(m_recent.takeFirst());
            found = m_blocks.insert(block, read(block));
            m_recent.append(block);
        }
        return found->value(index % kBlock);
    }

    // A pass of its own over the rows (a summary's total), so that the pages' cursor stays
    // where it is.
    double sum(int field) const override
    {
        if (field < 0 || field >= m_fields.size())
            return 0;
        PagedQuery::Cursor cursor(m_db, m_query, m_sortOrder, kBlock);
        QList<QVariantList> rows;
        double total = 0;
        qint64 seen = 0;
        int at = -2;
        while (!cursor.atEnd() && seen < m_count) {
            if (Status s = cursor.next(rows); !s) {
                qWarning("print rows not read: %s", qPrintable(s.error()));
                return total;
            }
            if (at == -2)
                at = PagedQuery::fieldPosition(cursor.fields(), m_fields.at(field));
            for (const QVariantList &values : std::as_const(rows)) {
                if (seen++ >= m_count) // rows beyond the count the print was laid out with
                    break;
                if (at >= 0)
                    total += values.at(at).toDouble();
            }
        }
        return total;
    }

private:
    QList<QVariantList> read(int block) const
    {
        QList<QVariantList> rows;
        QStringList names;
        if (m_cursor.position() == qint64(block) * kBlock && !m_cursor.atEnd()) {
            if (Status s = m_cursor.next(rows); !s) {
                qWarning("print rows not read: %s", qPrintable(s.error()));
                return {};
            }
            names = m_cursor.fields();
        } else {
            auto q =
                sql::exec(m_db, m_query.pageStatement(m_sortOrder, qint64(block) * kBlock, kBlock),
                          m_query.boundValues());
            if (!q) {
                qWarning("print rows not read: %s", qPrintable(q.error()));
                return rows;
            }
            const QSqlRecord record = q->record();
            for (int i = 0; i < record.count(); ++i)
                names << record.fieldName(i);
            while (q->next()) {
                QVariantList values;
                values.reserve(names.size());
                for (int i = 0; i < names.size(); ++i)
                    values << q->value(i);
                rows.append(std::move(values));
            }
        }
        // In the dataset's field layout.
        QList<int> positions;
        for (const QString &f : m_fields)
            positions << PagedQuery::fieldPosition(names, f);
        for (QVariantList &values : rows) {
            QVariantList laid;
            laid.reserve(positions.size());
            for (int at : std::as_const(positions))
                laid << (at >= 0 ? values.at(at) : QVariant());
            values = std::move(laid);
        }
        return rows;
    }

    static constexpr int kBlock = 2000;
    static constexpr int kBlocksKept = 3;
    QSqlDatabase m_db;
    PagedQuery m_query;
    SqlOrder m_sortOrder;
    int m_count;
    QStringList m_fields;
    mutable PagedQuery::Cursor m_cursor;
    mutable QHash<int, QList<QVariantList>> m_blocks;
    mutable QList<int> m_recent;
};

PrintOutcome failed(const QString &detail)
{
    qWarning("print failed: %s", qPrintable(detail));
    msg::error(printer_failure_message());
    return PrintOutcome::Failed;
}

} // namespace

PrintOutcome print_report(Session &session, const QString &templateName, const Input &input,
                          QWidget *parent)
{
    const PrintSettings settings = PrintSettings::from(session.globals());
    if (!settings.enabled)
        return PrintOutcome::Nothing;
    auto loaded = load_print_template(session, templateName);
    if (!loaded)
        return failed(loaded.error());
    if (settings.preview) {
        openModal(new ReportPreview(*loaded, input, parent));
        return PrintOutcome::Previewed;
    }
    std::unique_ptr<QPrinter> printer = makePrinter();
    if (!printer)
        return failed(QStringLiteral("no printer"));
    BusyCursor busy;
    if (const Status s = print_direct(*loaded, input, *printer); !s)
        return failed(s.error());
    return PrintOutcome::Printed;
}

namespace {

// A document by number: nothing without a number or when printing is off; the paper-back
// commands first when they are set up; then what `read` gives, with the template.
PrintOutcome printNumbered(Session &session, const QString &number, const QString &templateName,
                           QWidget *parent, const std::function<Result<Input>()> &read)
{
    if (number.trimmed().isEmpty())
        return PrintOutcome::Nothing;
    const PrintSettings settings = PrintSettings::from(session.globals());
    if (!settings.enabled)
        return PrintOutcome::Nothing;
    if (settings.paperBack) {
        if (const Status s = write_paper_back(settings.port, settings.paperBackLines); !s) {
            showDatabaseError(s.error());
            return PrintOutcome::Failed;
        }
    }
    auto input = read();
    if (!input)
        return failed(input.error());
    return print_report(session, templateName, *input, parent);
}

} // namespace

PrintOutcome print_document(Session &session, DocumentSide side, const QString &number,
                            bool finance, QWidget *parent, const QString &templateName)
{
    const QString name = !templateName.isEmpty()       ? templateName
                         : side == DocumentSide::Sales ? QStringLiteral("xsd")
                                                       : QStringLiteral("rkd");
    return printNumbered(session, number, name, parent,
                         [&] { return document_print_input(session, side, number, finance); });
}

PrintOutcome print_stocktake(Session &session, const QString &number, QWidget *parent)
{
    return printNumbered(session, number, QStringLiteral("pdd"), parent,
                         [&] { return stocktake_print_input(session, number); });
}

Dataset grid_dataset(const FooterGrid &grid)
{
    Dataset d;
    d.name = QStringLiteral("FR_DataSet_qd");
    d.fields = grid.fields();
    const QList<GridColumn> &designed = grid.columns();
    QHash<int, int> columnOfField; // field index → design position
    for (int c = 0; c < designed.size(); ++c) {
        int f = d.fieldIndex(designed.at(c).field);
        if (f < 0) { // a column the window computes
            d.fields.append(designed.at(c).field);
            f = int(d.fields.size()) - 1;
        }
        columnOfField.insert(f, c);
    }
    for (int f = 0; f < d.fields.size(); ++f) {
        const int c = columnOfField.value(f, -1);
        d.titles.append(c >= 0 ? designed.at(c).title : QString());
        d.formats.append(c >= 0 ? designed.at(c).format : QString());
        d.widths.append(c >= 0 ? qMax(1, grid.columnWidth(c)) : 1);
    }
    // A grid without designed columns shows (and prints) every field.
    for (int c : grid.visualOrder())
        if (c < designed.size() && !grid.isColumnHidden(c))
            d.columns.append(designed.at(c).field);
    // A paged list whose columns all come from its statement is read again as the pages are
    // drawn; other lists are copied.
    bool computed = false;
    for (const GridColumn &c : designed)
        computed = computed || !grid.fields().contains(c.field, Qt::CaseInsensitive);
    if (grid.isPaged() && !computed) {
        d.source = std::make_shared<PagedRows>(grid.database(), *grid.pagedQuery(),
                                               grid.pagedOrder(), grid.rowCount(), d.fields);
        return d;
    }
    for (int r = 0; r < grid.rowCount(); ++r) {
        QVariantList row;
        row.reserve(d.fields.size());
        for (int f = 0; f < d.fields.size(); ++f) {
            const int c = columnOfField.value(f, -1);
            row.append(c >= 0 ? grid.columnValue(r, c) : grid.value(r, d.fields.at(f)));
        }
        d.rows.append(row);
    }
    return d;
}

PrintOutcome print_list(Session &session, const QString &templateName, const FooterGrid &grid,
                        const QString &listTitle, QWidget *parent, const QString &datasetName)
{
    if (!grid.isOpen() || !grid.hasRows())
        return PrintOutcome::Nothing;
    if (!PrintSettings::from(session.globals()).enabled)
        return PrintOutcome::Nothing;
    return print_report(session, templateName,
                        list_print_input(session, grid_dataset(grid), listTitle, datasetName),
                        parent);
}

} // namespace report
