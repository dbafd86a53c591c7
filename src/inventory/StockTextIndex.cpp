#include "StockTextIndex.h"

#include "Sql.h"

#include <QSqlQuery>
#include <QStringView>

#include <algorithm>
#include <memory>

namespace {

constexpr char16_t kSeparator = 0x0001;
constexpr char16_t kStandIn = 0x0002; // a separator inside a value is stored as this

// Columns read for every stock row, in the order of the index's fields.
const QString kTextColumns = QStringLiteral("pjmc, pjmc_jm, pjmc_wbjm, pjbm, cx_jm");

// Terms are short: a plain loop beats a call of memcmp for every candidate position.
inline bool sameUnits(const char16_t *a, const char16_t *b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

StockTextIndex::StockTextIndex(Engine engine, bool unicodeFold, QString shopCode)
    : m_engine(engine), m_unicodeFold(unicodeFold), m_shop(std::move(shopCode))
{
    clear();
}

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
        out.push_back(static_cast<char16_t>(QChar::toUpper(char32_t(c))));
    }
    return out;
}

// Whether the folded text holds no letter that has another case: then equality of the folded
// forms is equality of the texts.
bool StockTextIndex::caseless(const std::u16string &folded) const
{
    for (char16_t c : folded) {
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                return false;
        } else if (m_unicodeFold && !QChar::isSurrogate(c)
                   && (QChar::toLower(char32_t(c)) != c || QChar::toUpper(char32_t(c)) != c)) {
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
    m_slotIds.clear();
    m_slotOf.clear();
    m_dead = 0;
}

int StockTextIndex::addSlot(int id, const QString (&values)[FieldCount])
{
    for (int f = 0; f < FieldCount; ++f) {
        Column &c = m_columns[f];
        c.text += fold(values[f]);
        c.text.push_back(kSeparator);
        c.start.push_back(static_cast<quint32>(c.text.size() - 1));
    }
    const int slot = static_cast<int>(m_slotIds.size());
    m_slotIds.push_back(id);
    m_slotOf.insert(id, slot);
    return slot;
}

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
    if (m_dead < 4096 || m_dead < static_cast<int>(m_slotOf.size()) / 2)
        return;
    Column fresh[FieldCount];
    for (Column &c : fresh) {
        c.text.assign(1, kSeparator);
        c.start.assign(1, 0);
    }
    std::vector<int> ids;
    QHash<int, int> slotOf;
    for (size_t slot = 0; slot < m_slotIds.size(); ++slot) {
        const int id = m_slotIds[slot];
        if (id == 0)
            continue;
        for (int f = 0; f < FieldCount; ++f) {
            const Column &old = m_columns[f];
            const size_t from = old.start[slot] + 1;
            fresh[f].text.append(old.text, from, old.start[slot + 1] - from);
            fresh[f].text.push_back(kSeparator);
            fresh[f].start.push_back(static_cast<quint32>(fresh[f].text.size() - 1));
        }
        slotOf.insert(id, static_cast<int>(ids.size()));
        ids.push_back(id);
    }
    for (int f = 0; f < FieldCount; ++f)
        m_columns[f] = std::move(fresh[f]);
    m_slotIds = std::move(ids);
    m_slotOf = std::move(slotOf);
    m_dead = 0;
}

Status StockTextIndex::fullLoad(const QSqlDatabase &db)
{
    clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT id, ") + kTextColumns
                   + QStringLiteral(" FROM Stock WHERE oper_zv = ? AND bs = '0' ORDER BY id")))
        return Status::failure(sql::errorText(q));
    q.addBindValue(m_shop);
    if (!q.exec())
        return Status::failure(sql::errorText(q));
    QString values[FieldCount];
    while (q.next()) {
        for (int f = 0; f < FieldCount; ++f)
            values[f] = q.value(f + 1).toString();
        addSlot(q.value(0).toInt(), values);
    }
    return {};
}

Status StockTextIndex::applyChanges(const QSqlDatabase &db, qint64 since)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT l.kc_id, s.id, s.oper_zv, s.bs, ") + QStringLiteral(
                       "s.pjmc, s.pjmc_jm, s.pjmc_wbjm, s.pjbm, s.cx_jm FROM StockSearchLog l "
                       "LEFT JOIN Stock s ON s.id = l.kc_id WHERE l.ssq > ?")))
        return Status::failure(sql::errorText(q));
    q.addBindValue(since);
    if (!q.exec())
        return Status::failure(sql::errorText(q));
    QString values[FieldCount];
    while (q.next()) {
        const int id = q.value(0).toInt();
        removeId(id);
        if (q.value(1).isNull() || q.value(2).toString() != m_shop || q.value(3).toString() != u"0")
            continue;
        for (int f = 0; f < FieldCount; ++f)
            values[f] = q.value(f + 4).toString();
        addSlot(id, values);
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
    if (m_loaded && epoch == m_epoch && seq == m_seq)
        return {};
    // Every change logged with a value up to `seq` is visible now (writers hold the counter
    // until they commit); later ones are read again next time, which does no harm.
    Status s = (m_loaded && epoch == m_epoch && seq > m_seq) ? applyChanges(db, m_seq) : fullLoad(db);
    if (!s) {
        m_loaded = false;
        return s;
    }
    m_loaded = true;
    m_seq = seq;
    m_epoch = epoch;
    return {};
}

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
        pos = static_cast<qsizetype>(c.start[slot + 1]) + 1;
        ++slot;
    }
}

std::optional<StockTextIndex::Candidates> StockTextIndex::candidates(const StockSearch &search) const
{
    const std::u16string term = fold(search.term);
    const std::u16string model = fold(search.modelTerm);
    for (const std::u16string *t : {&term, &model})
        if (t->find(kStandIn) != std::u16string::npos)
            return std::nullopt;

    Candidates out;
    const size_t slots = m_slotIds.size();
    std::vector<unsigned char> marks(slots, 0);
    unsigned char need = 0;
    if (!term.empty()) {
        need |= 1;
        if (search.field == PartSearchField::pjmc) {
            mark(Name, search.match, term, marks, 1);
            mark(Initials, search.match, term, marks, 1);
            mark(Wubi, search.match == StockMatch::Exact ? StockMatch::Exact : StockMatch::StartsWith,
                 term, marks, 1);
        } else {
            mark(Code, search.match, term, marks, 1);
        }
    }
    if (!model.empty()) {
        need |= 2;
        mark(Model, search.match, model, marks, 2);
    }
    if (search.match == StockMatch::Exact)
        out.exact = caseless(term) && caseless(model);
    out.ids.reserve(need == 0 ? m_slotOf.size() : 1024);
    for (size_t slot = 0; slot < slots; ++slot) {
        const int id = m_slotIds[slot];
        if (id != 0 && (marks[slot] & need) == need)
            out.ids.push_back(id);
    }
    return out;
}

namespace {

// One index per connection, database and shop, on the thread that owns the connection.
QHash<QString, std::shared_ptr<StockTextIndex>> &indexes()
{
    thread_local QHash<QString, std::shared_ptr<StockTextIndex>> all;
    return all;
}

QString keyOf(const QSqlDatabase &db, const QString &shopCode)
{
    return db.connectionName() + u'\x1f' + db.driverName() + u'\x1f' + db.hostName() + u'\x1f'
           + QString::number(db.port()) + u'\x1f' + db.databaseName() + u'\x1f' + shopCode;
}

// Whether the database upper-cases letters beyond ASCII (PostgreSQL under any locale but C).
Result<bool> foldsUnicode(const QSqlDatabase &db)
{
    if (engineOf(db) == Engine::Sqlite)
        return false;
    auto ctype = sql::scalar(db, QStringLiteral("SELECT datctype FROM pg_database WHERE datname = current_database()"));
    if (!ctype)
        return Result<bool>::failure(ctype.error());
    const QString c = ctype->toString();
    return !(c == u"C" || c == u"POSIX");
}

} // namespace

StockTextIndex *stock_text_index(const QSqlDatabase &db, const QString &shopCode)
{
    const QString key = keyOf(db, shopCode);
    auto &all = indexes();
    std::shared_ptr<StockTextIndex> index = all.value(key);
    if (!index) {
        auto unicode = foldsUnicode(db);
        if (!unicode)
            return nullptr;
        index = std::make_shared<StockTextIndex>(engineOf(db), *unicode, shopCode);
        all.insert(key, index);
    }
    if (!index->refresh(db)) {
        all.remove(key);
        return nullptr;
    }
    return index.get();
}

void stock_text_index_reset()
{
    indexes().clear();
}
