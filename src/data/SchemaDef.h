#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The description of the database: tables, columns, defaults, computed columns, indexes and
// views, written once and turned into SQL for each engine by SchemaSql.
namespace schema {

enum class Type
{
    Id,       // integer identity primary key; never reuses a deleted row's number
    Text,     // text (length is the longest value the windows accept, 0 = unlimited)
    Integer,  // 64-bit integer
    Real,     // double precision: quantities, prices, money
    Bit,      // 0/1 flag
    DateTime, // point in time (local time)
    Blob,     // bytes
};

enum class DefaultKind
{
    None,
    Text,
    Number,
    NowLocal
};

struct Column
{
    QString name;
    Type type = Type::Text;
    int length = 0;
    DefaultKind defaultKind = DefaultKind::None;
    QVariant defaultValue;
    // Portable SQL expression over other, stored columns of the same row. A computed column is
    // maintained by the database and never written by the program.
    QString generated;
    // A computed amount of money: the database rounds it to cents, so that an amount that is
    // zero in cents reads back as 0 and never as a rounding leftover of the arithmetic.
    bool cents = false;

    bool isGenerated() const { return !generated.isEmpty(); }
};

struct Index
{
    QString name;
    QStringList columns;
    bool unique = false;
};

class Table
{
public:
    explicit Table(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    const QList<Column> &columns() const { return m_columns; }
    const QList<Index> &indexes() const { return m_indexes; }
    const Column *column(const QString &name) const;
    bool has(const QString &name) const { return column(name) != nullptr; }

    // Builders; each returns the table so that calls chain.
    Table &id(const QString &name = QStringLiteral("id"));
    Table &text(const QString &name, int length = 0);
    Table &text(const QString &name, int length, const QString &defaultText);
    Table &integer(const QString &name);
    Table &integer(const QString &name, qint64 defaultValue);
    // Quantities, prices and money; default 0 unless told otherwise.
    Table &real(const QString &name, double defaultValue = 0.0);
    Table &realNoDefault(const QString &name);
    Table &bit(const QString &name, int defaultValue = 0);
    Table &dateTime(const QString &name, bool defaultNow = false);
    Table &blob(const QString &name);
    Table &computed(const QString &name, const QString &expression);
    // A computed amount of money, rounded to cents by the database.
    Table &computedMoney(const QString &name, const QString &expression);
    // Several text columns at once (no length, no default).
    Table &texts(const QStringList &names);
    Table &reals(const QStringList &names);
    // The three audit columns every written row carries: shop, user code, user name.
    Table &audit();
    // Copies every column of another table (archive copies keep the same columns). With
    // `plain`, identities and computed columns become ordinary columns holding copied values
    // (snapshots); the copy's own identity must then be added first under another name.
    Table &sameColumnsAs(const Table &other, bool plain = false);

    Table &index(const QStringList &columns);
    Table &unique(const QStringList &columns);
    // Any column as described.
    Table &add(Column c);

private:
    QString m_name;
    QList<Column> m_columns;
    QList<Index> m_indexes;
};

struct View
{
    QString name;
    QString select; // portable SELECT statement
};

struct Database
{
    int version = 0;
    QList<Table> tables;
    QList<View> views;

    const Table *table(const QString &name) const;
};

// Text of the shop column default, also used by tables whose rows are written without it.
QString shopCode();

} // namespace schema
