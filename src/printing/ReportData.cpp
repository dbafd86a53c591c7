/*
 * Holds the data of a report and turns template texts into finished text. A Dataset is a table
 * whose rows lie in memory or come from a RowSource, and an Input collects datasets and variables
 * under names that ignore case. evaluate() lower-cases the tags of a text, builds Mustache data
 * from the Input and the current row of the TextContext, and renders the two together. valueText()
 * settles how a plain value looks, and applyFormat() puts a number format on text that reads as a
 * number.
 */
#include "ReportData.h"

#include "Sql.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlRecord>

#include <kainjow/mustache.hpp>

#include <cmath>

namespace report {

int Dataset::fieldIndex(const QString &field) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Dataset::rowCount() const
{
    // Once source is set, it alone counts: rows is ignored here, in row() and in sum().
    return source ? source->count() : static_cast<int>(rows.size());
}

QVariantList Dataset::row(int index) const
{
    if (index < 0 || index >= rowCount())
        return {};
    return source ? source->row(index) : rows.at(index);
}

QVariant Dataset::value(int row, const QString &field) const
{
    const int f = fieldIndex(field);
    // A bad row or an unknown field gives an invalid value, which valueText() turns into empty
    // text.
    if (row < 0 || row >= rowCount() || f < 0)
        return {};
    return this->row(row).value(f);
}

QString Dataset::title(int i) const
{
    // titles, formats and widths may be shorter than fields. A missing title falls back to the
    // field name, and a missing width to 1.
    const QString t = titles.value(i);
    return t.isEmpty() ? fields.value(i) : t;
}

QString Dataset::format(int i) const
{
    return formats.value(i);
}

double Dataset::width(int i) const
{
    const double w = widths.value(i, 0);
    return w > 0 ? w : 1;
}

QList<int> Dataset::printedColumns() const
{
    // Without a column list, all fields are printed in their own order. With one, its order
    // counts, and names that match no field are dropped.
    QList<int> out;
    if (columns.isEmpty()) {
        for (int i = 0; i < fields.size(); ++i)
            out.append(i);
        return out;
    }
    for (const QString &c : columns)
        if (const int i = fieldIndex(c); i >= 0)
            out.append(i);
    return out;
}

double RowSource::sum(int field) const
{
    // Reads each row once, so the cost grows with the row count. Values that are not numbers add
    // 0.
    double total = 0;
    for (int r = 0, n = count(); r < n; ++r)
        total += row(r).value(field).toDouble();
    return total;
}

double Dataset::sum(const QString &field) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        return 0;
    if (source)
        return source->sum(f);
    double total = 0;
    for (const QVariantList &values : rows)
        total += values.value(f).toDouble();
    return total;
}

Result<Dataset> Dataset::fromQuery(const QString &name, const QSqlDatabase &db,
                                   const QString &statement, const QVariantList &values)
{
    auto q = sql::exec(db, statement, values);
    if (!q)
        return Result<Dataset>::failure(q.error());
    Dataset d;
    d.name = name;
    // The names are read before the first next(), so a query without rows still yields a dataset
    // with all its fields.
    const QSqlRecord r = q->record();
    for (int i = 0; i < r.count(); ++i)
        d.fields.append(r.fieldName(i));
    while (q->next()) {
        QVariantList row;
        row.reserve(r.count());
        for (int i = 0; i < r.count(); ++i)
            row.append(q->value(i));
        d.rows.append(row);
    }
    return d;
}

void Input::setVariable(const QString &name, const QVariant &value)
{
    // Lower-casing makes zv_Title and zv_title one variable, where the later value wins.
    // evaluate() depends on it, since its tags are lower-cased too.
    m_variables.insert(name.toLower(), value);
}

QVariant Input::variable(const QString &name) const
{
    return m_variables.value(name.toLower());
}

bool Input::hasVariable(const QString &name) const
{
    return m_variables.contains(name.toLower());
}

QStringList Input::variableNames() const
{
    QStringList names = m_variables.keys();
    names.sort();
    return names;
}

void Input::addDataset(const Dataset &dataset)
{
    // Replacing the entry of the same name keeps names unique, so dataset() has one match at most.
    for (Dataset &d : m_datasets) {
        if (d.name.compare(dataset.name, Qt::CaseInsensitive) == 0) {
            d = dataset;
            return;
        }
    }
    m_datasets.append(dataset);
}

const Dataset *Input::dataset(const QString &name) const
{
    // The result points into m_datasets, so a later addDataset() can make it invalid.
    for (const Dataset &d : m_datasets)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return {};
        // 12.5 becomes "12.500000" and then "12.5". The point stops the loop, so 100 is cut to
        // "100." and then "100", not to "1".
        QString s = QString::number(d, 'f', 6);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        // A tiny negative such as -0.0000001 would otherwise print as "-0".
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

QString formatNumber(double value, const QString &format)
{
    if (format.isEmpty())
        return valueText(value);
    // Only the characters after the point and the presence of a comma matter. "#,##0.00" gives two
    // decimals and grouping, so 1234.5 becomes 1,234.50; "0" gives no decimals.
    const int point = format.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
    const double scale = std::pow(10.0, decimals);
    // Half away from zero, as money is rounded everywhere else.
    double rounded = std::round(value * scale) / scale;
    // Minus zero compares equal to 0, so -0.001 at two decimals is caught here.
    if (rounded == 0)
        rounded = 0; // no "-0.00"
    QLocale locale = QLocale::c();
    locale.setNumberOptions(format.contains(QLatin1Char(',')) ? QLocale::NumberOptions{}
                                                              : QLocale::OmitGroupSeparator);
    return locale.toString(rounded, 'f', decimals);
}

QString applyFormat(const QString &text, const QString &format)
{
    if (format.isEmpty())
        return text;
    bool ok = false;
    // Text such as "12 kg" is no number and stays as it is; empty text stays empty and does not
    // become 0.00.
    const double d = text.trimmed().toDouble(&ok);
    return ok ? formatNumber(d, format) : text;
}

namespace {

using kainjow::mustache::data;
using kainjow::mustache::lambda;
using kainjow::mustache::mustache;

// Mustache names are exact; report names are not. Tag names are lower-cased, and so is every
// name the data is built with. Comments and delimiter changes are left alone.
QString lowerTags(const QString &text)
{
    QString out;
    out.reserve(text.size());
    int pos = 0;
    while (true) {
        const int open = text.indexOf(QLatin1String("{{"), pos);
        if (open < 0)
            break;
        // A tag that is never closed ends the scan. The rest is then copied unchanged, and the
        // Mustache parser judges it.
        const int close = text.indexOf(QLatin1String("}}"), open + 2);
        if (close < 0)
            break;
        out += text.mid(pos, open + 2 - pos);
        const QString tag = text.mid(open + 2, close - open - 2);
        if (tag.startsWith(QLatin1Char('!')) || tag.startsWith(QLatin1Char('=')))
            out += tag;
        else
            out += tag.toLower();
        // pos rests on the closing braces, so the next round or the final copy adds them to the
        // output.
        pos = close;
    }
    out += text.mid(pos);
    return out;
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// "FR_DataSet.sl" → the dataset and the field; a bare field belongs to the context's dataset.
std::pair<const Dataset *, QString> resolveField(const QString &ref, const Input &input,
                                                 const TextContext &context)
{
    // The last dot separates, so a dataset name may contain dots itself. An unknown dataset gives
    // a null pointer, which the caller has to test.
    const QString r = ref.trimmed();
    const int dot = r.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {context.dataset, r};
    return {input.dataset(r.left(dot)), r.mid(dot + 1)};
}

} // namespace

Status checkText(const QString &text)
{
    // Parses the text just as evaluate() does but without data, so it finds syntax errors and not
    // misspelt names.
    mustache tmpl(utf8(lowerTags(text)));
    if (!tmpl.is_valid())
        return Status::failure(QString::fromStdString(tmpl.error_message()));
    return {};
}

QString evaluate(const QString &text, const Input &input, const TextContext &context)
{
    if (!text.contains(QLatin1String("{{")))
        return text;
    // The line and page numbers alone are the texts of every detail row and page footer: they
    // need no template.
    static const QRegularExpression numberOnly(
        QStringLiteral("^\\{\\{\\s*(line|page|pages)\\s*\\}\\}$"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = numberOnly.match(text); m.hasMatch()) {
        const QString tag = m.captured(1).toLower();
        return QString::number(tag == u"line"   ? context.line
                               : tag == u"page" ? context.page
                                                : context.pages);
    }
    mustache tmpl(utf8(lowerTags(text)));
    // The error takes the place of the text, in brackets, so it is seen on the page while the rest
    // of the report goes on.
    if (!tmpl.is_valid())
        return QStringLiteral("[%1]").arg(QString::fromStdString(tmpl.error_message()));
    // Mustache escapes for HTML by default, which would spoil characters such as & in printed
    // names.
    tmpl.set_custom_escape([](const std::string &s) { return s; });

    // Only what the text names is handed over (a page heading is evaluated on every page of a
    // long list): a name the text does not contain cannot be looked up by it.
    data root;
    // The test may let in too much but never too little: a text with zv_ssje_dx also gets zv_ssje.
    for (const QString &name : input.variableNames())
        if (text.contains(name, Qt::CaseInsensitive))
            root.set(utf8(name), utf8(valueText(input.variable(name))));
    for (const Dataset &d : input.datasets()) {
        if (!text.contains(d.name, Qt::CaseInsensitive))
            continue;
        // The context may point to a copy, so an equal name counts as the current dataset too.
        // Other datasets are read at their first row, which lets a heading show their fields.
        const bool current =
            context.dataset && (&d == context.dataset || d.name == context.dataset->name);
        const int row = current ? context.row : 0;
        data fields;
        if (row >= 0 && row < d.rowCount()) {
            const QVariantList values = d.row(row);
            for (int i = 0; i < d.fields.size(); ++i)
                fields.set(utf8(d.fields.at(i).toLower()), utf8(valueText(values.value(i))));
        }
        // Set even when the row does not exist, so the tags of an empty dataset print as nothing.
        root.set(utf8(d.name.toLower()), fields);
    }
    root.set("line", utf8(QString::number(context.line)));
    root.set("page", utf8(QString::number(context.page)));
    root.set("pages", utf8(QString::number(context.pages)));
    // sum is used as a section whose inner text names the field, such as FR_DataSet.sl. It adds up
    // the whole dataset, not just the rows up to the current one. The lambdas refer to input and
    // context, which is fine because they run inside render() below.
    root.set("sum", lambda{[&](const std::string &inner) {
                 const auto [dataset, field] =
                     resolveField(QString::fromStdString(inner), input, context);
                 return utf8(valueText(dataset ? dataset->sum(field) : 0.0));
             }});
    root.set("count", lambda{[&](const std::string &inner) {
                 const QString name = QString::fromStdString(inner).trimmed();
                 // An empty section counts the context's dataset; an unknown name gives 0.
                 const Dataset *d = name.isEmpty() ? context.dataset : input.dataset(name);
                 return utf8(QString::number(d ? d->rowCount() : 0));
             }});
    const std::string rendered = tmpl.render(root);
    // Checked a second time because rendering can fail even when the text was parsed without
    // error.
    if (!tmpl.is_valid())
        return QStringLiteral("[%1]").arg(QString::fromStdString(tmpl.error_message()));
    return QString::fromStdString(rendered);
}

} // namespace report
