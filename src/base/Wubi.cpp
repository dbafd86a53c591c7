#include "Wubi.h"

#include "Sql.h"

#include <QHash>

namespace {

// Bound values per statement, well below what either engine allows.
constexpr qsizetype kBatch = 500;

} // namespace

Result<QString> wubi_initials(const QSqlDatabase &db, const QString &text)
{
    // One statement for all distinct characters of the text rather than one per character. The
    // table is not cached, so that each account set's own table is read as it stands. Its
    // characters are all in the basic plane, so the text is looked up one UTF-16 unit at a time:
    // half of a surrogate pair matches no row.
    QStringList characters;
    characters.reserve(text.size());
    for (const QChar c : text)
        characters << QString(c);
    QStringList distinct = characters;
    distinct.removeDuplicates();

    QHash<QString, QString> firstLetter;
    for (qsizetype start = 0; start < distinct.size(); start += kBatch) {
        const QStringList batch = distinct.mid(start, kBatch);
        QVariantList values;
        values.reserve(batch.size());
        for (const QString &c : batch)
            values << c;
        auto q = sql::exec(db,
                           QStringLiteral("SELECT CH_HZ, CH_WBJM FROM ChinaWbM WHERE CH_HZ IN (") +
                               QStringList(batch.size(), QStringLiteral("?")).join(u',') +
                               QStringLiteral(") ORDER BY id"),
                           values);
        if (!q)
            return Result<QString>::failure(q.error());
        while (q->next()) {
            const QString character = q->value(0).toString();
            if (!firstLetter.contains(character))
                firstLetter.insert(character, q->value(1).toString().left(1));
        }
    }
    QString out;
    for (const QString &c : std::as_const(characters))
        out += firstLetter.value(c);
    return out;
}
