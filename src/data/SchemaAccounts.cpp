#include "SchemaTables.h"

namespace schema::tables {
namespace {

// One row per collection from customers (party column khmc) or payment to suppliers (gysmc):
// the settled document numbers joined with ",", the amount, who, how and into which account.
Table moneyHistory(const QString &name, const QString &party)
{
    Table t(name);
    t.id()
        .texts({QStringLiteral("zvcode"), party, party + QStringLiteral("_jm")})
        .real(QStringLiteral("C_bcjk_hj"))
        .texts({QStringLiteral("skr"), QStringLiteral("jsfs"), QStringLiteral("szzh"),
                QStringLiteral("jkrq"), QStringLiteral("jksj"), QStringLiteral("bz")})
        .audit()
        // What the collection did, so that deleting its row undoes it exactly: the amount
        // credited to each document ("id:amount;..."), the change of the customer's deposit
        // (NULL on rows written before these were kept) and the id of its discount entry.
        .text(QStringLiteral("credits"))
        .realNoDefault(QStringLiteral("yck_change"))
        .integer(QStringLiteral("discount_id"))
        .index({QStringLiteral("oper_zv"), QStringLiteral("jkrq")});
    return t;
}

Table incomeExpense()
{
    Table t(QStringLiteral("IncomeExpend"));
    t.id()
        .text(QStringLiteral("lb"))
        .text(QStringLiteral("zt"), 0, QStringLiteral("×"))
        .texts({QStringLiteral("xmmc"), QStringLiteral("xmmc_jm")})
        .reals({QStringLiteral("srje"), QStringLiteral("zcje")})
        .texts({QStringLiteral("rq"), QStringLiteral("jsr"), QStringLiteral("zffs"),
                QStringLiteral("szzh"), QStringLiteral("bz")})
        .audit()
        .index({QStringLiteral("oper_zv"), QStringLiteral("rq")});
    return t;
}

Table accountTransfers()
{
    Table t(QStringLiteral("TransferList"));
    t.id()
        .texts({QStringLiteral("zvdate"), QStringLiteral("zvtime"), QStringLiteral("szzh_c"),
                QStringLiteral("szzh_r")})
        .real(QStringLiteral("je"))
        .texts({QStringLiteral("czy"), QStringLiteral("bz")})
        .audit()
        .index({QStringLiteral("oper_zv"), QStringLiteral("zvdate")});
    return t;
}

// Sent SMS messages; the sending time is the database's.
Table sentMessages()
{
    Table t(QStringLiteral("Information"));
    t.id()
        .texts({QStringLiteral("mob"), QStringLiteral("info"), QStringLiteral("xm"),
                QStringLiteral("dw")})
        .dateTime(QStringLiteral("oper_time"), true)
        .audit();
    return t;
}

// The shop's registration at the SMS gateway (the password only as a hash).
Table gatewayRegistration()
{
    Table t(QStringLiteral("InformationNum"));
    t.id().texts({QStringLiteral("zchm"), QStringLiteral("zcmm")}).audit();
    return t;
}

Table phraseBook()
{
    Table t(QStringLiteral("infoCommonly"));
    t.id()
        .texts({QStringLiteral("bt"), QStringLiteral("bt_jm"), QStringLiteral("bt_wbjm"),
                QStringLiteral("nr")})
        .audit();
    return t;
}

Table memoBook()
{
    Table t(QStringLiteral("Memorandum"));
    t.id()
        .texts({QStringLiteral("zt"), QStringLiteral("nr"), QStringLiteral("sj"),
                QStringLiteral("zz"), QStringLiteral("tx"), QStringLiteral("tx_bs")})
        .audit()
        .index({QStringLiteral("oper_zv"), QStringLiteral("tx")});
    return t;
}

} // namespace

QList<Table> accounts()
{
    return {moneyHistory(QStringLiteral("Sale_M_History"), QStringLiteral("khmc")),
            moneyHistory(QStringLiteral("Storage_M_History"), QStringLiteral("gysmc")),
            incomeExpense(),
            accountTransfers(),
            sentMessages(),
            gatewayRegistration(),
            phraseBook(),
            memoBook()};
}

} // namespace schema::tables
