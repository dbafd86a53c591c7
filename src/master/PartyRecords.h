#pragma once

#include "Result.h"

#include <QMap>
#include <QString>
#include <QVariant>

class Session;

// Customer and supplier records: both tables share one layout.
namespace parties {

enum class Kind
{
    Customer,
    Supplier
};

QString tableOf(Kind kind);
// The message for a blank name and for a name already taken.
QString blankNameMessage(Kind kind);
QString duplicateNameMessage(Kind kind);

// The editable columns of a record (names of the table's columns), in dialog order.
const QStringList &editableColumns();
// The columns only customers carry a meaning for (credit limit, pre-deposit, price level).
const QStringList &customerOnlyColumns();

// One record as the dialog gives it: column name → value. Flags are "1"/"0", money fields
// numbers, `sjbz` "A".."D" or "0".
using Record = QMap<QString, QVariant>;

// Saves a record: adds it when `id` is 0, otherwise updates row `id`. Refuses a blank name and a
// name used by another row of the same table in any shop. Recomputes the pinyin and Wubi
// initials from the name. When `k_g_bs` is "1" and the other table has no row of that name,
// creates it there with the same values (a customer made from a supplier gets no credit limit,
// pre-deposit or price level). Everything happens in one transaction. Returns the row's id.
Result<qint64> save(Session &session, Kind kind, qint64 id, const Record &record);

// Removes row `id`.
Status remove(Session &session, Kind kind, qint64 id);

// The search of the list window. Blank fields add nothing; `exact` switches from "contains"
// to equality. The name matches the name or either of its initials.
struct Search
{
    QString name, code, category, region, contact, phone, mobile, remark;
    bool exact = false;
};
struct Statement
{
    QString text;
    QVariantList values;
};
Statement searchStatement(Session &session, Kind kind, const Search &search);

} // namespace parties
