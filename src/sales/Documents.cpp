#include "Documents.h"

#include "Dialect.h"
#include "DocNumber.h"
#include "Globals.h"
#include "Messages.h"
#include "Pinyin.h"
#include "Posting.h"
#include "Procedures.h"
#include "Session.h"
#include "Sql.h"
#include "Transaction.h"
#include "Wubi.h"

#include <QTime>

namespace {

enum class Side
{
    Sales,
    Purchase,
};

DocumentKindInfo kindOf(DocumentKind kind, const char *prefix, const QString &name, Side side,
                        StockEffect effect)
{
    const bool sales = side == Side::Sales;
    return {kind,
            QString::fromLatin1(prefix),
            name,
            sales ? QStringLiteral("Sales") : QStringLiteral("Storage"),
            sales ? QStringLiteral("SalesList") : QStringLiteral("StorageList"),
            QStringLiteral("TempTable"),
            sales ? QStringLiteral("khmc") : QStringLiteral("gysmc"),
            sales ? QStringLiteral("lxdh") : QStringLiteral("dh"),
            sales ? QStringLiteral("客户名称:") : QStringLiteral("供应商名称:"),
            sales ? QStringLiteral("C_jkje") : QStringLiteral("bcfk"),
            effect};
}

procedures::LockClaimant claimant(const Globals &g)
{
    return {g.InstanceToken, g.ComputerIP, g.CurrentUserCode, g.CurrentUserName};
}

void notice(const QString &text)
{
    msg::notice(text);
}

} // namespace

const QList<DocumentKindInfo> &document_kinds()
{
    static const QList<DocumentKindInfo> kinds = {
        kindOf(DocumentKind::SalesOrder, "XS", QStringLiteral("销售单"), Side::Sales,
               StockEffect::Issue),
        kindOf(DocumentKind::PreSale, "YS", QStringLiteral("预售单"), Side::Sales,
               StockEffect::Issue),
        kindOf(DocumentKind::Quotation, "BJ", QStringLiteral("报价单"), Side::Sales,
               StockEffect::None),
        kindOf(DocumentKind::TransferOut, "DB", QStringLiteral("销售调拨单"), Side::Sales,
               StockEffect::Issue),
        kindOf(DocumentKind::SalesReturn, "XT", QStringLiteral("销售退货单"), Side::Sales,
               StockEffect::Issue),
        kindOf(DocumentKind::PurchaseReceipt, "RK", QStringLiteral("入库单"), Side::Purchase,
               StockEffect::Receive),
        kindOf(DocumentKind::PurchaseOrder, "DH", QStringLiteral("订货单"), Side::Purchase,
               StockEffect::None),
        kindOf(DocumentKind::TransferIn, "RD", QStringLiteral("入库调拨单"), Side::Purchase,
               StockEffect::Receive),
        kindOf(DocumentKind::PurchaseReturn, "RT", QStringLiteral("入库退货单"), Side::Purchase,
               StockEffect::Issue),
        {DocumentKind::Stocktake, QStringLiteral("PD"), QStringLiteral("盘点单"),
         QStringLiteral("Stocktaking"), QStringLiteral("StocktakingList"),
         QStringLiteral("TempTable"), QString(), QString(), QString(), QString(),
         StockEffect::Count},
    };
    return kinds;
}

const DocumentKindInfo &document_kind(DocumentKind kind)
{
    for (const DocumentKindInfo &k : document_kinds())
        if (k.kind == kind)
            return k;
    return document_kinds().front(); // every enumerator is in the table
}

std::optional<DocumentKind> document_kind_of_number(const QString &number)
{
    const QString prefix = number.left(2);
    for (const DocumentKindInfo &k : document_kinds())
        if (k.prefix == prefix)
            return k.kind;
    return std::nullopt;
}

namespace docstate {

bool settled(const QString &kd_bs)
{
    return kd_bs == Awaiting || kd_bs == Audited || kd_bs == Posted;
}

QString afterSave(const QString &kd_bs)
{
    return settled(kd_bs) ? kd_bs : Saved;
}

QString label(const QString &kd_bs)
{
    if (kd_bs == Saved)
        return QStringLiteral("未结算");
    if (kd_bs == Awaiting)
        return QStringLiteral("未审核");
    if (kd_bs == Audited || kd_bs == Posted)
        return QStringLiteral("己结算");
    return QString();
}

} // namespace docstate

namespace docnotice {

QString lockRefused(const DocumentKindInfo &kind, const QString &party, const QString &number)
{
    return kind.partyLabel + party + QStringLiteral("\r\r业务单号为:") + number +
           QStringLiteral("\r\r的单据己经被用户打开,您不能再打开此单据!");
}

QString willBeSaved(const QString &number)
{
    return QStringLiteral("单据【") + number + QStringLiteral("】将被保存！");
}

QString saved(const QString &number)
{
    return QStringLiteral("单据【") + number + QStringLiteral("】保存成功！");
}

QString confirmVoid(const QString &number)
{
    return QStringLiteral("您是否确认作废单号为【") + number + QStringLiteral("】的业务单据？");
}

QString confirmOpen(const QString &number)
{
    return QStringLiteral("是否确定转入业务单号为【") + number + QStringLiteral("】的单据？");
}

} // namespace docnotice

DocumentModel::DocumentModel(QSqlDatabase db, const Globals &globals, DocumentKind kind,
                             int lockExpiryHours)
    : m_db(std::move(db)), m_globals(globals), m_kind(document_kind(kind)),
      m_lockExpiryHours(lockExpiryHours)
{
}

DocumentModel::DocumentModel(Session &session, DocumentKind kind)
    : DocumentModel(session.db(), session.globals(), kind,
                    session.data().settings().lockExpiryHours)
{
}

Result<DocumentModel::Reserved> DocumentModel::reserve(const QString &partyBox)
{
    using R = Result<Reserved>;
    auto number =
        doc_number_new(m_db, m_globals, m_kind.headerTable, m_kind.prefix, QStringLiteral("0"));
    if (!number)
        return R::failure(number.error());
    m_locked = false;
    m_memory.clearOld();
    if (!number->has_value()) {
        m_memory.zvcode.clear();
        return Reserved::NumberTaken;
    }
    m_memory.zvcode = **number;
    auto claim = procedures::PR_TempTable_Zvne(m_db, m_memory.zvcode, m_globals.ShopCode,
                                               claimant(m_globals), m_lockExpiryHours);
    if (!claim)
        return R::failure(claim.error());
    if (claim->refused()) {
        notice(docnotice::lockRefused(m_kind, partyBox, m_memory.zvcode));
        return Reserved::LockRefused;
    }
    m_locked = true;
    return Reserved::Ready;
}

Status DocumentModel::release()
{
    if (m_memory.zvcode.isEmpty())
        return {};
    const QString number = m_memory.zvcode;
    Status s = inTransaction(m_db, [&]() -> Status {
        if (m_locked) {
            if (Status d = procedures::PR_TempTable_Delete(m_db, number, m_globals.ShopCode,
                                                           m_globals.InstanceToken);
                !d)
                return d;
        }
        return Status::from(sql::exec(m_db,
                                      QStringLiteral("DELETE FROM ") + m_kind.headerTable +
                                          QStringLiteral(" WHERE zvcode = ? AND oper_zv = ? "
                                                         "AND kd_bs = '0'"),
                                      {number, m_globals.ShopCode}));
    });
    if (s)
        m_locked = false;
    return s;
}

Result<bool> DocumentModel::hasLines() const
{
    if (m_memory.zvcode.isEmpty())
        return false;
    auto found = sql::scalar(m_db,
                             QStringLiteral("SELECT 1 FROM ") + m_kind.lineTable +
                                 QStringLiteral(" WHERE zvcode = ? AND oper_zv = ? LIMIT 1"),
                             {m_memory.zvcode, m_globals.ShopCode});
    if (!found)
        return Result<bool>::failure(found.error());
    return found->isValid();
}

Result<bool> DocumentModel::saveHeader(const DocumentParty &party)
{
    auto lines = hasLines();
    if (!lines || !*lines)
        return lines;
    QString statement = QStringLiteral("UPDATE ") + m_kind.headerTable +
                        QStringLiteral(" SET kd_bs = CASE WHEN kd_bs IN ('2', '3', '4') THEN kd_bs "
                                       "ELSE '1' END, zvdate = ?, zvtime = ?, zdy = ?");
    QVariantList values = {dialect::dateText(m_globals.today()),
                           dialect::timeText(QTime::currentTime()), party.clerk};
    if (const QString p = m_kind.partyColumn; !p.isEmpty()) {
        auto wubi = wubi_initials(m_db, party.name);
        if (!wubi)
            return Result<bool>::failure(wubi.error());
        statement += QStringLiteral(", ") + p + QStringLiteral(" = ?, ") + p +
                     QStringLiteral("_jm = ?, ") + p + QStringLiteral("_wbjm = ?, ") +
                     m_kind.phoneColumn + QStringLiteral(" = ?, lxr = ?");
        values << party.name << pinyin_initials(party.name) << *wubi << party.phone
               << party.contact;
    }
    values << m_globals.ShopCode << m_memory.zvcode;
    auto changed = sql::affected(
        m_db, statement + QStringLiteral(" WHERE oper_zv = ? AND zvcode = ?"), values);
    if (!changed)
        return Result<bool>::failure(changed.error());
    if (*changed == 0)
        return Result<bool>::failure(
            QStringLiteral("单据【%1】的表头不存在,不能保存！").arg(m_memory.zvcode));
    return true;
}

Status DocumentModel::close(const DocumentParty &party)
{
    if (auto saved = saveHeader(party); !saved)
        return Status::failure(saved.error());
    return release();
}

Result<std::optional<DocumentModel::Reserved>>
DocumentModel::newDocument(const DocumentParty &party)
{
    using R = Result<std::optional<Reserved>>;
    auto saved = saveHeader(party);
    if (!saved)
        return R::failure(saved.error());
    if (!*saved)
        return std::optional<Reserved>();
    notice(docnotice::willBeSaved(m_memory.zvcode));
    if (Status s = release(); !s)
        return R::failure(s.error());
    auto r = reserve(party.name);
    if (!r)
        return R::failure(r.error());
    return std::optional<Reserved>(*r);
}

Result<bool> DocumentModel::save(const DocumentParty &party)
{
    auto saved = saveHeader(party);
    if (!saved || !*saved)
        return saved;
    if (Status s = release(); !s)
        return Result<bool>::failure(s.error());
    notice(docnotice::saved(m_memory.zvcode));
    return true;
}

Result<DocumentModel::Reserved> DocumentModel::leaveOld(const DocumentParty &party)
{
    if (auto saved = saveHeader(party); !saved)
        return Result<Reserved>::failure(saved.error());
    return next(party.name);
}

Result<DocumentModel::Reserved> DocumentModel::next(const QString &partyBox)
{
    if (Status s = release(); !s)
        return Result<Reserved>::failure(s.error());
    return reserve(partyBox);
}

Result<std::optional<OpenedDocument>> DocumentModel::openOld(const QString &number,
                                                             const DocumentParty &current)
{
    using R = Result<std::optional<OpenedDocument>>;
    // A stocktake names no party and books no money.
    const bool party = !m_kind.partyColumn.isEmpty();
    const auto column = [&](const QString &name, const char *none) {
        return party ? name : QString::fromLatin1(none);
    };
    const QStringList columns = {QStringLiteral("kd_bs"),
                                 column(m_kind.partyColumn, "''"),
                                 column(m_kind.phoneColumn, "''"),
                                 column(QStringLiteral("lxr"), "''"),
                                 QStringLiteral("zdy"),
                                 column(QStringLiteral("szzh"), "''"),
                                 column(m_kind.bookedColumn, "0")};
    auto q = sql::exec(m_db,
                       QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM ") + m_kind.headerTable +
                           QStringLiteral(" WHERE zvcode = ? AND oper_zv = ?"),
                       {number, m_globals.ShopCode});
    if (!q)
        return R::failure(q.error());
    if (!q->next())
        return R::failure(QStringLiteral("单据【%1】不存在,可能已被作废！").arg(number));
    OpenedDocument opened;
    opened.zvcode = number;
    opened.kd_bs = q->value(0).toString();
    opened.party = {q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
                    q->value(4).toString()};
    const QString szzh = q->value(5).toString();
    // What the last settlement booked (later collections and payments raise C_ysje or yifuje,
    // not this column).
    const double booked = q->value(6).toDouble();

    auto claim = procedures::PR_TempTable_Zvne(m_db, number, m_globals.ShopCode,
                                               claimant(m_globals), m_lockExpiryHours);
    if (!claim)
        return R::failure(claim.error());
    if (claim->refused()) {
        notice(docnotice::lockRefused(m_kind, opened.party.name, number));
        return std::optional<OpenedDocument>();
    }
    if (number != m_memory.zvcode) {
        auto saved = saveHeader(current);
        Status s = saved ? release() : Status::failure(saved.error());
        if (!s) {
            procedures::PR_TempTable_Delete(m_db, number, m_globals.ShopCode,
                                            m_globals.InstanceToken);
            return R::failure(s.error());
        }
    }
    m_locked = true;
    m_memory.zvcode = number;
    m_memory.old_kd_bs = opened.kd_bs;
    m_memory.old_ysje = docstate::settled(opened.kd_bs) ? booked : 0.0;
    m_memory.old_szzh = szzh;
    return std::optional<OpenedDocument>(opened);
}

Status DocumentModel::voidSalesDocument(const QSqlDatabase &db, const Globals &globals,
                                        const QString &number)
{
    const auto kind = document_kind_of_number(number);
    if (!kind || !document_kind(*kind).salesSide())
        return Status::failure(QStringLiteral("“%1”不是销售方的业务单号！").arg(number));
    const QString shop = globals.ShopCode;
    return inTransaction(db, [&]() -> Status {
        if (document_kind(*kind).effect == StockEffect::Issue) {
            if (Status s = sales_posting::putBackPosted(db, shop, number); !s)
                return s;
        }
        if (Status s = Status::from(sql::exec(
                db, QStringLiteral("DELETE FROM SalesList WHERE zvcode = ? AND oper_zv = ?"),
                {number, shop}));
            !s)
            return s;
        return Status::from(
            sql::exec(db, QStringLiteral("DELETE FROM Sales WHERE zvcode = ? AND oper_zv = ?"),
                      {number, shop}));
    });
}

Result<DocumentModel::Reserved> DocumentModel::voidDocument()
{
    using R = Result<Reserved>;
    if (!m_kind.salesSide())
        return R::failure(QStringLiteral("入库方的单据由其窗口作废！"));
    const QString number = m_memory.zvcode;
    // The release and the void go together: when the void fails the document keeps its lock.
    const bool wasLocked = m_locked;
    Status s = inTransaction(m_db, [&]() -> Status {
        if (Status r = release(); !r)
            return r;
        return voidSalesDocument(m_db, m_globals, number);
    });
    if (!s) {
        m_locked = wasLocked;
        return R::failure(s.error());
    }
    return reserve();
}
