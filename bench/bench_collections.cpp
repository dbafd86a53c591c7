// Receivables of a customer with 10,000 open sales documents, among 100,000 documents of 500
// other customers, on SQLite and PostgreSQL: listing that customer's open documents in the
// receivables window (first rows and footer shown), and a manual collection that covers half of
// them (allocated document by document, one partly paid), first as the operation alone and then
// from the window as a user does it ("全选", the collection, the list read again). Each run's
// collection is deleted again afterwards (not timed), which puts every document back, so every
// run finds the same database. Beside each figure the bare engine's: the same statements (the
// list) or the same writes in the fewest plain statements (the collection), on the same
// connection.
//
// Usage: bench_collections [--documents N] [--others N] [--runs N] [--folder DIR] [--reuse]
//                          [--pg "host=... port=... user=... password=..."]
// The generated shop is an installation the program can open (see the README).

#include "BenchDatabase.h"
#include "CollectionWindow.h"
#include "Collections.h"
#include "Connection.h"
#include "Dialect.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "SchemaDef.h"
#include "Session.h"
#include "Sql.h"
#include "SqlFilter.h"
#include "TData.h"
#include "Transaction.h"
#include "WindowBench.h"

#include <QApplication>
#include <QDate>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kCustomer = QStringLiteral("宏达汽车修理厂");

bool report(const Status &s)
{
    if (!s)
        std::fprintf(stderr, "%s\n", qPrintable(s.error()));
    return s.ok();
}

// The customer's documents and the others', settled on account a few days ago: amounts with
// cents, every other document of the other customers paid.
bool generate(const QSqlDatabase &db, int documents, int others)
{
    const QString shop = schema::shopCode();
    const QString day = QDate::currentDate().addDays(-5).toString(QStringLiteral("yyyy-MM-dd"));
    const QString sales =
        QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, zvtime, khmc, khmc_jm, "
                       "szzh, fkfs, fkfs_bs, C_xsje, C_ysf, C_yh, C_ysje, oper_zv) ");
    const QList<std::pair<QString, QVariantList>> statements = {
        {bench::counter(documents) + sales +
             QStringLiteral(
                 "SELECT 'XS-K-' || i, '0', '4', ?, '9:00:00', ?, 'HDQCXLC', '', '挂帐', "
                 "'0', 50 + i % 200 + (i % 7) / 100.0, 0, 0, 0, ? FROM n"),
         {day, kCustomer, shop}},
        {bench::counter(others) + sales +
             QStringLiteral("SELECT 'XS-Q-' || i, '0', '4', ?, '9:00:00', '客户' || (i % 500), "
                            "'KH' || (i % 500), '', '挂帐', '0', 80 + i % 300, 0, 0, "
                            "CASE WHEN i % 2 = 0 THEN 80 + i % 300 ELSE 0 END, ? FROM n"),
         {day, shop}},
        {bench::counter(500) +
             QStringLiteral("INSERT INTO Customer (khmc, khmc_jm, yck, oper_zv) SELECT '客户' || "
                            "i, 'KH' || i, 0, ? FROM n"),
         {shop}},
        {QStringLiteral("INSERT INTO Customer (khmc, khmc_jm, yck, oper_zv) VALUES (?, "
                        "'HDQCXLC', 0, ?)"),
         {kCustomer, shop}},
        // The cash account, unless the new installation's first entries brought it.
        {QStringLiteral("INSERT INTO DataDictionary (lb, mc, qcje, zmje, oper_zv) SELECT "
                        "'收支帐户', '现金', 0, 0, ? WHERE NOT EXISTS (SELECT 1 FROM "
                        "DataDictionary WHERE lb = '收支帐户' AND mc = '现金' AND oper_zv = ?)"),
         {shop, shop}},
    };
    for (const auto &[statement, values] : statements)
        if (!report(Status::from(sql::exec(db, statement, values))))
            return false;
    return report(sql::execAll(db, {QStringLiteral("ANALYZE Sales")}));
}

// The customer's open documents in id order, with what each owes.
struct Open
{
    QList<qint64> ids;
    QStringList numbers;
    QList<qint64> owedCents;
    qint64 totalCents = 0;
};

Result<Open> openDocuments(const QSqlDatabase &db, const Globals &g)
{
    const MoneySide &side = receivables();
    auto q =
        sql::exec(db,
                  QStringLiteral("SELECT id, zvcode, C_sq FROM Sales WHERE ") +
                      open_documents_condition(side) + QStringLiteral(" AND khmc = ? ORDER BY id"),
                  {g.ShopCode, kCustomer});
    if (!q)
        return Result<Open>::failure(q.error());
    Open o;
    while (q->next()) {
        o.ids << q->value(0).toLongLong();
        o.numbers << q->value(1).toString();
        o.owedCents << dialect::toCents(q->value(2).toDouble());
        o.totalCents += o.owedCents.last();
    }
    return o;
}

// Half the documents paid off and 12.34 of the next one.
qint64 halfCents(const Open &o)
{
    qint64 half = 0;
    for (qsizetype i = 0; i < o.ids.size() / 2; ++i)
        half += o.owedCents[i];
    return half + 1234;
}

// The bare engine's collection: the customer's open documents locked and read, the paid-off half
// credited in one statement, the partly paid one, the account, the history row; one transaction.
bool bareCollect(const QSqlDatabase &db, const Globals &g, const Open &o, qint64 paidCents)
{
    const bool pg = engineOf(db) == Engine::Postgres;
    const qsizetype half = o.ids.size() / 2;
    return report(inTransaction(db, [&]() -> Status {
        auto locked = sql::exec(db,
                                QStringLiteral("SELECT id, C_sq, C_ysje FROM Sales WHERE ") +
                                    open_documents_condition(receivables()) +
                                    QStringLiteral(" AND khmc = ? ORDER BY id") +
                                    (pg ? QStringLiteral(" FOR UPDATE") : QString()),
                                {g.ShopCode, kCustomer});
        if (!locked)
            return Status::failure(locked.error());
        while (locked->next())
            locked->value(0);
        if (Status s = Status::from(sql::exec(
                db,
                QStringLiteral("UPDATE Sales SET C_ysje = C_ysje + C_sq WHERE khmc = ? AND "
                               "oper_zv = ? AND id < ?"),
                {kCustomer, g.ShopCode, o.ids[half]}));
            !s)
            return s;
        if (Status s = Status::from(
                sql::exec(db, QStringLiteral("UPDATE Sales SET C_ysje = C_ysje + ? WHERE id = ?"),
                          {0.01 * 1234, o.ids[half]}));
            !s)
            return s;
        if (Status s = Status::from(sql::exec(
                db,
                QStringLiteral("UPDATE DataDictionary SET zmje = zmje + ? WHERE lb = '收支帐户' "
                               "AND mc = '现金' AND oper_zv = ?"),
                {double(paidCents) / 100.0, g.ShopCode}));
            !s)
            return s;
        return Status::from(sql::exec(
            db,
            QStringLiteral("INSERT INTO Sale_M_History (zvcode, khmc, C_bcjk_hj, szzh, jkrq, "
                           "oper_zv) VALUES (?, ?, ?, '现金', ?, ?)"),
            {o.numbers.mid(0, half + 1).join(u','), kCustomer, double(paidCents) / 100.0,
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), g.ShopCode}));
    }));
}

// Puts the bare collection back.
bool bareUndo(const QSqlDatabase &db, const Globals &g, qint64 paidCents)
{
    return report(sql::execAll(db, {QStringLiteral("UPDATE Sales SET C_ysje = 0 WHERE khmc = '") +
                                    kCustomer + QStringLiteral("'")})) &&
           report(Status::from(sql::exec(
               db,
               QStringLiteral("UPDATE DataDictionary SET zmje = zmje - ? WHERE lb = '收支帐户' "
                              "AND mc = '现金' AND oper_zv = ?"),
               {double(paidCents) / 100.0, g.ShopCode}))) &&
           report(sql::execAll(db, {QStringLiteral("DELETE FROM Sale_M_History")}));
}

// Deletes the program's collection again, which undoes it.
bool undo(const QSqlDatabase &db, const Globals &g)
{
    auto id = sql::scalar(db, QStringLiteral("SELECT MAX(id) FROM Sale_M_History"));
    if (!id)
        return report(Status::failure(id.error()));
    return report(Status::from(collection_delete(db, g, receivables(), id->toLongLong())));
}

ManualInput manualInput(const Open &o, qint64 paidCents)
{
    ManualInput in;
    in.ids = o.ids;
    in.numbers = o.numbers;
    in.parties = {kCustomer};
    in.shownTotal = double(o.totalCents) / 100.0;
    in.szzh = QStringLiteral("现金");
    in.fkfs = QStringLiteral("现金");
    in.jkrq = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    in.skr = QStringLiteral("测试员");
    in.bcfk = double(paidCents) / 100.0;
    return in;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int documents = 10000;
    int others = 100000;
    bench::Options options;
    options.runs = 11;
    const bool parsed =
        bench::parseOptions(app.arguments(), options, [&](const QStringList &args, int i) {
            if (i + 1 >= args.size())
                return -1;
            if (args[i] == u"--documents")
                documents = args[i + 1].toInt();
            else if (args[i] == u"--others")
                others = args[i + 1].toInt();
            else
                return -1;
            return i + 1;
        });
    if (!parsed)
        return 2;
    if (documents < 2 || others < 1) {
        std::fprintf(stderr, "--documents must be at least 2 and --others positive\n");
        return 2;
    }

    QTemporaryDir temp;
    const ServerParams base = bench::serverParams(options, temp.path());
    const QString name = QStringLiteral("bench_collect_%1_%2").arg(documents).arg(others);
    {
        auto db = bench::generatedDatabase(
            base, name, QStringLiteral("bench"), options.reuse,
            [&](const QSqlDatabase &existing) {
                auto n = sql::scalar(existing, QStringLiteral("SELECT count(*) FROM Sales"));
                return n && n->toInt() == documents + others;
            },
            [&](const QSqlDatabase &fresh) { return generate(fresh, documents, others); });
        if (!db) {
            std::fprintf(stderr, "%s\n", qPrintable(db.error()));
            return 1;
        }
    }
    connection::close(QStringLiteral("bench"));

    bench::ProgramShop shop(base, name, QStringLiteral("benchcollect"),
                            QStringLiteral("*zv161*zv162*"));
    if (!shop.open)
        return 1;
    Session &session = *shop.session;
    const Globals &globals = shop.globals;
    const QSqlDatabase db = session.db();
    if (engineOf(db) == Engine::Sqlite &&
        !report(sql::execAll(db, {QStringLiteral("PRAGMA synchronous=FULL")})))
        return 1;

    auto open = openDocuments(db, globals);
    if (!open || open->ids.size() != documents) {
        std::fprintf(stderr, "the customer's documents are not all open: %s\n",
                     open ? "some were paid" : qPrintable(open.error()));
        return 1;
    }
    const qint64 paidCents = halfCents(*open);
    std::printf("%s: one customer with %d open documents among %d of 500 others; "
                "a collection of %.2f of %.2f; %d runs\n",
                qPrintable(engineName(engineOf(db))), documents, others, paidCents / 100.0,
                open->totalCents / 100.0, options.runs);

    // The window's own condition: open documents whose customer name or initials contain the
    // name typed, as its search builds it (the matching names read first).
    const MoneySide &side = receivables();
    const auto bareList = [&] {
        return bench::timed([&] {
            SqlFilter filter(engineOf(db));
            filter.add(open_documents_condition(side), {globals.ShopCode});
            filter.addPartyName(db, side.headerTable, side.partyColumn, kCustomer, false,
                                globals.ShopCode);
            const QString condition = filter.condition();
            for (const QString &statement :
                 QStringList{QStringLiteral("SELECT COUNT(*), MAX(id), SUM(C_sfje), SUM(C_ysje), "
                                            "SUM(C_sq) FROM Sales WHERE ") +
                                 condition,
                             QStringLiteral("SELECT * FROM Sales WHERE ") + condition +
                                 QStringLiteral(" ORDER BY id LIMIT 200")}) {
                auto q = sql::exec(db, statement, filter.values());
                while (q && q->next())
                    q->value(0);
            }
        });
    };

    bench::Figure list{"list the customer's open documents", {}, {}};
    bench::Figure collect{"manual collection of half (the operation)", {}, {}};
    bench::Figure window{"the same from the window (select all, collect, list)", {}, {}};
    for (int run = 0; run < options.runs; ++run) {
        auto *w = new CollectionWindow(session, receivables_window());
        w->resize(1000, 700);
        w->show();
        bench::settle();
        w->findChild<DropDownSearch *>(side.partyColumn)->setText(kCustomer);
        list.ms << bench::timed([&] {
            w->search();
            bench::paint(w->grid());
        });
        list.bare << bareList();
        if (w->grid()->rowCount() != documents) {
            std::fprintf(stderr, "the window lists %d documents\n", w->grid()->rowCount());
            return 1;
        }

        const ManualInput in = manualInput(*open, paidCents);
        collect.ms << bench::timed([&] {
            auto done = collect_manually(db, globals, side, in);
            if (!done || done->kind != CollectionOutcome::Kind::Done)
                std::fprintf(stderr, "collection: %s\n",
                             done ? "refused" : qPrintable(done.error()));
        });
        if (!undo(db, globals))
            return 1;
        collect.bare << bench::timed([&] { bareCollect(db, globals, *open, paidCents); });
        if (!bareUndo(db, globals, paidCents))
            return 1;

        window.ms << bench::timed([&] {
            w->selectAll(true);
            ManualInput fromWindow = manualInput(*open, paidCents);
            static_cast<CollectionInput &>(fromWindow) = w->selectionInput();
            fromWindow.szzh = in.szzh;
            fromWindow.bcfk = in.bcfk;
            auto done = collect_manually(db, globals, side, fromWindow);
            if (!done || done->kind != CollectionOutcome::Kind::Done)
                std::fprintf(stderr, "collection from the window: %s\n",
                             done ? "refused" : qPrintable(done.error()));
            w->collected();
            bench::paint(w->grid());
        });
        if (!undo(db, globals))
            return 1;
        delete w;
        bench::settle();
    }
    bench::print(list, 52);
    bench::print(collect, 52);
    bench::print(window, 52);
    return 0;
}
