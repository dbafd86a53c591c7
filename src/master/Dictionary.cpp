/*
 * Keeps the shop's lookup lists as rows of one table, DataDictionary, where the shop code and the
 * kind text together select a list. Adding and modifying take the same path: check kind and name,
 * let extras append the columns that kind uses, then check account names, clear the old default
 * and write the row, all in one transaction. Column names and values are built side by side and
 * must keep the same length and order, because the placeholders are positional. The listing
 * functions only build a statement and its values, for the caller to run.
 */
#include "Dictionary.h"

#include "Dialect.h"
#include "Session.h"
#include "Sql.h"
#include "Transaction.h"

namespace dictionary {

namespace {

// These texts are stored in lb and compared literally, so changing one would cut the rows already
// saved under it off from their list.
const QString kBrand = QStringLiteral("车型品牌");
const QString kModel = QStringLiteral("车型");
const QString kWarehouse = QStringLiteral("仓库");
const QString kPayment = QStringLiteral("付款方式");
const QString kInvoice = QStringLiteral("发票类型");
const QString kAccount = QStringLiteral("收支帐户");

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString blankMessage(const QString &kind)
{
    return QStringLiteral("【") + kind + QStringLiteral("】不能为空！");
}

// The kind-specific columns and their values (everything but lb, mc and the audit columns).
void extras(const QString &kind, const Entry &e, QStringList &columns, QVariantList &values)
{
    if (hasDefaultFlag(kind)) {
        columns << QStringLiteral("mr");
        values << flag(e.isDefault);
    }
    // What bs holds depends on the kind: a 0/1 flag for a payment method, a rate for an invoice
    // type. A reader of the column has to look at lb first.
    if (kind == kPayment) {
        columns << QStringLiteral("bs") << QStringLiteral("szzh");
        values << flag(e.paidAtOnce) << e.account.trimmed();
    } else if (kind == kInvoice) {
        const QString rate = e.taxRate.trimmed();
        columns << QStringLiteral("bs");
        values << (rate.isEmpty() ? QStringLiteral("0") : rate);
    } else if (kind == kModel) {
        // A model without a brand gets "0", the same value that listStatement takes to mean no
        // brand filter.
        const QString brand = e.brandId.trimmed();
        columns << QStringLiteral("glid");
        values << (brand.isEmpty() ? QStringLiteral("0") : brand);
    }
}

// Clears mr on all the shop's rows of the kind, including the one being modified, so it has to run
// before the row itself is written. An entry that isn't marked default leaves the other flags
// alone, so a list may end up with no default at all.
Status clearDefaults(Session &session, const QString &kind, const Entry &e)
{
    if (!hasDefaultFlag(kind) || !e.isDefault)
        return {};
    return Status::from(sql::exec(session.db(),
                                  QStringLiteral("UPDATE DataDictionary SET mr = '0' "
                                                 "WHERE oper_zv = ? AND lb = ?"),
                                  {session.globals().ShopCode, kind}));
}

// Every posting names its money account, so two accounts of one name would share a balance.
Status accountNameFree(Session &session, const QString &name, qint64 exceptId)
{
    // The row `exceptId` is left out of the count, so an account can be saved again under its own
    // name. When adding there is no such row and 0 is passed.
    auto q = sql::scalar(session.db(),
                         QStringLiteral("SELECT COUNT(*) FROM DataDictionary WHERE oper_zv = ? "
                                        "AND lb = ? AND mc = ? AND id <> ?"),
                         {session.globals().ShopCode, kAccount, name, exceptId});
    if (!q)
        return Status::from(q);
    if (q->toLongLong() > 0)
        return Status::failure(QStringLiteral("收支帐户“%1”已经存在，不能重复添加！").arg(name));
    return {};
}

// Keeps an unlisted lb out of the table. This also catches the empty string that kindOfPage gives
// for a bad index.
Status checkKind(const QString &kind)
{
    if (!kinds().contains(kind))
        return Status::failure(QStringLiteral("未知的字典类别：") + kind);
    return {};
}

} // namespace

// The position in this list is the page number: kindOfPage indexes into it and emptyListHint
// prints the position plus one. A kind inserted in the middle renumbers the pages after it.
const QStringList &kinds()
{
    static const QStringList list = {kBrand,
                                     kModel,
                                     QStringLiteral("产地"),
                                     QStringLiteral("单位"),
                                     kWarehouse,
                                     QStringLiteral("货位"),
                                     QStringLiteral("配件分类"),
                                     kPayment,
                                     kInvoice,
                                     QStringLiteral("运输方式"),
                                     QStringLiteral("包装方式"),
                                     QStringLiteral("退货原因"),
                                     QStringLiteral("客户分类"),
                                     QStringLiteral("客户区域"),
                                     kAccount,
                                     QStringLiteral("收支项目")};
    return list;
}

// For example, page 7 gives 付款方式, while -1 and 16 give an empty string.
QString kindOfPage(int page)
{
    return page >= 0 && page < kinds().size() ? kinds().at(page) : QString();
}

// The first arg fills both places marked %1, the second fills %2. An unknown kind has index -1 and
// would be shown as page 0.
QString emptyListHint(const QString &kind)
{
    const qsizetype page = kinds().indexOf(kind);
    return QStringLiteral("%1列表是空的,请先在菜单【基础资料】→【数据字典】→【%2.%1】中添加。")
        .arg(kind)
        .arg(page + 1);
}

// Both extras and clearDefaults ask here, so a kind listed here gets its mr column written and its
// previous default cleared together.
bool hasDefaultFlag(const QString &kind)
{
    return kind == kWarehouse || kind == kPayment || kind == kInvoice;
}

Result<qint64> add(Session &session, const QString &kind, const Entry &entry)
{
    if (Status s = checkKind(kind); !s)
        return Result<qint64>::failure(s.error());
    const QString name = entry.name.trimmed();
    if (name.isEmpty())
        return Result<qint64>::failure(blankMessage(kind));

    QStringList columns = {QStringLiteral("lb"), QStringLiteral("mc")};
    QVariantList values = {kind, name};
    extras(kind, entry, columns, values);
    // Only adding writes the two amounts. The bounds are tested before rounding, and both columns
    // start from the same rounded value, so a new account's book balance equals its opening
    // amount.
    if (kind == kAccount) {
        if (!dialect::withinBounds(entry.openingAmount))
            return Result<qint64>::failure(dialect::outOfBoundsMessage());
        const double opening = dialect::round2(entry.openingAmount);
        columns << QStringLiteral("qcje") << QStringLiteral("zmje");
        values << opening << opening;
    }
    const Globals &g = session.globals();
    columns << QStringLiteral("oper_zv") << QStringLiteral("oper_no")
            << QStringLiteral("oper_name");
    values << g.ShopCode << g.CurrentUserCode << g.CurrentUserName;

    // Filled in by the lambda through its reference capture and returned only once the transaction
    // has succeeded.
    qint64 id = 0;
    Status s = inTransaction(session.db(), [&]() -> Status {
        // The name check runs in the same transaction as the insert, and a failure Status returned
        // from the lambda ends the work before anything is written.
        if (kind == kAccount)
            if (Status free = accountNameFree(session, name, 0); !free)
                return free;
        if (Status c = clearDefaults(session, kind, entry); !c)
            return c;
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        auto q = sql::exec(session.db(),
                           QStringLiteral("INSERT INTO DataDictionary (") + columns.join(u',') +
                               QStringLiteral(") VALUES (") + marks.join(u',') + u')',
                           values);
        if (!q)
            return Status::from(q);
        // Reads the new row's id back as the highest one in this shop and kind. It has to follow
        // the insert inside the same transaction.
        auto last = sql::scalar(session.db(),
                                QStringLiteral("SELECT MAX(id) FROM DataDictionary "
                                               "WHERE oper_zv = ? AND lb = ?"),
                                {g.ShopCode, kind});
        if (!last)
            return Status::from(last);
        id = last->toLongLong();
        return {};
    });
    if (!s)
        return Result<qint64>::failure(s.error());
    return id;
}

Status modify(Session &session, const QString &kind, qint64 id, const Entry &entry)
{
    if (Status s = checkKind(kind); !s)
        return s;
    const QString name = entry.name.trimmed();
    if (name.isEmpty())
        return Status::failure(blankMessage(kind));
    // An id of 0 or less means that no row was picked in the grid, so the user is told to
    // double-click one.
    if (id <= 0)
        return Status::failure(QStringLiteral("请双击网格中你要修改的记录！"));

    // lb is not among the columns set, so modifying an entry does not move it to another list.
    QStringList columns = {QStringLiteral("mc")};
    QVariantList values = {name};
    extras(kind, entry, columns, values); // never qcje / zmje
    const Globals &g = session.globals();
    columns << QStringLiteral("oper_zv") << QStringLiteral("oper_no")
            << QStringLiteral("oper_name");
    values << g.ShopCode << g.CurrentUserCode << g.CurrentUserName;
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    // The id goes last because its placeholder stands in the WHERE clause, after those of the SET
    // list.
    values << id;

    return inTransaction(session.db(), [&]() -> Status {
        if (kind == kAccount)
            if (Status free = accountNameFree(session, name, id); !free)
                return free;
        // Clearing comes first because it also resets this row. The UPDATE below then puts its mr
        // back to "1".
        if (Status c = clearDefaults(session, kind, entry); !c)
            return c;
        return Status::from(sql::exec(session.db(),
                                      QStringLiteral("UPDATE DataDictionary SET ") +
                                          sets.join(QStringLiteral(", ")) +
                                          QStringLiteral(" WHERE id = ?"),
                                      values));
    });
}

Status remove(Session &session, qint64 id)
{
    return inTransaction(session.db(), [&]() -> Status {
        // A money account still holding money would take its balance with it.
        const QString lock =
            engineOf(session.db()) == Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
        auto q = sql::exec(
            session.db(),
            QStringLiteral("SELECT lb, mc, zmje FROM DataDictionary WHERE id = ?") + lock, {id});
        if (!q)
            return Status::from(q);
        // Only accounts are tested, and the balance is compared in whole cents rather than as a
        // raw double. If the id doesn't exist, next() is false and the DELETE simply matches
        // nothing.
        if (q->next() && q->value(0).toString() == kAccount &&
            dialect::toCents(q->value(2).toDouble()) != 0)
            return Status::failure(QStringLiteral("收支帐户“%1”的帐面余额不为0，不能删除！")
                                       .arg(q->value(1).toString()));
        return Status::from(sql::exec(
            session.db(), QStringLiteral("DELETE FROM DataDictionary WHERE id = ?"), {id}));
    });
}

QString listStatement(const QString &kind, const QString &brandId)
{
    QString s =
        QStringLiteral("SELECT id, lb, mc, glid, bs, mr, szzh, qcje, zmje, oper_zv, "
                       "oper_no, oper_name FROM DataDictionary WHERE oper_zv = ? AND lb = ?");
    // This condition must stay identical to the one in listValues. With brand "5" the statement
    // has three placeholders and three values; with "0", an empty brand or another kind it has two
    // of each.
    if (kind == kModel && !brandId.isEmpty() && brandId != QStringLiteral("0"))
        s += QStringLiteral(" AND glid = ?");
    return s + QStringLiteral(" ORDER BY id");
}

QVariantList listValues(Session &session, const QString &kind, const QString &brandId)
{
    QVariantList v = {session.globals().ShopCode, kind};
    if (kind == kModel && !brandId.isEmpty() && brandId != QStringLiteral("0"))
        v << brandId;
    return v;
}

} // namespace dictionary
