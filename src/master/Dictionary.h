#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>

class Session;

// The sixteen lookup lists kept in DataDictionary, told apart by the kind `lb`.
namespace dictionary {

// The kinds in page order (page index 0..15).
const QStringList &kinds();
// The kind of a page, or an empty string for an index out of range.
QString kindOfPage(int page);
// Where an empty list of this kind is filled: "付款方式列表是空的,请先在菜单【基础资料】→
// 【数据字典】→【8.付款方式】中添加。"
QString emptyListHint(const QString &kind);

// What a page writes for one entry. Only the fields the kind uses are stored.
struct Entry
{
    QString name;                          // mc
    bool isDefault = false;                // mr (warehouses, payment methods, invoice types)
    bool paidAtOnce = false;               // bs of a payment method
    QString account;                       // szzh of a payment method
    QString taxRate;                       // bs of an invoice type ("0" when empty)
    double openingAmount = 0;              // qcje of a money account (set once, at creation)
    QString brandId = QStringLiteral("0"); // glid of a vehicle model
};

// Whether the kind carries a default flag.
bool hasDefaultFlag(const QString &kind);

// Adds an entry of `kind` for the session's shop and returns its id. A blank name gives
// "【kind】不能为空！". A ticked default clears the flag on the kind's other entries first,
// in the same transaction. Money accounts get their book balance set to the opening amount.
Result<qint64> add(Session &session, const QString &kind, const Entry &entry);

// A money account's name is unique in the shop: a second account of the same name is refused,
// on adding and on renaming.
// Changes the entry `id`. The opening amount and book balance of a money account never change.
Status modify(Session &session, const QString &kind, qint64 id, const Entry &entry);

// Removes the entry `id` (even when other records use its name); a money account whose book
// balance is not 0 is refused.
Status remove(Session &session, qint64 id);

// The SELECT of a page: the shop's entries of the kind ordered by id; for vehicle models,
// optionally only those of one brand (`brandId` other than "0" or empty).
QString listStatement(const QString &kind, const QString &brandId = QString());
// The values bound by listStatement.
QVariantList listValues(Session &session, const QString &kind, const QString &brandId = QString());

} // namespace dictionary
