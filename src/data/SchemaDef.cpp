/*
 * Builds table descriptions in memory through chained calls; no SQL runs here. The typed builders
 * fill in a Column and hand it to add(), which appends it, so call order becomes column order.
 * Index builders record names and columns without checking that the columns exist. Lookups by name
 * ignore case.
 */
#include "SchemaDef.h"

namespace schema {

QString shopCode()
{
    return QStringLiteral("@ZORVANE@");
}

// The pointer refers into m_columns, so adding another column may invalidate it.
const Column *Table::column(const QString &name) const
{
    for (const Column &c : m_columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

Table &Table::add(Column c)
{
    // The check ignores case, so ID clashes with id; it is compiled out under QT_NO_DEBUG.
    Q_ASSERT_X(!has(c.name), "schema", qPrintable(m_name + u'.' + c.name));
    m_columns.append(std::move(c));
    return *this;
}

Table &Table::id(const QString &name)
{
    return add({name, Type::Id});
}

Table &Table::text(const QString &name, int length)
{
    return add({name, Type::Text, length});
}

Table &Table::text(const QString &name, int length, const QString &defaultText)
{
    return add({name, Type::Text, length, DefaultKind::Text, defaultText});
}

Table &Table::integer(const QString &name)
{
    return add({name, Type::Integer});
}

Table &Table::integer(const QString &name, qint64 defaultValue)
{
    return add({name, Type::Integer, 0, DefaultKind::Number, defaultValue});
}

Table &Table::real(const QString &name, double defaultValue)
{
    return add({name, Type::Real, 0, DefaultKind::Number, defaultValue});
}

// Without a default an omitted value stays NULL, which keeps "not recorded" apart from 0.
Table &Table::realNoDefault(const QString &name)
{
    return add({name, Type::Real});
}

Table &Table::bit(const QString &name, int defaultValue)
{
    return add({name, Type::Bit, 0, DefaultKind::Number, defaultValue});
}

Table &Table::dateTime(const QString &name, bool defaultNow)
{
    return add({name, Type::DateTime, 0, defaultNow ? DefaultKind::NowLocal : DefaultKind::None});
}

Table &Table::blob(const QString &name)
{
    return add({name, Type::Blob});
}

Table &Table::computed(const QString &name, const QString &expression)
{
    Column c{name, Type::Real};
    c.generated = expression;
    return add(std::move(c));
}

Table &Table::computedMoney(const QString &name, const QString &expression)
{
    Column c{name, Type::Real};
    c.generated = expression;
    // Upgrade step 4 also reads this flag to pick the tables it rebuilds.
    c.cents = true;
    return add(std::move(c));
}

Table &Table::texts(const QStringList &names)
{
    for (const QString &n : names)
        text(n);
    return *this;
}

Table &Table::reals(const QStringList &names)
{
    for (const QString &n : names)
        real(n);
    return *this;
}

Table &Table::audit()
{
    text(QStringLiteral("oper_zv"), 20);
    text(QStringLiteral("oper_no"), 20);
    text(QStringLiteral("oper_name"), 50);
    return *this;
}

Table &Table::sameColumnsAs(const Table &other, bool plain)
{
    for (Column c : other.columns()) {
        if (plain) {
            // An identity becomes a plain integer, so the copy can hold the source row's number
            // beside its own identity.
            if (c.type == Type::Id)
                c.type = Type::Integer;
            c.generated.clear();
            c.cents = false;
            c.defaultKind = DefaultKind::None;
            c.defaultValue = QVariant();
        }
        add(std::move(c));
    }
    return *this;
}

Table &Table::index(const QStringList &columns)
{
    // The name is derived in lower case: Sales with oper_zv and khmc gives ix_sales_oper_zv_khmc,
    // the name upgrade step 8 drops. With another pattern, existing databases would keep indexes
    // under the old names.
    m_indexes.append(
        {QStringLiteral("ix_") + m_name.toLower() + u'_' + columns.join(u'_').toLower(), columns,
         false});
    return *this;
}

Table &Table::unique(const QStringList &columns)
{
    m_indexes.append(
        {QStringLiteral("ux_") + m_name.toLower() + u'_' + columns.join(u'_').toLower(), columns,
         true});
    return *this;
}

const Table *Database::table(const QString &name) const
{
    for (const Table &t : tables)
        if (t.name().compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

} // namespace schema
