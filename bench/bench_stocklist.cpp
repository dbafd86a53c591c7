// The stock windows on a generated shop of 200,000 stock rows, on SQLite and PostgreSQL, as a
// user works them: the stock query's search with empty filters (first rows and footer shown),
// Ctrl+End, the memory with that list open and after it closes, saving one edited row with the
// list reloaded, the batch price change over the whole result, export of the list to .csv and
// .xlsx, the list printed to PDF, and the processor time of one keystroke of the sales window's
// part search. Beside each figure the bare engine's: the same
// statements run and read through Qt SQL without the windows.
//
// Usage: bench_stocklist [--rows N] [--runs N] [--folder DIR] [--reuse]
//                        [--pg "host=... port=... user=... password=..."]
// The generated shop is an installation the program can open (see the README).

#include "BenchDatabase.h"
#include "Connection.h"
#include "FooterGrid.h"
#include "GridExport.h"
#include "Installation.h"
#include "PrintJobs.h"
#include "Printing.h"
#include "ReportRenderer.h"
#include "SchemaDef.h"
#include "Session.h"
#include "Shell.h"
#include "Sql.h"
#include "StockEditing.h"
#include "StockShop.h"
#include "TData.h"
#include "TForm_kc_kccx.h"
#include "TForm_kc_kcxg.h"
#include "TForm_xs_xsd.h"
#include "WindowBench.h"
#include "WindowTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

class NoShell : public Shell
{
public:
    void reapplyRights() override {}
    void userChanged() override {}
    void parametersChanged() override {}
};

// Resident and peak resident memory of this process, in MB.
double memoryMb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
double rssMb()
{
    return memoryMb("VmRSS:");
}
double peakMb()
{
    return memoryMb("VmHWM:");
}
// Starts a new peak from the present resident size.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Runs a statement and reads every value of every row, as the bare engine's part of a figure.
double bareRead(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    return bench::timed([&] {
        auto q = sql::exec(db, statement, values);
        if (!q)
            return;
        q->setForwardOnly(true);
        const int n = q->record().count();
        while (q->next())
            for (int i = 0; i < n; ++i)
                q->value(i);
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures show as they come
    int rows = 200000;
    bench::Options options;
    options.runs = 5;
    const bool parsed = bench::parseOptionsWithRows(app.arguments(), options, rows);
    if (!parsed)
        return 2;

    QTemporaryDir temp;
    const ServerParams base = bench::serverParams(options, temp.path());
    const QString name = QStringLiteral("bench_shop_%1").arg(rows);
    {
        auto db = bench::stockDatabase(base, name, QStringLiteral("bench"), options.reuse, rows);
        if (!db) {
            std::fprintf(stderr, "%s\n", qPrintable(db.error()));
            return 1;
        }
    }
    connection::close(QStringLiteral("bench"));

    // The program's own data module and session on the generated installation.
    bench::ProgramShop program(base, name, QStringLiteral("benchlist"),
                               QStringLiteral("*zv74*zv78*zv80*"));
    if (!program.open)
        return 1;
    Session &session = *program.session;
    Globals &globals = program.globals;
    const QSqlDatabase db = session.db();
    NoShell shell;
    const WindowTable &windows = WindowTable::all();
    const QVariantList shop{globals.ShopCode};
    const QString listed = QStringLiteral("oper_zv = ? AND bs = '0'");
    auto count =
        sql::scalar(db, QStringLiteral("SELECT count(*) FROM Stock WHERE ") + listed, shop);
    std::printf("%s, %d stock rows, %d listed by the stock query; %d runs\n",
                qPrintable(engineName(engineOf(db))), rows, count ? count->toInt() : -1,
                options.runs);

    bench::Figure f1{"stock query F1, first rows and footer", {}, {}};
    bench::Figure end{"Ctrl+End", {}, {}};
    bench::Figure save{"save one edited row, list reloaded", {}, {}};
    bench::Figure batch{"batch price change, whole result", {}, {}};
    bench::Figure csv{"export .csv", {}, {}};
    bench::Figure xlsx{"export .xlsx", {}, {}};
    bench::Figure pdf{"list PDF of the whole stock", {}, {}};
    double rssBefore = 0, rssOpen = 0, rssClosed = 0, peakCsv = 0, peakXlsx = 0, peakPdf = 0;
    const QString footerStatement =
        QStringLiteral("SELECT COUNT(*), SUM(sl), SUM(jhje), SUM(sl_hjs), SUM(sl_tcs) FROM Stock "
                       "WHERE ") +
        listed;
    const QString pageStatement = QStringLiteral("SELECT ") + StockListWindow::selectedColumns() +
                                  QStringLiteral(" FROM Stock WHERE ") + listed +
                                  QStringLiteral(" ORDER BY id DESC");

    for (int run = 0; run < options.runs; ++run) {
        bench::settle();
        rssBefore = rssMb();
        auto *query = new TForm_kc_kccx(session, shell, windows);
        query->resize(1000, 700);
        query->show();
        bench::settle();
        FooterGrid *grid = query->grid();
        f1.ms << bench::timed([&] {
            query->search();
            bench::paint(grid);
        });
        f1.bare << bareRead(db, footerStatement, shop) +
                       bareRead(db, pageStatement + QStringLiteral(" LIMIT 200"), shop);
        grid->view()->setFocus();
        end.ms << bench::timed([&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            QApplication::sendEvent(grid->view(), &press);
            bench::paint(grid);
        });
        end.bare << bareRead(db,
                             QStringLiteral("SELECT ") + StockListWindow::selectedColumns() +
                                 QStringLiteral(" FROM Stock WHERE ") + listed +
                                 QStringLiteral(" ORDER BY id LIMIT 200"),
                             shop);
        // A second search, as a user presses F1 again.
        query->search();
        bench::paint(grid);
        rssOpen = qMax(rssOpen, rssMb());

        const QString dir = temp.path();
        resetPeak();
        csv.ms << bench::timed(
            [&] { export_grid(*grid, dir + QStringLiteral("/stock.csv"), ExportFormat::Csv); });
        peakCsv = qMax(peakCsv, peakMb() - rssMb());
        csv.bare << bareRead(db, pageStatement, shop);
        resetPeak();
        xlsx.ms << bench::timed(
            [&] { export_grid(*grid, dir + QStringLiteral("/stock.xlsx"), ExportFormat::Xlsx); });
        peakXlsx = qMax(peakXlsx, peakMb() - rssMb());
        if (run == 0) {
            resetPeak();
            pdf.ms << bench::timed([&] {
                auto tpl = report::load_print_template(session, QStringLiteral("kc"));
                if (!tpl) {
                    std::fprintf(stderr, "%s\n", qPrintable(tpl.error()));
                    return;
                }
                const report::Input input = report::list_print_input(
                    session, report::grid_dataset(*grid), QStringLiteral("库存清单"));
                const Status s = report::render_pdf(*tpl, input, dir + QStringLiteral("/kc.pdf"));
                if (!s)
                    std::fprintf(stderr, "%s\n", qPrintable(s.error()));
            });
            peakPdf = peakMb() - rssMb();
        }
        delete query;
        bench::settle();
        QCoreApplication::processEvents(); // the heap is trimmed once the window is gone
        rssClosed = qMax(rssClosed, rssMb());

        // The editing window: one row edited and saved, the list reloaded and back on the row;
        // then the batch price change over the whole result.
        auto *edit = new TForm_kc_kcxg(session, shell, windows);
        edit->resize(1000, 700);
        edit->show();
        bench::settle();
        edit->search();
        edit->grid()->setCurrentRow(1234);
        const std::optional<StockRow> loaded = edit->currentRow();
        if (loaded) {
            StockRow edited = *loaded;
            edited.xsdj = loaded->xsdj + 1;
            save.ms << bench::timed([&] {
                auto saved = stock_edit_save(db, globals, *loaded, edited, QStringLiteral("bench"));
                if (!saved)
                    std::fprintf(stderr, "%s\n", qPrintable(saved.error()));
                edit->reloadAll(loaded->id);
                bench::paint(edit->grid());
            });
        }
        edit->search();
        const StockSelection selection = edit->resultSelection();
        batch.ms << bench::timed([&] {
            auto n = stock_batch_price(db, globals, QStringLiteral("pfdj"), QStringLiteral("*"),
                                       1.1 + run / 100.0, selection);
            if (!n)
                std::fprintf(stderr, "%s\n", qPrintable(n.error()));
        });
        batch.bare << bench::timed([&] {
            sql::exec(db, QStringLiteral("UPDATE Stock SET dbdj = jhdj * ? WHERE ") + listed,
                      {1.1 + run / 100.0, globals.ShopCode});
        });
        delete edit;
        bench::settle();
    }
    // The sales window's part search: the processor time of each keystroke, the search and the
    // grid filled with what it found (the text index is loaded by a first search beforehand).
    bench::Figure keystroke{"sales part search, one keystroke (CPU)", {}, {}};
    {
        auto *sales = new TForm_xs_xsd(session, BillingClerk{});
        sales->show();
        bench::settle();
        auto *box = sales->findChild<QLineEdit *>(QStringLiteral("pjmc"));
        const auto type = [&](QChar c) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QCoreApplication::processEvents();
        };
        box->setFocus();
        type(u'x');
        for (int run = 0; run < options.runs; ++run) {
            for (const QString &term : {QStringLiteral("刹车片"), QStringLiteral("jylq"),
                                        QStringLiteral("滤芯"), QStringLiteral("sc")}) {
                box->clear();
                for (QChar c : term) {
                    const double before = cpuMs();
                    type(c);
                    keystroke.ms << cpuMs() - before;
                }
            }
        }
        delete sales;
        bench::settle();
    }
    bench::print(f1);
    bench::print(end);
    std::printf("%-40s %9.1f MB before, %.1f MB open, %.1f MB after closing\n", "resident memory",
                rssBefore, rssOpen, rssClosed);
    bench::print(save);
    bench::print(batch);
    bench::print(csv);
    std::printf("%-40s %9.1f MB above the resident size\n", "  peak memory of the .csv export",
                peakCsv);
    bench::print(xlsx);
    std::printf("%-40s %9.1f MB above the resident size\n", "  peak memory of the .xlsx export",
                peakXlsx);
    bench::print(pdf);
    std::printf("%-40s %9.1f MB above the resident size\n", "  peak memory of the PDF", peakPdf);
    std::printf("%-40s %9.1f ms median, %.1f ms 95th percentile\n", keystroke.what,
                bench::percentile(keystroke.ms, 0.5), bench::percentile(keystroke.ms, 0.95));
    program.data->close();
    return 0;
}
