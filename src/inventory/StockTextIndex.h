#pragma once

#include "Result.h"
#include "StockSearch.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <string>
#include <vector>

// The searchable texts of one shop's stock rows: name, its pinyin and Wubi initials, part code
// and the model's initials, folded for matching the way the database's LIKE folds them, and the
// name and code as stored, for ordering, in memory. Before every search it reads what changed since
// it last looked from the stock search log (one small query when nothing changed), so it finds what
// a scan of the table would find at that moment, in a few milliseconds even for one-character
// terms.
class StockTextIndex
{
public:
    // `codePointOrder`: the database orders texts by their characters' code points (SQLite
    // always; PostgreSQL under the C collations).
    StockTextIndex(Engine engine, bool unicodeFold, bool codePointOrder, QString shopCode);

    // Brings the texts up to date with the database.
    Status refresh(const QSqlDatabase &db);

    // The rows a search may find. `exact` tells whether they are exactly the rows the search's
    // SQL condition finds; otherwise they are a superset (an exact-match search with letters,
    // which the database compares with their case).
    struct Candidates
    {
        std::vector<int> ids;
        bool exact = true;
    };
    // Nothing when the index cannot serve the search (the term holds a character it uses itself).
    std::optional<Candidates> candidates(const StockSearch &search) const;

    int rowCount() const { return static_cast<int>(m_slotOf.size()); }

    // Whether orderByText orders exactly as the database's ORDER BY does.
    bool ordersLikeDatabase() const { return m_codePointOrder; }
    // Puts the first `count` ids in the order of the field (name or code), then id, the way
    // "ORDER BY field, id" would; the rest follow in no particular order.
    void orderByText(PartSearchField field, std::vector<int> &ids, size_t count) const;

private:
    enum Field
    {
        Name,
        Initials,
        Wubi,
        Code,
        Model,
        FieldCount
    };
    // The name and code as stored (not folded), for ordering.
    enum Stored
    {
        StoredName,
        StoredCode,
        StoredCount
    };
    struct Column
    {
        std::u16string text;        // separator, value, separator, value, ..., separator
        std::vector<quint32> start; // per slot the separator before its value; one more at the end
    };

    std::u16string fold(const QString &value) const;
    bool caseless(const std::u16string &folded) const;
    void clear();
    int addSlot(int id, bool regular, const QString (&values)[FieldCount]);
    void removeId(int id);
    void compact();
    Status fullLoad(const QSqlDatabase &db);
    Status applyChanges(const QSqlDatabase &db, qint64 since);
    void mark(Field field, StockMatch match, const std::u16string &term,
              std::vector<unsigned char> &marks, unsigned char bit) const;

    Engine m_engine;
    bool m_unicodeFold;
    bool m_codePointOrder;
    QString m_shop;
    Column m_columns[FieldCount];
    Column m_stored[StoredCount];
    std::vector<unsigned char> m_slotFlags; // per slot: kRegular (bs "0"), kNullName, kNullCode
    std::vector<int> m_slotIds;             // 0: a dead slot
    QHash<int, int> m_slotOf;               // id → slot
    int m_dead = 0;
    bool m_loaded = false;
    qint64 m_seq = -1;
    qint64 m_epoch = -1;
};

// The text index of a connection's database and shop, up to date; nothing when the database
// cannot give one (its failure is not an error of the search: the caller scans instead).
StockTextIndex *stock_text_index(const QSqlDatabase &db, const QString &shopCode);
// Forgets every index (the next search loads afresh).
void stock_text_index_reset();
