// Load: several client programs at once, each reserving, filling, settling, settling again and
// voiding sales orders against the same few stock rows, for a fixed time. Afterwards the
// installation's integrity check (shopadmin check) must find nothing, and every stock row must
// hold its opening quantity less what the remaining documents posted.
//
//   bench_load [--pg "host=... user=... password=..."] [--clients 8] [--seconds 60] [--rows 20]
//
// Without --pg the clients share SQLite files in a temporary folder.
#include "BenchDatabase.h"
#include "ConnectionSettings.h"
#include "Documents.h"
#include "Globals.h"
#include "Installation.h"
#include "Messages.h"
#include "SalesLines.h"
#include "Settlement.h"
#include "Sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Sales take whole pieces, so the quantities stay exact in a double and the final stock comparison
// needs no tolerance.
constexpr double kOpening = 100000;
constexpr double kPrice = 30;
// The seeding in main enters this name in DataDictionary and settle() books on it, so both have to
// use the same text.
const QString kAccount = QStringLiteral("现金");
const QString kSettings = QStringLiteral("connection.ini");

// The load's own settings: its own database prefix on a server, so that it never meets an
// installation's databases; the built-in account set is where the clients work.
ConnectionSettings loadSettings(const bench::Options &options, const QString &folder)
{
    const ServerParams p = bench::serverParams(options, folder + QStringLiteral("/work/Data"));
    ConnectionSettings s;
    s.engine = p.engine;
    s.workFolder = folder + QStringLiteral("/work");
    s.host = p.host;
    s.port = p.port;
    s.user = p.user;
    s.password = p.password;
    s.databasePrefix = QStringLiteral("benchload_");
    return s;
}

// Notices a client would show (a number taken meanwhile, a lock refused) are counted, not shown.
class CountingHook : public MessageHook
{
public:
    int notices = 0;
    bool notice(const QString &, const QString &, MessageIcon) override
    {
        ++notices;
        return true;
    }
    // Questions are declined and input requests get no value, so a client never waits for somebody
    // to answer.
    bool confirm(const QString &, const QString &, MessageIcon) override { return false; }
    std::optional<QString> input(const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
};

// A client fills one of these for itself, and the parent adds the clients' printed figures into
// another. The times are pooled there, so the percentiles cover the settlements of the whole run.
struct ClientFigures
{
    int documents =
        0; // went the whole way: reserved, filled, settled, settled again, voided or kept
    int voided = 0;
    int taken = 0;  // reservations that found their number taken and tried again
    int errors = 0; // operations that failed
    QList<double> settleMs;
};

// Settles the document for the given parts amount, of which received may be less. The time is
// appended before the outcome is looked at, so a failed settlement is among the times as well.
Status settle(const QSqlDatabase &db, const Globals &g, const QString &number,
              const DocumentParty &party, double parts, double received, QList<double> &times)
{
    SettlementInput in;
    in.zvcode = number;
    in.zvdate = g.today().toString(QStringLiteral("yyyy-MM-dd"));
    in.money.pjje = parts;
    in.money.paymentFlag = QStringLiteral("1");
    // Runs while the parts amount and the payment flag are set but the amount received is not;
    // that is filled in afterwards.
    in.money.recompute();
    in.money.bcfk = received;
    in.fkfs = kAccount;
    in.fplx = QStringLiteral("普通发票");
    in.szzh = kAccount;
    in.party = party;
    // The clock starts after the input is built, so the figure is that of sales_settle() alone.
    QElapsedTimer t;
    t.start();
    auto settled = sales_settle(db, g, in);
    times << t.nsecsElapsed() / 1e6;
    return Status::from(settled);
}

// One client program: works until the time is up, then prints its figures.
int runClient(int index, const QString &settingsPath, int seconds)
{
    // A client is a process of its own and shares no memory with the parent, so it learns the
    // database from the settings file that the parent saved.
    auto settings = ConnectionSettings::load(settingsPath);
    if (!settings) {
        std::fprintf(stderr, "%s\n", qPrintable(settings.error()));
        return 1;
    }
    // Declared before the scoped installer and so destroyed after it: the hook outlives its
    // installation.
    CountingHook hook;
    ScopedMessageHook installed(&hook);
    ClientFigures f;
    {
        // The enclosing block ends before connection::close() below. The database handle, the
        // query and the model are gone by then; Qt warns about a connection removed while handles
        // to it remain.
        auto opened = connection::open(settings->serverParams(), QStringLiteral("zvqpdata"),
                                       QStringLiteral("client"));
        if (!opened) {
            std::fprintf(stderr, "%s\n", qPrintable(opened.error()));
            return 1;
        }
        const QSqlDatabase db = *opened;
        QList<qint64> rows;
        auto q = sql::exec(db, QStringLiteral("SELECT id FROM Stock ORDER BY id"));
        while (q && q->next())
            rows << q->value(0).toLongLong();
        // User, name and token are built from the index, so no two clients share them: client 0 is
        // user C0 with the token load-client-0.
        Globals g;
        g.CurrentUserCode = QStringLiteral("C%1").arg(index);
        g.CurrentUserName = QStringLiteral("收银%1").arg(index);
        g.InstanceToken = QStringLiteral("load-client-%1").arg(index);
        g.ComputerIP = QStringLiteral("10.0.0.%1").arg(index + 1);
        g.setToday(QDate::currentDate());
        // Serial-only numbers: a day's numbering (999 documents) would not last the run.
        g.parameters.insert(QStringLiteral("code"), QStringLiteral("0"));
        // Three customer names are shared out by index % 3, so clients 0, 3 and 6 sell to the same
        // customer.
        const DocumentParty party{
            QStringLiteral("客户%1").arg(index % 3), {}, {}, g.CurrentUserName};
        // The seed depends on the index alone, 17 for client 0 and 7936 for client 1. A client
        // thus draws the same random sequence in each run, though the timing between clients still
        // differs.
        QRandomGenerator random(quint32(index) * 7919u + 17u);
        // Counts and prints the failure but does not end the client. One error is enough to make
        // its exit code 1, which fails the whole benchmark.
        const auto fail = [&](const QString &what, const QString &error) {
            ++f.errors;
            std::fprintf(stderr, "client %d: %s: %s\n", index, qPrintable(what), qPrintable(error));
        };
        // Gives back the line's amount for the caller's running total, or nothing if the line was
        // not added, so that a failed line does not count as money.
        const auto addLine = [&](const QString &number) -> std::optional<double> {
            SalesLine line;
            line.glid_kc = rows[random.bounded(int(rows.size()))];
            line.pjbm = QStringLiteral("P-%1").arg(line.glid_kc);
            line.pjmc = QStringLiteral("刹车片");
            // bounded(3) yields 0 to 2, so a line sells 1 to 3 pieces and is worth 30, 60 or 90.
            line.sl = 1 + random.bounded(3);
            line.jhdj = 12;
            line.xsdj = line.kddj = kPrice;
            if (auto id = sales_line_add(db, g, number, line); !id) {
                fail(QStringLiteral("line"), id.error());
                return std::nullopt;
            }
            return line.sl * kPrice;
        };

        // One model serves the whole run and goes from document to document, since next() and
        // voidDocument() also go on to the following reservation.
        DocumentModel model(db, g, DocumentKind::SalesOrder);
        QElapsedTimer clock;
        clock.start();
        // The clock is read between documents, not within one. A document begun just before the
        // end is still completed, so a client can run a little past its time.
        while (clock.elapsed() < qint64(seconds) * 1000) {
            // Reserves only when the model holds no lock, as at the start or when the last move to
            // a new document brought none.
            if (!model.holdsLock()) {
                auto r = model.reserve();
                if (!r) {
                    fail(QStringLiteral("reserve"), r.error());
                    continue;
                }
                // Another client was quicker with this number. That is expected under load, so it
                // is counted apart from the errors, and the next pass tries again if time is left.
                if (*r == DocumentModel::Reserved::NumberTaken) {
                    ++f.taken;
                    continue;
                }
                if (*r != DocumentModel::Reserved::Ready) {
                    fail(QStringLiteral("reserve"), QStringLiteral("lock refused"));
                    continue;
                }
            }
            const QString number = model.number();
            double parts = 0;
            bool ok = true;
            // The number of lines, 2 to 5, is drawn once in the loop's initialiser. Three lines of
            // 1, 2 and 3 pieces make parts 30 + 60 + 90 = 180. The first failed line ends the
            // loop.
            for (int i = 0, n = 2 + random.bounded(4); i < n && ok; ++i) {
                const auto amount = addLine(number);
                ok = amount.has_value();
                parts += amount.value_or(0);
            }
            // Reports a failed operation and turns its outcome into a bool, so that the steps
            // below can be chained.
            const auto step = [&](const QString &what, const Status &done) {
                if (!done)
                    fail(what, done.error());
                return done.ok();
            };
            // Settled, then opened again with one more line and settled again with a new amount.
            ok = ok && step(QStringLiteral("save"), Status::from(model.saveHeader(party)));
            // Because && stops at the first false, settle() is not even called once an earlier
            // step has failed. This first settlement is paid in full.
            ok = ok && step(QStringLiteral("settle"),
                            settle(db, g, number, party, parts, parts, f.settleMs));
            if (ok) {
                const auto more = addLine(number);
                ok = more.has_value();
                parts += more.value_or(0);
            }
            // Half is received this time. With parts of 180 and a further line of 60, the document
            // is settled again for 240 with 120 paid.
            ok = ok && step(QStringLiteral("settle again"),
                            settle(db, g, number, party, parts, parts / 2, f.settleMs));
            // A document that failed on the way is closed and left out of the documents figure;
            // its failure has already been counted.
            if (!ok) {
                if (Status s = model.close(party); !s)
                    fail(QStringLiteral("close"), s.error());
                continue;
            }
            // Every third document is voided; the others stay settled and leave the window.
            const bool voiding = random.bounded(3) == 0;
            // Either call finishes this document and answers with the state of the next
            // reservation, which is why both results are handled alike.
            auto next = voiding ? model.voidDocument() : model.next();
            if (!next) {
                fail(voiding ? QStringLiteral("void") : QStringLiteral("next"), next.error());
                continue;
            }
            ++f.documents;
            f.voided += voiding ? 1 : 0;
            // The number taken here is that of the following document. The finished one still
            // counts, and the next pass deals with the reservation.
            if (*next == DocumentModel::Reserved::NumberTaken)
                ++f.taken;
        }
        // The last next() or voidDocument() may have reserved a document that nobody will fill, so
        // the model is closed while its connection is still open.
        if (Status s = model.close(party); !s)
            fail(QStringLiteral("close"), s.error());
    }
    connection::close(QStringLiteral("client"));
    // The parent reads this line by position: the word and four numbers, five words in all. A
    // change of order or number has to be made in main's reading loop too.
    std::printf("figures %d %d %d %d\n", f.documents, f.voided, f.taken, f.errors);
    QStringList times;
    for (double t : f.settleMs)
        times << QString::number(t, 'f', 3);
    // The times stay on one line, separated by spaces, as the parent splits them. Without
    // settlements the line holds just the word and adds nothing.
    std::printf("times %s\n", qPrintable(times.join(u' ')));
    return f.errors == 0 ? 0 : 1;
}

// Stock rows whose quantity is not the opening less what the remaining documents posted.
Result<QStringList> stockDisagreements(const QSqlDatabase &db)
{
    // COALESCE turns the missing sum of a stock row that was never sold into 0, so such a row is
    // expected to hold its full opening quantity.
    auto q = sql::exec(db, QStringLiteral("SELECT s.id, s.sl, (SELECT COALESCE(SUM(l.sl_s), 0) "
                                          "FROM SalesList l WHERE l.glid_kc = s.id AND "
                                          "l.kd_bs = '1') FROM Stock s ORDER BY s.id"));
    if (!q)
        return Result<QStringList>::failure(q.error());
    QStringList wrong;
    while (q->next()) {
        // With 250 pieces posted, a row must hold 100000 - 250 = 99750.
        const double expected = kOpening - q->value(2).toDouble();
        if (q->value(1).toDouble() != expected)
            wrong << QStringLiteral("row %1: %2, expected %3")
                         .arg(q->value(0).toString(), q->value(1).toString())
                         .arg(expected);
    }
    return wrong;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program starts itself again as its clients, with the index, settings path and seconds in
    // this order. This is tested before the options are parsed, because the callback below refuses
    // --client.
    if (args.size() >= 5 && args[1] == u"--client")
        return runClient(args[2].toInt(), args[3], args[4].toInt());

    bench::Options options;
    int clients = 8;
    int seconds = 60;
    int stockRows = 20;
    const bool parsed = bench::parseOptions(args, options, [&](const QStringList &a, int i) {
        // The callback answers with the index of the value it consumed, or -1 for an unknown
        // option or one without a value.
        if (i + 1 >= a.size())
            return -1;
        if (a[i] == u"--clients")
            clients = a[i + 1].toInt();
        else if (a[i] == u"--seconds")
            seconds = a[i + 1].toInt();
        else if (a[i] == u"--rows")
            stockRows = a[i + 1].toInt();
        else
            return -1;
        return i + 1;
    });
    // toInt() gives 0 for text that is not a number, so "--clients abc" is refused here as well.
    if (!parsed || clients < 1 || seconds < 1 || stockRows < 1)
        return 2;

    // Holds the settings file and, on SQLite, the databases. It has to live until the clients and
    // both checks are done, and is removed when main returns.
    QTemporaryDir folder;
    const ConnectionSettings settings = loadSettings(options, folder.path());
    const QString settingsPath = folder.filePath(kSettings);
    const ServerParams params = settings.serverParams();
    // A run that was broken off can leave its database on the server, since the drop at the end
    // was not reached. It has to go before the installation is made anew.
    if (auto exists = connection::exists(params, QStringLiteral("zvqpdata")); exists && *exists)
        connection::drop(params, QStringLiteral("zvqpdata"));
    // The settings are needed on disk and not just in memory: the clients and shopadmin are
    // separate processes that read this file.
    if (Status s = settings.save(settingsPath); !s) {
        std::fprintf(stderr, "%s\n", qPrintable(s.error()));
        return 1;
    }
    if (auto made = installation::initialise(settings); !made) {
        std::fprintf(stderr, "%s\n", qPrintable(made.error()));
        return 1;
    }
    // Twenty stock rows every client sells from, and the cash account every settlement books on.
    const auto seed = [&]() -> Status {
        // The handle lives inside the lambda, so it is gone when the "setup" connection is closed
        // after the call.
        auto db = connection::open(params, QStringLiteral("zvqpdata"), QStringLiteral("setup"));
        if (!db)
            return Status::failure(db.error());
        // One INSERT carries the stock rows, with six placeholders and six bound values per row in
        // the order of the column list. Twenty rows bind 120 values.
        QStringList values;
        QVariantList bound;
        for (int i = 0; i < stockRows; ++i) {
            values << QStringLiteral("(?, ?, ?, ?, ?, ?)");
            bound << QStringLiteral("P-%1").arg(i) << QStringLiteral("刹车片") << kOpening << 12.0
                  << kPrice << QStringLiteral("@ZORVANE@");
        }
        if (auto r = sql::exec(*db,
                               QStringLiteral("INSERT INTO Stock (pjbm, pjmc, sl, jhdj, xsdj, "
                                              "oper_zv) VALUES ") +
                                   values.join(u','),
                               bound);
            !r)
            return Status::failure(r.error());
        return Status::from(
            sql::exec(*db,
                      // Unless the new installation's first entries brought it.
                      QStringLiteral("INSERT INTO DataDictionary (lb, mc, qcje, zmje, oper_zv) "
                                     "SELECT '收支帐户', ?, 0, 0, '@ZORVANE@' WHERE NOT EXISTS "
                                     "(SELECT 1 FROM DataDictionary WHERE lb = '收支帐户' AND "
                                     "mc = ? AND oper_zv = '@ZORVANE@')"),
                      {kAccount, kAccount}));
    };
    // The outcome is kept until the connection is closed, so that it is closed after a failure
    // too.
    const Status seeded = seed();
    connection::close(QStringLiteral("setup"));
    if (!seeded) {
        std::fprintf(stderr, "%s\n", qPrintable(seeded.error()));
        return 1;
    }

    std::printf("%d clients for %d s on %s, %d stock rows of %.0f pieces\n", clients, seconds,
                qPrintable(engineName(params.engine)), stockRows, kOpening);
    // Shows the heading before the long wait, even when the output goes to a pipe or a file and is
    // buffered.
    std::fflush(stdout);
    QList<QProcess *> running;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < clients; ++i) {
        auto *p = new QProcess(&app);
        // The figures are parsed from standard output, so error messages must not be mixed into
        // it.
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--client"), QString::number(i), settingsPath,
                  QString::number(seconds)});
        running << p;
    }
    ClientFigures all;
    bool clientsOk = true;
    for (int i = 0; i < clients; ++i) {
        QProcess *p = running[i];
        // Waits without a limit, one client after the other. They run side by side, so the loop
        // lasts about as long as the slowest.
        p->waitForFinished(-1);
        const QString err = QString::fromUtf8(p->readAllStandardError()).trimmed();
        if (!err.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(err));
        clientsOk = clientsOk && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        for (const QString &line : QString::fromUtf8(p->readAllStandardOutput()).split(u'\n')) {
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            // value(0) gives an empty string for a blank line, where words[0] would be out of
            // range. Lines that start with neither word are ignored.
            if (words.value(0) == u"figures" && words.size() == 5) {
                all.documents += words[1].toInt();
                all.voided += words[2].toInt();
                all.taken += words[3].toInt();
                all.errors += words[4].toInt();
            } else if (words.value(0) == u"times") {
                for (int w = 1; w < words.size(); ++w)
                    all.settleMs << words[w].toDouble();
            }
        }
    }
    // Taken before the checks, so these do not lower the rate. The start of the client processes
    // is included.
    const double elapsed = wall.elapsed() / 1000.0;

    // The installation's own check, as an administrator runs it.
    QProcess check;
    check.start(QStringLiteral(SHOPADMIN_PATH),
                {QStringLiteral("--config"), settingsPath, QStringLiteral("check")});
    // The check runs after the last client has ended, so it sees the database at rest. Its exit
    // code decides, and its text is only printed.
    check.waitForFinished(-1);
    const QString checkOut = QString::fromUtf8(check.readAllStandardOutput()).trimmed();
    const bool checkClean = check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;

    // A database that cannot be opened or read becomes an entry in the list, so it counts as a
    // disagreement and not as a pass.
    const auto verify = [&]() -> QStringList {
        auto db = connection::open(params, QStringLiteral("zvqpdata"), QStringLiteral("verify"));
        auto wrong = db ? stockDisagreements(*db) : Result<QStringList>::failure(db.error());
        return wrong ? *wrong : QStringList{wrong.error()};
    };
    const QStringList wrongStock = verify();
    connection::close(QStringLiteral("verify"));

    std::printf("documents: %d in %.1f s (%.1f per second), %d of them voided; numbers found "
                "taken: %d; errors: %d\n",
                all.documents, elapsed, all.documents / elapsed, all.voided, all.taken, all.errors);
    // Without a single settlement there is no maximum to dereference, so the line is left out.
    if (!all.settleMs.isEmpty())
        std::printf("settlements: %lld, median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                    static_cast<long long>(all.settleMs.size()),
                    bench::percentile(all.settleMs, 0.5), bench::percentile(all.settleMs, 0.95),
                    *std::max_element(all.settleMs.begin(), all.settleMs.end()));
    std::printf("shopadmin check: %s\n%s\n", checkClean ? "clean" : "FOUND PROBLEMS",
                qPrintable(checkOut));
    std::printf("stock rows: %s\n", wrongStock.isEmpty()
                                        ? "every row is its opening less what was posted"
                                        : qPrintable(wrongStock.join(QStringLiteral("; "))));
    // The server would keep the database, whereas the SQLite files go with the temporary folder.
    // The connections opened here are closed by now.
    if (params.engine == Engine::Postgres)
        connection::drop(params, QStringLiteral("zvqpdata"));
    return clientsOk && checkClean && wrongStock.isEmpty() ? 0 : 1;
}
