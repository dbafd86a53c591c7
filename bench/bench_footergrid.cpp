// The footer grid and grid export with generated rows: loading, painting, sorting, refreshing
// and writing each export format. Beside the load, the bare engine (BareEngine: the sqlite3 C
// API on the same connection) reads the same rows, the floor that loading can approach.
// Usage: bench_footergrid [rows] (default 5000).

#include "BareEngine.h"
#include "FooterGrid.h"
#include "GridExport.h"
#include "Sql.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

template <typename F> void measure(const char *what, F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    std::printf("%-32s %8.1f ms\n", what, t.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, which is when Qt picks its platform plugin. A
    // platform chosen in the environment is kept, so the run can also be watched on a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 5000;

    // A :memory: database belongs to the connection that opened it, so the grid and the bare
    // engine both have to be given this db to see the rows.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        return 1;
    QStringList columns;
    QList<GridColumn> design;
    // Text and number columns alternate, t0, n0, t1, n1 and so on, which puts t0 at design[0] and
    // t1 at design[2] below.
    for (int c = 0; c < 10; ++c) {
        columns << QStringLiteral("t%1 text").arg(c)
                << QStringLiteral("n%1 double precision").arg(c);
        design << GridColumn(QStringLiteral("t%1").arg(c), QStringLiteral("文字%1").arg(c), 12)
               << GridColumn(QStringLiteral("n%1").arg(c), QStringLiteral("金额%1").arg(c))
                      .money()
                      .sum();
    }
    design[0] = design[0].total();
    design[2] = design[2].count();
    sql::execAll(db, {QStringLiteral("CREATE TABLE rows (id integer PRIMARY KEY, ") +
                      columns.join(u',') + u')'});
    // One transaction spans the inserts, so that SQLite does not commit after each row.
    db.transaction();
    QString insert = QStringLiteral("INSERT INTO rows VALUES (?");
    for (int c = 0; c < 20; ++c)
        insert += QStringLiteral(",?");
    insert += u')';
    for (int r = 0; r < rows; ++r) {
        // Row numbers start at 0 and serve as the id. Row 2 gets "配件名称2-3" in t3 and 2 * 1.25 + 3
        // = 5.5 in n3.
        QVariantList values{r};
        for (int c = 0; c < 10; ++c)
            values << QStringLiteral("配件名称%1-%2").arg(r).arg(c) << (r * 1.25 + c);
        sql::exec(db, insert, values);
    }
    db.commit();

    FooterGrid grid;
    grid.setColumns(design);
    grid.setSortable(true);
    grid.resize(1200, 700);
    grid.show();
    // Lets the events that show() queued run now, so that they are not charged to the load.
    QCoreApplication::processEvents();
    std::printf("%d rows x 20 columns\n", rows);
    measure("load", [&] { grid.load(db, QStringLiteral("SELECT * FROM rows ORDER BY id")); });
    BareEngine bare(db);
    measure("  bare: the same rows read", [&] {
        BareEngine::Rows read;
        // The row count is compared too, so that a short read is reported and not taken for a fast
        // one.
        if (!bare.exec("SELECT * FROM rows ORDER BY id", {}, &read) || read.size() != rows)
            std::fprintf(stderr, "bare: %s\n", qPrintable(bare.error()));
    });
    // Events left over from the load are handled inside the timing, and repaint() draws at once
    // where update() would only queue the drawing.
    measure("paint", [&] {
        QCoreApplication::processEvents();
        grid.view()->viewport()->repaint();
    });
    measure("reload keeping the row", [&] {
        grid.setCurrentRow(rows / 2);
        grid.reload(db);
    });
    measure("sort by a text column",
            [&] { grid.sortBy(QStringLiteral("t3"), Qt::DescendingOrder); });
    measure("sort by a number column",
            [&] { grid.sortBy(QStringLiteral("n3"), Qt::AscendingOrder); });
    measure("scroll to the end and paint", [&] {
        grid.setCurrentRow(rows - 1);
        QCoreApplication::processEvents();
        grid.view()->viewport()->repaint();
    });
    QTemporaryDir dir;
    // The cast relies on ExportFormat numbering its formats from 1 to 6. The files go to the
    // temporary folder, which is removed when main returns.
    for (int f = 1; f <= 6; ++f) {
        const auto format = static_cast<ExportFormat>(f);
        const QString name = QStringLiteral("export ") + export_extension(format);
        measure(qPrintable(name), [&] {
            export_grid(grid, dir.filePath(QStringLiteral("out.") + export_extension(format)),
                        format);
        });
    }
    return 0;
}
