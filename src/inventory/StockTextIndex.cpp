/*
 * Keeps the searchable texts of one shop's stock rows in memory and finds the ids that match a
 * search. Each row has one slot, and the same slot number finds its texts in every column, its
 * flags and its id. stock_text_index looks up or makes the index and refreshes it from the change
 * counter, which loads everything, applies the logged changes or does nothing. Then candidates
 * marks matching slots, and orderByText sorts ids by the unfolded texts. A removed row leaves a
 * dead slot behind until compact drops it.
 */
#include "StockTextIndex.h"

#include "Sql.h"

#include <QSqlQuery>
#include <QStringView>

#include <algorithm>
#include <memory>

namespace {

constexpr char16_t kSeparator = 0x0001;
constexpr char16_t kStandIn = 0x0002; // a separator inside a value is stored as this

// Slot flags.
constexpr unsigned char kRegular = 1;  // bs "0": not opening stock
constexpr unsigned char kNullName = 2; // pjmc is NULL
constexpr unsigned char kNullCode = 4; // pjbm is NULL

// Columns read for every stock row, in the order of the index's fields.
const QString kTextColumns = QStringLiteral("pjmc, pjmc_jm, pjmc_wbjm, pjbm, cx_jm");

// A text as stored, with the separator replaced.
std::u16string storedText(const QString &value)
{
    std::u16string out(reinterpret_cast<const char16_t *>(value.utf16()),
                       static_cast<size_t>(value.size()));
    std::replace(out.begin(), out.end(), kSeparator, kStandIn);
    return out;
}

// Orders UTF-16 units by the code points they encode: surrogates (D800–DFFF) come after
// E000–FFFF.
inline unsigned codePointRank(char16_t u)
{
    // U+FF21 gets 0xF721 and the high surrogate 0xD83D gets 0xF83D, so a character beyond U+FFFF
    // sorts after it, though 0xD83D is the smaller unit.
    if (u >= 0xE000)
        return u - 0x800u;
    if (u >= 0xD800)
        return u + 0x2000u;
    return u;
}

// Terms are short: a plain loop beats a call of memcmp for every candidate position.
inline bool sameUnits(const char16_t *a, const char16_t *b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

StockTextIndex::StockTextIndex(Engine engine, bool unicodeFold, bool codePointOrder,
                               QString shopCode)
    : m_engine(engine), m_unicodeFold(unicodeFold), m_codePointOrder(codePointOrder),
      m_shop(std::move(shopCode))
{
    clear();
}

// Values and search terms both go through here, so later comparisons can be unit by unit. It must
// fold just as the database does: folding less would lose rows the database finds.
std::u16string StockTextIndex::fold(const QString &value) const
{
    std::u16string out;
    out.reserve(static_cast<size_t>(value.size()));
    const char16_t *p = reinterpret_cast<const char16_t *>(value.utf16());
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = p[i];
        if (c == kSeparator) {
            out.push_back(kStandIn);
            continue;
        }
        if (c < 0x80) {
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - 32);
            out.push_back(c);
            continue;
        }
        if (!m_unicodeFold) {
            out.push_back(c);
            continue;
        }
        // The database upper-cases one character at a time (its simple mapping).
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t code = QChar::toUpper(QChar::surrogateToUcs4(c, p[i + 1]));
            if (QChar::requiresSurrogates(code)) {
                out.push_back(QChar::highSurrogate(code));
                out.push_back(QChar::lowSurrogate(code));
            } else {
                out.push_back(static_cast<char16_t>(code));
            }
            ++i;
            continue;
        }
        // One character in, one out: "ß" stays as it is and does not become "SS".
        out.push_back(static_cast<char16_t>(QChar::toUpper(char32_t(c))));
    }
    return out;
}

// Whether the folded text holds no letter that has another case: then equality of the folded
// forms is equality of the texts.
bool StockTextIndex::caseless(const std::u16string &folded) const
{
    // Digits and Chinese characters pass; "A" does not, since it may stand for a stored "a". Under
    // Unicode folding surrogates are not looked up and count as having a case, which costs a check
    // by the database but loses no row.
    for (char16_t c : folded) {
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                return false;
        } else if (m_unicodeFold && !QChar::isSurrogate(c) &&
                   (QChar::toLower(char32_t(c)) != c || QChar::toUpper(char32_t(c)) != c)) {
            return false;
        } else if (m_unicodeFold && QChar::isSurrogate(c)) {
            return false;
        }
    }
    return true;
}

void StockTextIndex::clear()
{
    for (Column &c : m_columns) {
        c.text.assign(1, kSeparator);
        c.start.assign(1, 0);
    }
    for (Column &c : m_stored) {
        c.text.assign(1, kSeparator);
        c.start.assign(1, 0);
    }
    m_slotFlags.clear();
    m_slotIds.clear();
    m_slotOf.clear();
    m_dead = 0;
}

// Each column is one text with a separator in front and after every value, and start holds the
// separators' positions. "AB" and "C" give |AB|C| with starts 0, 3, 5: slot 1 begins at 3 + 1 = 4
// and has 5 - 4 = 1 unit. Every column must get a value here, even an empty one, or slot numbers
// would drift apart. The id must not have a live slot already, or the old one would still be
// found.
int StockTextIndex::addSlot(int id, bool regular, const QString (&values)[FieldCount])
{
    auto append = [](Column &c, const std::u16string &value) {
        c.text += value;
        c.text.push_back(kSeparator);
        c.start.push_back(static_cast<quint32>(c.text.size() - 1));
    };
    for (int f = 0; f < FieldCount; ++f)
        append(m_columns[f], fold(values[f]));
    append(m_stored[StoredName], storedText(values[Name]));
    append(m_stored[StoredCode], storedText(values[Code]));
    m_slotFlags.push_back(static_cast<unsigned char>((regular ? kRegular : 0) |
                                                     (values[Name].isNull() ? kNullName : 0) |
                                                     (values[Code].isNull() ? kNullCode : 0)));
    const int slot = static_cast<int>(m_slotIds.size());
    m_slotIds.push_back(id);
    m_slotOf.insert(id, slot);
    return slot;
}

// The texts stay in place and the slot is only given id 0, which candidates skips; so 0 cannot
// serve as a row's id.
void StockTextIndex::removeId(int id)
{
    const auto it = m_slotOf.constFind(id);
    if (it == m_slotOf.constEnd())
        return;
    m_slotIds[static_cast<size_t>(*it)] = 0;
    m_slotOf.erase(it);
    ++m_dead;
}

// Drops dead slots once they make up a good part of the texts.
void StockTextIndex::compact()
{
    // Both bounds must be reached: with 10000 live rows compaction starts at 5000 dead slots, with
    // 3000 live rows at 4096.
    if (m_dead < 4096 || m_dead < static_cast<int>(m_slotOf.size()) / 2)
        return;
    constexpr int kAll = int(FieldCount) + int(StoredCount);
    Column fresh[kAll];
    for (Column &c : fresh) {
        c.text.assign(1, kSeparator);
        c.start.assign(1, 0);
    }
    auto column = [this](int i) -> Column & {
        return i < FieldCount ? m_columns[i] : m_stored[i - FieldCount];
    };
    std::vector<int> ids;
    std::vector<unsigned char> flags;
    QHash<int, int> slotOf;
    // Live slots move down in their old order: from ids 7, 0, 9 the rows 7 and 9 get slots 0 and
    // 1. The texts are copied already folded, and the old columns are replaced only after the
    // loop, which reads from them throughout.
    for (size_t slot = 0; slot < m_slotIds.size(); ++slot) {
        const int id = m_slotIds[slot];
        if (id == 0)
            continue;
        for (int f = 0; f < kAll; ++f) {
            const Column &old = column(f);
            const size_t from = old.start[slot] + 1;
            fresh[f].text.append(old.text, from, old.start[slot + 1] - from);
            fresh[f].text.push_back(kSeparator);
            fresh[f].start.push_back(static_cast<quint32>(fresh[f].text.size() - 1));
        }
        slotOf.insert(id, static_cast<int>(ids.size()));
        ids.push_back(id);
        flags.push_back(m_slotFlags[slot]);
    }
    for (int f = 0; f < kAll; ++f)
        column(f) = std::move(fresh[f]);
    m_slotFlags = std::move(flags);
    m_slotIds = std::move(ids);
    m_slotOf = std::move(slotOf);
    m_dead = 0;
}

Status StockTextIndex::fullLoad(const QSqlDatabase &db)
{
    clear();
    auto q = sql::exec(db,
                       QStringLiteral("SELECT id, bs, ") + kTextColumns +
                           QStringLiteral(" FROM Stock WHERE oper_zv = ? ORDER BY id"),
                       {m_shop});
    if (!q)
        return Status::failure(q.error());
    QString values[FieldCount];
    while (q->next()) {
        for (int f = 0; f < FieldCount; ++f)
            values[f] = q->value(f + 2).toString();
        // A NULL bs reads as an empty text and is not regular, just as "s.bs = '0'" fails on NULL
        // in the SQL condition.
        addSlot(q->value(0).toInt(), q->value(1).toString() == u"0", values);
    }
    return {};
}

// The log is read for all shops. The LEFT JOIN keeps entries whose stock row is gone, so that
// their ids are removed too.
Status StockTextIndex::applyChanges(const QSqlDatabase &db, qint64 since)
{
    auto q = sql::exec(
        db,
        QStringLiteral("SELECT l.kc_id, s.id, s.oper_zv, s.bs, ") +
            QStringLiteral("s.pjmc, s.pjmc_jm, s.pjmc_wbjm, s.pjbm, s.cx_jm FROM StockSearchLog l "
                           "LEFT JOIN Stock s ON s.id = l.kc_id WHERE l.ssq > ?"),
        {since});
    if (!q)
        return Status::failure(q.error());
    QString values[FieldCount];
    while (q->next()) {
        const int id = q->value(0).toInt();
        // Removing first covers every case: a changed row gets a fresh slot, a deleted row or one
        // now in another shop gets none, and an id logged twice ends with one live slot.
        removeId(id);
        if (q->value(1).isNull() || q->value(2).toString() != m_shop)
            continue;
        for (int f = 0; f < FieldCount; ++f)
            values[f] = q->value(f + 4).toString();
        addSlot(id, q->value(3).toString() == u"0", values);
    }
    compact();
    return {};
}

Status StockTextIndex::refresh(const QSqlDatabase &db)
{
    auto state = sql::exec(db, QStringLiteral("SELECT n, epoch FROM StockSearchSeq"));
    if (!state)
        return Status::failure(state.error());
    if (!state->next())
        return Status::failure(QStringLiteral("库存检索计数缺失"));
    const qint64 seq = state->value(0).toLongLong();
    const qint64 epoch = state->value(1).toLongLong();
    state->finish();
    // Nothing changed, so the search costs this one small query. Otherwise, with m_seq 100 and the
    // same epoch, a counter of 120 reads the log entries above 100; a counter below 100 or another
    // epoch means the log does not continue what is loaded, and all rows are read again.
    if (m_loaded && epoch == m_epoch && seq == m_seq)
        return {};
    // Every change logged with a value up to `seq` is visible now (writers hold the counter
    // until they commit); later ones are read again next time, which does no harm.
    Status s =
        (m_loaded && epoch == m_epoch && seq > m_seq) ? applyChanges(db, m_seq) : fullLoad(db);
    // A failed load or update may have stopped halfway, so the next refresh must load everything.
    if (!s) {
        m_loaded = false;
        return s;
    }
    m_loaded = true;
    m_seq = seq;
    m_epoch = epoch;
    return {};
}

// The term must not be empty, since the contains search reads term[0] and m - 1. Dead slots are
// marked too; candidates drops them by their id 0.
void StockTextIndex::mark(Field field, StockMatch match, const std::u16string &term,
                          std::vector<unsigned char> &marks, unsigned char bit) const
{
    const Column &c = m_columns[field];
    const char16_t *text = c.text.data();
    const size_t m = term.size();
    const size_t slots = m_slotIds.size();
    if (match != StockMatch::Contains) {
        for (size_t slot = 0; slot < slots; ++slot) {
            const size_t from = c.start[slot] + 1;
            const size_t len = c.start[slot + 1] - from;
            bool hit = false;
            switch (match) {
            case StockMatch::Exact:
                hit = len == m && sameUnits(text + from, term.data(), m);
                break;
            case StockMatch::StartsWith:
                hit = len >= m && sameUnits(text + from, term.data(), m);
                break;
            case StockMatch::EndsWith:
                // For "BRAKE" and "KE" the comparison starts at 5 - 2 = 3. The length test must
                // run first, as len - m would wrap around below zero.
                hit = len >= m && sameUnits(text + from + len - m, term.data(), m);
                break;
            case StockMatch::Contains:
                break;
            }
            if (hit)
                marks[slot] |= bit;
        }
        return;
    }
    // Contains: find the term's first unit with the vectorised character search, compare the
    // rest, and go on from the next slot once a slot has matched.
    const QStringView all(text, static_cast<qsizetype>(c.text.size()));
    const QChar first(term[0]);
    const std::u16string_view rest(term.data() + 1, m - 1);
    qsizetype pos = 1;
    size_t slot = 0;
    const qsizetype end = all.size();
    while (pos < end) {
        const qsizetype p = all.indexOf(first, pos);
        if (p < 0)
            break;
        if (static_cast<size_t>(p) + m > static_cast<size_t>(end))
            break;
        if (!sameUnits(text + p + 1, rest.data(), m - 1)) {
            pos = p + 1;
            continue;
        }
        // The slot holding position p (the term holds no separator, so it lies inside one value).
        while (c.start[slot + 1] < static_cast<quint32>(p))
            ++slot;
        marks[slot] |= bit;
        // One hit is enough for a slot, so the search goes on after its closing separator. In
        // |AB|CAB| the term "AB" is found at 1, the search resumes at 4 and finds 5 in slot 1. The
        // slot only moves forward, so finding it never starts over.
        pos = static_cast<qsizetype>(c.start[slot + 1]) + 1;
        ++slot;
    }
}

std::optional<StockTextIndex::Candidates>
StockTextIndex::candidates(const StockSearch &search) const
{
    const std::u16string term = fold(search.term);
    const std::u16string model = fold(search.modelTerm);
    for (const std::u16string *t : {&term, &model})
        if (t->find(kStandIn) != std::u16string::npos)
            return std::nullopt;

    Candidates out;
    const size_t slots = m_slotIds.size();
    // Bit 1 is the term, bit 2 the model. The three name columns set the same bit, which makes
    // them alternatives; needing both bits joins term and model with AND. With no term at all
    // `need` is 0 and every live slot passes.
    std::vector<unsigned char> marks(slots, 0);
    unsigned char need = 0;
    if (!term.empty()) {
        need |= 1;
        if (search.field == PartSearchField::pjmc) {
            mark(Name, search.match, term, marks, 1);
            mark(Initials, search.match, term, marks, 1);
            mark(Wubi,
                 search.match == StockMatch::Exact ? StockMatch::Exact : StockMatch::StartsWith,
                 term, marks, 1);
        } else {
            mark(Code, search.match, term, marks, 1);
        }
    }
    if (!model.empty()) {
        need |= 2;
        mark(Model, search.match, model, marks, 2);
    }
    // SQL compares exact terms with "=", which minds case, while the folded texts do not: "AB12"
    // also marks a stored "ab12", so the caller must check. "1234" has no case and the ids stand
    // as found.
    if (search.match == StockMatch::Exact)
        out.exact = caseless(term) && caseless(model);
    out.ids.reserve(need == 0 ? m_slotOf.size() : 1024);
    const unsigned char flagsNeeded = search.openingStockToo ? 0 : kRegular;
    for (size_t slot = 0; slot < slots; ++slot) {
        const int id = m_slotIds[slot];
        if (id != 0 && (marks[slot] & need) == need &&
            (m_slotFlags[slot] & flagsNeeded) == flagsNeeded)
            out.ids.push_back(id);
    }
    return out;
}

// Only the first `count` ids end up in order; the rest follow unsorted. Each id must be live in
// the index, because an unknown one would be read as slot 0.
void StockTextIndex::orderByText(PartSearchField field, std::vector<int> &ids, size_t count) const
{
    const bool byName = field == PartSearchField::pjmc;
    const Column &c = m_stored[byName ? StoredName : StoredCode];
    const unsigned char nullFlag = byName ? kNullName : kNullCode;
    // NULL sorts before every text on SQLite and after every text on PostgreSQL.
    const bool nullsFirst = m_engine == Engine::Sqlite;
    auto less = [&](int a, int b) {
        const size_t sa = static_cast<size_t>(m_slotOf.value(a));
        const size_t sb = static_cast<size_t>(m_slotOf.value(b));
        const bool na = m_slotFlags[sa] & nullFlag;
        const bool nb = m_slotFlags[sb] & nullFlag;
        // Exactly one is NULL. If it is a, a goes first when NULLs do; if it is b, a goes first
        // when they do not.
        if (na != nb)
            return na == nullsFirst;
        if (!na) {
            const char16_t *pa = c.text.data() + c.start[sa] + 1;
            const char16_t *pb = c.text.data() + c.start[sb] + 1;
            const size_t la = c.start[sa + 1] - c.start[sa] - 1;
            const size_t lb = c.start[sb + 1] - c.start[sb] - 1;
            const size_t n = std::min(la, lb);
            for (size_t i = 0; i < n; ++i)
                if (pa[i] != pb[i])
                    return codePointRank(pa[i]) < codePointRank(pb[i]);
            if (la != lb)
                return la < lb;
        }
        return a < b;
    };
    count = std::min(count, ids.size());
    // Brings the `count` smallest ids to the front unsorted, so that for 200 of 50000 rows only
    // 200 are fully sorted.
    if (count < ids.size())
        std::nth_element(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count), ids.end(),
                         less);
    std::sort(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count), less);
}

namespace {

// One index per connection, database and shop, on the thread that owns the connection.
QHash<QString, std::shared_ptr<StockTextIndex>> &indexes()
{
    // A Qt connection may be used only by the thread that owns it, so each thread has its own map
    // and no lock is needed.
    thread_local QHash<QString, std::shared_ptr<StockTextIndex>> all;
    return all;
}

QString keyOf(const QSqlDatabase &db, const QString &shopCode)
{
    // The control character keeps the joined parts apart: without it database "ab" with shop "c"
    // and "a" with "bc" would share a key. A connection name opened again on another database gets
    // an index of its own.
    return db.connectionName() + u'\x1f' + db.driverName() + u'\x1f' + db.hostName() + u'\x1f' +
           QString::number(db.port()) + u'\x1f' + db.databaseName() + u'\x1f' + shopCode;
}

// How the database treats texts: whether it upper-cases letters beyond ASCII (PostgreSQL under
// any character type but C), and whether it orders by code points (SQLite; PostgreSQL under
// the C collations).
struct TextRules
{
    bool unicodeFold = false;
    bool codePointOrder = true;
};

Result<TextRules> textRules(const QSqlDatabase &db)
{
    if (engineOf(db) == Engine::Sqlite)
        return TextRules{};
    auto q = sql::exec(db, QStringLiteral("SELECT datctype, datcollate FROM pg_database "
                                          "WHERE datname = current_database()"));
    if (!q)
        return Result<TextRules>::failure(q.error());
    if (!q->next())
        return Result<TextRules>::failure(QStringLiteral("数据库信息缺失"));
    auto isC = [](const QString &locale) {
        const QString l = locale.toLower();
        return l == u"c" || l == u"posix" || l == u"c.utf8" || l == u"c.utf-8";
    };
    const QString ctype = q->value(0).toString();
    TextRules rules;
    // C.UTF-8 sorts by code points yet upper-cases beyond ASCII, so it counts as C in isC but not
    // here.
    rules.unicodeFold = !(ctype == u"C" || ctype == u"POSIX");
    rules.codePointOrder = isC(q->value(1).toString());
    return rules;
}

} // namespace

// The map keeps ownership: the pointer holds until stock_text_index_reset or a failed refresh on
// this thread. Null means the caller must do without the index. Each call refreshes, so the
// pointer is to be fetched anew for each search.
StockTextIndex *stock_text_index(const QSqlDatabase &db, const QString &shopCode)
{
    const QString key = keyOf(db, shopCode);
    auto &all = indexes();
    std::shared_ptr<StockTextIndex> index = all.value(key);
    if (!index) {
        auto rules = textRules(db);
        if (!rules)
            return nullptr;
        index = std::make_shared<StockTextIndex>(engineOf(db), rules->unicodeFold,
                                                 rules->codePointOrder, shopCode);
        all.insert(key, index);
    }
    if (!index->refresh(db)) {
        all.remove(key);
        return nullptr;
    }
    return index.get();
}

// Drops the indexes of all connections and shops, but of this thread alone; each is loaded in full
// when next asked for.
void stock_text_index_reset()
{
    indexes().clear();
}
