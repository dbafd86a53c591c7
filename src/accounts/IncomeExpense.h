#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QString>

struct Globals;

// The income and expense register: entries of money received or paid outside sales and
// purchases, which move their money account only while audited.

struct IncomeExpenseEntry
{
    qint64 id = 0; // 0 for a new entry
    bool income = false;
    QString xmmc; // item
    double amount = 0.0;
    QString rq; // yyyy-MM-dd
    QString jsr, zffs, szzh, bz;
};

namespace incomenotice {
QString noItem();     // "【收支项目】不能为空！"
QString zeroAmount(); // "【金额】不能为零！"
QString audited();    // an audited entry is changed or deleted only after its audit is cancelled
} // namespace incomenotice

// Inserts (id 0) or updates an entry that is not audited; returns its id.
Result<qint64> income_expense_save(const QSqlDatabase &db, const Globals &globals,
                                   const IncomeExpenseEntry &entry);
// Deletes an entry that is not audited.
Status income_expense_delete(const QSqlDatabase &db, const Globals &globals, qint64 id);
// Audits (`audit` true) or cancels the audit of entry `id` in one transaction: claims the state
// change with a conditional update and, only when it changed the row, books the stored amount
// on the stored account (income in, expense out; the reverse on cancel). Whether it changed.
Result<bool> income_expense_audit(const QSqlDatabase &db, const Globals &globals, qint64 id,
                                  bool audit);
