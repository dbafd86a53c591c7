/*
 * Lists the lines of a source document and imports the typed part of them into the target
 * document. listLines() reads the lines and merges in m_chosen, which holds the typed quantities
 * by line id; quantityTyped() checks an entry and stores it in both the map and the grid. import()
 * checks the listed rows against what is left, asks for confirmation and writes them in one call.
 * The database step can still refuse, and the dialog then stays open with its quantities.
 */
#include "ImportLinesDialog.h"

#include "DatabaseError.h"
#include "Dialect.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "Session.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

ImportLinesDialog::ImportLinesDialog(Session &session, Setup setup, const QString &source,
                                     bool readOnly, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_setup(std::move(setup)), m_source(source),
      m_readOnly(readOnly)
{
    // The setup parameter has been moved from, so everything from here on reads m_setup.
    setObjectName(m_setup.className);
    setCaption(m_setup.caption);
    m_grid = new FooterGrid(this);
    m_grid->setObjectName(m_setup.gridName);
    m_grid->setColumns({GridColumn("pjbm", "配件编码", 14), GridColumn("pjmc", "配件名称", 16),
                        GridColumn("cx", "车型"), GridColumn("sl", "数量", 7),
                        GridColumn("sl_r", "己转数量", 7), GridColumn("sl_w", "未转数量", 7),
                        GridColumn("sl_b", "本次转入", 7), m_setup.price,
                        GridColumn("cd", "产地", 8), GridColumn("dw", "单位", 5),
                        GridColumn("ck", "仓库", 8), GridColumn("hw", "货位", 8),
                        GridColumn("pjgg", "配件规格"), GridColumn("pjbz", "配件备注", 20)});
    m_all = new QCheckBox(m_setup.showAll, this);
    m_all->setObjectName(m_setup.showAllName);
    m_import = new QPushButton(m_setup.button, this);
    m_import->setObjectName(m_setup.buttonName);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_all);
    buttons->addStretch();
    buttons->addWidget(m_import);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(900, 420);

    if (m_readOnly) {
        // The box is ticked before its signal is connected, so no query runs in the constructor;
        // firstShow() does the first listing.
        m_all->setChecked(true);
        m_all->setEnabled(false);
        m_import->setEnabled(false);
    } else {
        m_grid->setEditableColumn(QStringLiteral("sl_b"), [this](int row, const QString &text) {
            quantityTyped(row, text);
        });
    }
    connect(m_all, &QCheckBox::toggled, this, &ImportLinesDialog::listLines);
    connect(m_import, &QPushButton::clicked, this, &ImportLinesDialog::import);
}

void ImportLinesDialog::firstShow()
{
    listLines();
    m_grid->view()->setFocus();
}

void ImportLinesDialog::listLines()
{
    auto lines = import_lines(m_session.db(), m_session.globals(), *m_setup.source, m_source,
                              m_all->isChecked());
    if (!database_ok(lines)) {
        m_grid->clear();
        return;
    }
    QList<QVariantList> rows;
    // Every listing starts from fresh rows, so the typed quantity is put back by line id, with 0
    // for a line nobody has typed into.
    for (const ImportLine &l : *lines)
        rows << QVariantList{
            l.id,    l.pjbm, l.pjmc, l.cx, l.sl, l.sl_r, l.sl_w, m_chosen.value(l.id, 0.0),
            l.price, l.cd,   l.dw,   l.ck, l.hw, l.pjgg, l.pjbz};
    // The names must match the order of the values above one for one. The id is not among the
    // displayed columns, but import() and quantityTyped() read it back from the row.
    m_grid->showRows({QStringLiteral("id"), QStringLiteral("pjbm"), QStringLiteral("pjmc"),
                      QStringLiteral("cx"), QStringLiteral("sl"), QStringLiteral("sl_r"),
                      QStringLiteral("sl_w"), QStringLiteral("sl_b"), m_setup.price.field,
                      QStringLiteral("cd"), QStringLiteral("dw"), QStringLiteral("ck"),
                      QStringLiteral("hw"), QStringLiteral("pjgg"), QStringLiteral("pjbz")},
                     std::move(rows));
}

void ImportLinesDialog::quantityTyped(int row, const QString &text)
{
    const QString typed = text.trimmed();
    // An emptied cell counts as 0, which takes the line out of the import; text that is not a
    // number gives no value and is refused below.
    const auto quantity =
        typed.isEmpty() ? std::optional<double>(0.0) : dialect::parseNumber(typed);
    // An entry such as -2 or "abc" is reported and changes neither the map nor the grid value.
    if (!quantity || *quantity < 0.0) {
        msg::notice(quantity ? QStringLiteral("本次转入数量不能小于零！")
                             : dialect::numberRefusal(typed));
        return;
    }
    // The line id is the key because row numbers shift when the list switches between open lines
    // and all lines.
    m_chosen.insert(m_grid->value(row, QStringLiteral("id")).toLongLong(), *quantity);
    m_grid->setValue(row, QStringLiteral("sl_b"), *quantity);
}

void ImportLinesDialog::import()
{
    if (m_readOnly)
        return;
    QList<std::pair<qint64, double>> quantities;
    qint64 total = 0;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const double chosen = m_grid->value(r, QStringLiteral("sl_b")).toDouble();
        // A negative remainder counts as nothing left, so -2 allows an import of 0.
        const double left = std::max(0.0, m_grid->value(r, QStringLiteral("sl_w")).toDouble());
        const qint64 id = m_grid->value(r, QStringLiteral("id")).toLongLong();
        // Both sides are compared as integers, so tiny floating point differences do not decide.
        // With 3 typed and 2 left, the entry is cut to 2 in the map and the grid, the cell becomes
        // current and nothing is imported until the button is pressed again.
        if (dialect::toCents(chosen) > dialect::toCents(left)) {
            msg::notice(importnotice::overRemaining());
            m_chosen.insert(id, left);
            m_grid->setValue(r, QStringLiteral("sl_b"), left);
            m_grid->setCurrentRow(r);
            m_grid->view()->setCurrentIndex(
                m_grid->view()->model()->index(r, column_index(*m_grid, QStringLiteral("sl_b"))));
            return;
        }
        total += dialect::toCents(chosen);
        // Lines with quantity 0 are left out of the write.
        if (dialect::toCents(chosen) != 0)
            quantities.append({id, chosen});
    }
    // Typed quantities cannot be negative, so they cannot cancel out: a total of 0 means that no
    // line was chosen.
    if (total == 0) {
        msg::notice(importnotice::nothingChosen(m_setup.target));
        return;
    }
    if (!msg::confirm(importnotice::confirmPartial(m_setup.target)))
        return;
    auto outcome = import_partial(m_session.db(), m_session.globals(), *m_setup.source,
                                  m_setup.number, m_source, quantities);
    if (!database_ok(outcome))
        return;
    switch (outcome->kind) {
    case ImportOutcome::Kind::LockRefused:
        // The dialog stays open with the typed quantities, so the import can be tried again.
        msg::notice(outcome->notice);
        return;
    case ImportOutcome::Kind::OverRemaining:
        // Another computer imported some of it meanwhile: what is left now.
        msg::notice(importnotice::overRemaining());
        // The map is corrected before listLines(), which fills the column from it: 5 typed with 3
        // remaining comes back as 3.
        m_chosen.insert(outcome->lineId, outcome->remaining);
        listLines();
        return;
    case ImportOutcome::Kind::Imported:
        break;
    }
    // The callback is optional, and it receives the source's party before the dialog closes.
    if (m_setup.imported)
        m_setup.imported(outcome->party);
    accept();
}
