#pragma once

#include "Result.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

// What a report is filled from: named datasets (rows with named fields) and variables.
namespace report {

// Rows a dataset reads when they are asked for, so that a long list is not copied into the
// print: a page is laid out from the row count, and each row is read when its page is drawn.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual int count() const = 0;
    // The values of a row in the dataset's field layout (empty when it cannot be read).
    virtual QVariantList row(int index) const = 0;
    // The sum of field `field` (a position in that layout) over every row; text that is not a
    // number counts as 0. By default each row in turn.
    virtual double sum(int field) const;
};

// The rows a template repeats over, e.g. "FR_DataSet" (document lines) or "FR_DataSet_qd"
// (the rows of a list window). Fields are looked up without regard to case.
struct Dataset
{
    QString name;
    QStringList fields;   // the layout of every row
    QStringList titles;   // per field; empty: the field name
    QStringList formats;  // per field: "", "0.00", ",0.00" ...
    QList<double> widths; // per field, relative widths (e.g. the grid's column widths)
    QStringList columns;  // fields printed by autoColumns bands, in order; empty: every field
    QList<QVariantList> rows;
    // When set, the rows are read from here instead of `rows`.
    std::shared_ptr<const RowSource> source;

    int rowCount() const;
    QVariantList row(int index) const;
    int fieldIndex(const QString &field) const; // -1 when absent
    QVariant value(int row, const QString &field) const;
    QString title(int fieldIndex) const;
    QString format(int fieldIndex) const;
    double width(int fieldIndex) const; // 1 when not given
    // The field indexes autoColumns bands print.
    QList<int> printedColumns() const;
    // The sum of a field over every row (text that is not a number counts as 0).
    double sum(const QString &field) const;

    // Runs a statement and holds its rows; fields are the statement's column names.
    static Result<Dataset> fromQuery(const QString &name, const QSqlDatabase &db,
                                     const QString &statement, const QVariantList &values = {});
};

// The datasets and variables of one print. Variable and dataset names ignore case.
class Input
{
public:
    void setVariable(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const; // invalid when not set
    bool hasVariable(const QString &name) const;
    // Names as set (lower case).
    QStringList variableNames() const;

    void addDataset(const Dataset &dataset); // replaces one of the same name
    const Dataset *dataset(const QString &name) const;
    const QList<Dataset> &datasets() const { return m_datasets; }

private:
    QHash<QString, QVariant> m_variables; // by lower-case name
    QList<Dataset> m_datasets;
};

// A value as a report shows it: numbers without needless decimals ("12", "12.5"), dates as
// yyyy-MM-dd, everything else as text.
QString valueText(const QVariant &value);

// A number in a display format: "0" no decimals, "0.00" two, ",0.00" with thousands separators
// (any number of zeros after the point). An empty format keeps valueText's form.
QString formatNumber(double value, const QString &format);

// Applies an item's format to a rendered text: when the whole text is a number it is formatted,
// otherwise it is returned as it is.
QString applyFormat(const QString &text, const QString &format);

// Where a text is evaluated: the dataset the band repeats over and its row, the line number
// within the detail band, and the page numbers.
struct TextContext
{
    const Dataset *dataset = nullptr;
    int row = -1;
    int line = 0;
    int page = 1;
    int pages = 1;
};

// Evaluates an item's text (Mustache over the variables, the current row of every dataset and
// the functions Line, Page, Pages, SUM and COUNT; see ReportTemplate.h). A text Mustache
// cannot parse is returned with the parser's message in brackets, so that a broken text shows
// on the page instead of stopping the print.
QString evaluate(const QString &text, const Input &input, const TextContext &context);

// Whether a text parses as a Mustache template (the parser's message otherwise).
Status checkText(const QString &text);

} // namespace report
