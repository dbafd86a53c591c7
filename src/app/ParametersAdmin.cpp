/*
 * Loads, checks and stores a shop's company details and parameters. load() fills two maps and two
 * row ids; write() uses the ids to choose between UPDATE and INSERT and then brings the maps up to
 * date. save() takes any page, but purchase values pass through savePurchase(), which rebuilds the
 * matching rule before write() sees them. Three pages share one table, one map and one row id, so
 * a row created by one of them is updated by the next. Call load() first: without a remembered id
 * a save inserts a new row.
 */
#include "ParametersAdmin.h"

#include "Dialect.h"
#include "Passwords.h"
#include "Session.h"
#include "Sql.h"
#include "Transaction.h"

#include <QSqlRecord>

namespace {

// These columns get special treatment in normalise() or write(). The names are lower case because
// load() lowers the field names and the lookups are case-sensitive.
const QString kCostPassword = QStringLiteral("cbjmm");
const QString kNumbering = QStringLiteral("code");
const QString kCarryForwardDay = QStringLiteral("stock_yjcr");
const QString kLockExpiry = QStringLiteral("lock_expiry_minutes");

// Numeric columns with the caption a refusal names.
const QHash<QString, QString> &realColumns()
{
    static const QHash<QString, QString> c = {
        {QStringLiteral("xsdj"), QStringLiteral("销售单价")},
        {QStringLiteral("pfdj"), QStringLiteral("批发单价")},
        {QStringLiteral("dbdj"), QStringLiteral("调拨单价")},
        {QStringLiteral("ycdj"), QStringLiteral("原厂单价")},
        {QStringLiteral("wbdj"), QStringLiteral("外币单价")},
        {QStringLiteral("xsdja"), QStringLiteral("销售单价(A)")},
        {QStringLiteral("xsdjb"), QStringLiteral("销售单价(B)")},
        {QStringLiteral("xsdjc"), QStringLiteral("销售单价(C)")},
        {QStringLiteral("xsdjd"), QStringLiteral("销售单价(D)")},
        {QStringLiteral("cbjjs"), QStringLiteral("成本价基数")},
    };
    return c;
}

// Whole-number columns, which normalise() limits to 0 through 1000000. Two of them have no caption
// of their own, so a refusal shows the column name.
const QHash<QString, QString> &integerColumns()
{
    static const QHash<QString, QString> c = {
        {QStringLiteral("print_tzhs"), QStringLiteral("退纸行数")},
        {QStringLiteral("print_czhs"), QStringLiteral("出纸行数")},
        {QStringLiteral("fr_height"), QStringLiteral("fr_height")},
        {QStringLiteral("fr_goline"), QStringLiteral("fr_goline")},
    };
    return c;
}

// Only the company page has its own table; the other three pages write different columns of the
// same ParameterPrice row.
QString tableOf(ParameterPage page)
{
    return page == ParameterPage::Company ? QStringLiteral("CompanyInfo")
                                          : QStringLiteral("ParameterPrice");
}

// True for a missing value, an SQL NULL and text made of spaces only, so "  " in a number box
// counts as not filled in.
bool blank(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// Brings a typed value into the column's type; a refusal message when it does not fit.
std::optional<QString> normalise(const QString &column, QVariant &value)
{
    if (realColumns().contains(column)) {
        if (blank(value)) {
            // A typed null keeps the column's number type while storing NULL, so an emptied price
            // factor stays distinct from 0.
            value = QVariant(QMetaType::fromType<double>());
            return std::nullopt;
        }
        const auto n = dialect::parseNumber(value.toString());
        if (!n)
            return QStringLiteral("【%1】必须是数字！").arg(realColumns().value(column));
        value = *n;
    } else if (integerColumns().contains(column)) {
        if (blank(value)) {
            value = QVariant(QMetaType::fromType<int>());
            return std::nullopt;
        }
        const auto n = dialect::parseInteger(value.toString());
        // The range is tested before the cast below, so the value is known to fit an int. Zero is
        // accepted, -1 and 1000001 are refused.
        if (!n || *n < 0 || *n > 1000000)
            return QStringLiteral("【%1】必须是整数！").arg(integerColumns().value(column));
        value = static_cast<int>(*n);
    } else if (column == kLockExpiry) {
        // Minutes; at least five (a window renews its lock every minute), at most a week.
        if (blank(value)) {
            // Blank becomes 720 minutes, twelve hours, rather than NULL, so saving an emptied box
            // still stores a usable expiry.
            value = 720;
            return std::nullopt;
        }
        const auto n = dialect::parseInteger(value.toString());
        if (!n || *n < 5 || *n > 10080)
            return QStringLiteral("【单据锁定时效】必须是5到10080之间的整数(分钟)！");
        value = static_cast<int>(*n);
    } else if (column == kCarryForwardDay) {
        if (blank(value)) {
            // Blank falls back to day 25. Unlike the lock expiry, this column is kept as text, so
            // both the default and the checked number below are stored as strings.
            value = QStringLiteral("25");
            return std::nullopt;
        }
        const auto n = dialect::parseInteger(value.toString());
        if (!n || *n < 1 || *n > 31)
            return QStringLiteral("【月结存日】必须是1到31之间的整数！");
        value = QString::number(*n);
    } else if (!value.isNull()) {
        // Every remaining column is stored as text. A null is left alone, so it reaches the
        // database as NULL and not as an empty string.
        value = value.toString();
    }
    return std::nullopt;
}

} // namespace

ParametersAdmin::ParametersAdmin(Session &session) : m_session(session) {}

// Besides naming a page's columns, these lists are the allow-list of write(): a column missing
// here makes the save of its page fail. The lists are static, so the returned reference stays
// valid between calls.
const QStringList &ParametersAdmin::columns(ParameterPage page)
{
    static const QStringList company = {
        QStringLiteral("gsmc"), QStringLiteral("gsmcyw"), QStringLiteral("gsdz"),
        QStringLiteral("gsdh"), QStringLiteral("gscz"),   QStringLiteral("yzbm"),
        QStringLiteral("gswz"), QStringLiteral("dzyx"),   QStringLiteral("khyh"),
        QStringLiteral("gszh"), QStringLiteral("gszh2"),  QStringLiteral("gssh"),
        QStringLiteral("zjxx"), QStringLiteral("lxr"),    QStringLiteral("sj"),
        QStringLiteral("zycp"),
    };
    // The matching rule rkbz is listed although savePurchase() supplies it, because write() checks
    // the completed map against this list.
    static const QStringList purchase = {
        QStringLiteral("xsdj"), QStringLiteral("pfdj"), QStringLiteral("dbdj"),
        QStringLiteral("ycdj"), QStringLiteral("wbdj"), QStringLiteral("rkbz"),
        QStringLiteral("rkjg"), QStringLiteral("rkcx"), QStringLiteral("rksh"),
        QStringLiteral("rkdy"), QStringLiteral("rkjd"),
    };
    static const QStringList sales = {
        QStringLiteral("cksl"),     QStringLiteral("ckcb"),     QStringLiteral("ck_bm_mc"),
        QStringLiteral("ck_kc_bs"), QStringLiteral("ck_cx_bs"), QStringLiteral("pjcx"),
        QStringLiteral("cbjbs"),    QStringLiteral("cbjmm"),    QStringLiteral("cbjjs"),
        QStringLiteral("jjxbs"),    QStringLiteral("jjxqh"),    QStringLiteral("jjxjy"),
        QStringLiteral("cksh"),     QStringLiteral("ckdy"),     QStringLiteral("ckjd"),
        QStringLiteral("xs_kdjd"),  QStringLiteral("xsdja"),    QStringLiteral("xsdjb"),
        QStringLiteral("xsdjc"),    QStringLiteral("xsdjd"),    QStringLiteral("ckmmkd"),
    };
    static const QStringList other = {
        QStringLiteral("code"),
        QStringLiteral("s_pjbm"),
        QStringLiteral("s_pjmc"),
        QStringLiteral("search_jq_mh"),
        QStringLiteral("print_dydk"),
        QStringLiteral("print_tzhs"),
        QStringLiteral("print_czhs"),
        QStringLiteral("print_btdx"),
        QStringLiteral("print_dyys"),
        QStringLiteral("print_dybgyl"),
        QStringLiteral("xs_print_tz"),
        QStringLiteral("print_dydk_bs"),
        QStringLiteral("print_sytz"),
        QStringLiteral("fr_onepage"),
        QStringLiteral("fr_height"),
        QStringLiteral("fr_goline"),
        QStringLiteral("backpath"),
        QStringLiteral("stock_yjcr"),
        QStringLiteral("stock_yjcr_bs"),
        QStringLiteral("xs_space"),
        kLockExpiry,
    };
    switch (page) {
    case ParameterPage::Company:
        return company;
    case ParameterPage::Purchase:
        return purchase;
    case ParameterPage::Sales:
        return sales;
    case ParameterPage::Other:
        break;
    }
    return other;
}

// Looks only in the two caption tables. The lock expiry and the carry-forward day have their own
// branches in normalise() and give false here.
bool ParametersAdmin::isNumberColumn(const QString &column)
{
    return realColumns().contains(column) || integerColumns().contains(column);
}

QString ParametersAdmin::savedNotice(ParameterPage page)
{
    switch (page) {
    case ParameterPage::Company:
        return QStringLiteral("【单位信息】保存成功！");
    case ParameterPage::Purchase:
        return QStringLiteral("【进货参数】保存成功！");
    case ParameterPage::Sales:
        return QStringLiteral("【销售参数】保存成功！");
    case ParameterPage::Other:
        break;
    }
    return QStringLiteral("【其它参数】保存成功！");
}

// Builds a join condition between two row sets aliased a and b, so a statement using it has to
// provide both aliases. With the default boxes the result is "a.pjmc=b.pjmc and a.ck=b.ck and
// a.oper_zv=b.oper_zv"; ticking the model adds "a.cx=b.cx and " after the name.
Result<QString> ParametersAdmin::matchingRule(const MatchingBoxes &boxes)
{
    if (!boxes.name)
        return Result<QString>::failure(QStringLiteral("入库匹配标准中【配件名称】为必选项！"));
    if (!boxes.warehouse)
        return Result<QString>::failure(QStringLiteral("入库匹配标准中【仓库】为必选项！"));
    QString rule;
    if (boxes.code)
        rule += QStringLiteral("a.pjbm=b.pjbm and ");
    rule += QStringLiteral("a.pjmc=b.pjmc and ");
    if (boxes.model)
        rule += QStringLiteral("a.cx=b.cx and ");
    if (boxes.origin)
        rule += QStringLiteral("a.cd=b.cd and ");
    rule += QStringLiteral("a.ck=b.ck and");
    // The shop column is compared whatever is ticked, so lines of different shops do not match
    // each other.
    rule += QStringLiteral(" a.oper_zv=b.oper_zv");
    return rule;
}

// The reverse of matchingRule(), by looking for column names in the text. This works because none
// of the five names occurs inside another part of a rule built there; a new column has to keep
// that true. A rule without pjmc or ck clears an obligatory box, and matchingRule() then refuses
// it.
MatchingBoxes ParametersAdmin::matchingBoxes(const QString &rule)
{
    MatchingBoxes b;
    b.code = rule.contains(QStringLiteral("pjbm"));
    b.name = rule.contains(QStringLiteral("pjmc"));
    b.model = rule.contains(QStringLiteral("cx"));
    b.origin = rule.contains(QStringLiteral("cd"));
    b.warehouse = rule.contains(QStringLiteral("ck"));
    return b;
}

Status ParametersAdmin::load()
{
    const QSqlDatabase db = m_session.db();
    const QString shop = m_session.globals().ShopCode;
    auto readRow = [&](const QString &table, QVariantMap &values,
                       std::optional<int> &id) -> Status {
        // Should the shop have several rows, the highest id wins and the others are ignored.
        auto q = sql::exec(db,
                           QStringLiteral("SELECT * FROM ") + table +
                               QStringLiteral(" WHERE oper_zv = ? ORDER BY id DESC LIMIT 1"),
                           {shop});
        if (!q)
            return Status::failure(q.error());
        // Cleared only after the query succeeded, so a failed read leaves this table's earlier
        // values and id in place. When no row is found both stay empty, and the next save inserts.
        values.clear();
        id.reset();
        if (q->next()) {
            const QSqlRecord r = q->record();
            for (int i = 0; i < r.count(); ++i)
                values.insert(r.fieldName(i).toLower(), r.value(i));
            id = values.value(QStringLiteral("id")).toInt();
        }
        return {};
    };
    if (Status s = readRow(QStringLiteral("CompanyInfo"), m_company, m_companyId); !s)
        return s;
    if (Status s = readRow(QStringLiteral("ParameterPrice"), m_parameters, m_parameterId); !s)
        return s;
    // Blanks the stored hash before anyone can read it through parameters(). As a result write()
    // cannot learn from this map whether a password exists and has to ask the database.
    if (m_parameters.contains(kCostPassword))
        m_parameters.insert(kCostPassword, QString());
    return {};
}

// One row in V_ZVCODE is enough to lock the setting. A failed query is returned as an error, so
// callers do not mistake it for "not locked".
Result<bool> ParametersAdmin::numberingLocked() const
{
    auto any = sql::exec(m_session.db(), QStringLiteral("SELECT 1 FROM V_ZVCODE LIMIT 1"));
    if (!any)
        return Result<bool>::failure(any.error());
    return any->next();
}

ParameterOutcome ParametersAdmin::savePurchase(const QVariantMap &values,
                                               const MatchingBoxes &boxes)
{
    auto rule = matchingRule(boxes);
    if (!rule)
        return ParameterOutcome::refused(rule.error());
    QVariantMap all = values;
    // Replaces any rkbz the caller passed in values, so the boxes alone decide the rule.
    all.insert(QStringLiteral("rkbz"), *rule);
    return write(ParameterPage::Purchase, all);
}

ParameterOutcome ParametersAdmin::save(ParameterPage page, const QVariantMap &values)
{
    if (page == ParameterPage::Purchase) {
        // The matching rule becomes part of receipt statements: only rules built here are stored.
        QVariantMap rest = values;
        // Taken out of the map so that the given text is used only to find the ticked boxes. A
        // missing key falls back to the rule load() read; a key with empty text does not, and
        // leads to the default boxes of name and warehouse.
        const QVariant given = rest.take(QStringLiteral("rkbz"));
        const QString rule = given.isValid()
                                 ? given.toString()
                                 : m_parameters.value(QStringLiteral("rkbz")).toString();
        return savePurchase(rest, rule.isEmpty() ? MatchingBoxes{} : matchingBoxes(rule));
    }
    return write(page, values);
}

// Checks every value before touching the database, so one refused column means nothing of the page
// is saved. The map is a copy because values are converted, hashed or removed on the way to the
// statement.
ParameterOutcome ParametersAdmin::write(ParameterPage page, QVariantMap values)
{
    const QStringList &allowed = columns(page);
    for (auto it = values.begin(); it != values.end(); ++it) {
        // The keys become column names inside the SQL text, where they cannot be bound as values,
        // so only names listed for the page may pass.
        if (!allowed.contains(it.key()))
            return ParameterOutcome::failed(QStringLiteral("参数页不含列 %1").arg(it.key()));
        if (auto refusal = normalise(it.key(), it.value()))
            return ParameterOutcome::refused(*refusal);
    }

    const QSqlDatabase db = m_session.db();
    const Globals &g = m_session.globals();
    // A reference to the member, so assigning it after the insert is what makes later saves update
    // the new row.
    std::optional<int> &rowId = page == ParameterPage::Company ? m_companyId : m_parameterId;

    if (page == ParameterPage::Sales && values.contains(kCostPassword)) {
        const QString typed = values.value(kCostPassword).toString();
        // An empty box cannot mean "delete the password", since the window is given an empty one
        // even when a hash is stored.
        if (typed.isEmpty()) {
            // The stored password stays; a password is needed only when it is to be used.
            values.remove(kCostPassword);
            // With cbjbs at "1" the password is in use, so one must already be stored. Without a
            // remembered row there is none, stored stays invalid and the save is refused.
            if (values.value(QStringLiteral("cbjbs")).toString() == u"1") {
                QVariant stored;
                if (rowId) {
                    auto hash = sql::scalar(
                        db, QStringLiteral("SELECT cbjmm FROM ParameterPrice WHERE id = ?"),
                        {*rowId});
                    if (!hash)
                        return ParameterOutcome::failed(hash.error());
                    stored = *hash;
                }
                if (blank(stored))
                    return ParameterOutcome::refused(
                        QStringLiteral("使用成本价密码时【成本价密码】不能为空！"));
            }
        } else {
            values.insert(kCostPassword, password_hash(typed));
        }
    }

    if (page == ParameterPage::Other && values.contains(kNumbering)) {
        auto locked = numberingLocked();
        if (!locked)
            return ParameterOutcome::failed(locked.error());
        if (*locked)
            values.remove(kNumbering); // documents exist: the numbering stays as it is
    }

    const QString table = tableOf(page);
    // Taken after the removals above, so a dropped password or numbering column is neither written
    // nor copied into the map at the end.
    const QStringList cols = values.keys();
    std::optional<int> newId;
    const Status written = inTransaction(db, [&]() -> Status {
        // Nothing is left to change, for example when a locked numbering was the only value; an
        // UPDATE with an empty SET list would be invalid SQL.
        if (rowId && cols.isEmpty())
            return {};
        if (rowId) {
            QStringList sets;
            QVariantList binds;
            for (const QString &c : cols) {
                sets << c + QStringLiteral(" = ?");
                binds << values.value(c);
            }
            // The id goes last because its placeholder follows those of the SET list.
            binds << *rowId;
            auto changed =
                sql::affected(db,
                              QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                                  sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?"),
                              binds);
            if (!changed)
                return Status::failure(changed.error());
            if (*changed > 0)
                return {};
            // The remembered row was deleted meanwhile: the values go into a new row.
        }
        QStringList names = cols;
        QVariantList binds;
        for (const QString &c : cols)
            binds << values.value(c);
        // The shop code makes the row findable for load(), which filters on oper_zv. Names and
        // binds must be extended in the same order; two page columns give five names, five marks
        // and five values.
        names << QStringLiteral("oper_zv") << QStringLiteral("oper_no")
              << QStringLiteral("oper_name");
        binds << g.ShopCode << g.CurrentUserCode << g.CurrentUserName;
        const QString marks =
            QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        // RETURNING hands back the id with the insert itself, so no second query has to find the
        // new row.
        auto q = sql::exec(db,
                           QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                               names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                               marks + QStringLiteral(") RETURNING id"),
                           binds);
        if (!q)
            return Status::failure(q.error());
        if (!q->next())
            return Status::failure(QStringLiteral("新参数行的编号未能取回。"));
        newId = q->value(0).toInt();
        return {};
    });
    if (!written)
        return ParameterOutcome::failed(written.error());
    // Done only after the transaction succeeded, so a rolled-back insert does not leave the id of
    // a row that does not exist.
    if (newId)
        rowId = newId;

    // What the window shows next time matches what was stored (never the password hash).
    QVariantMap &shown = page == ParameterPage::Company ? m_company : m_parameters;
    for (const QString &c : cols)
        shown.insert(c, c == kCostPassword ? QVariant(QString()) : values.value(c));
    return {};
}
