/*
 * A line edit that shows a result list fetched on request, together with the query that fills it.
 * Enter with the list closed emits searchRequested(); dropdown_search() then reads the box's text,
 * queries the table and hands the values to showResults(). The string list model keeps the last
 * results, so Down can reopen the list without another query. Choosing an entry goes through
 * pick(), which sets the text and emits picked().
 */
#include "DropDownSearch.h"

#include "Dialect.h"
#include "Globals.h"
#include "Sql.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QSqlRecord>
#include <QStringListModel>

DropDownSearch::DropDownSearch(QWidget *parent)
    : QLineEdit(parent), m_model(new QStringListModel(this)),
      m_completer(new QCompleter(m_model, this))
{
    // Not installed as the line edit's completer: the list changes only when the window searches,
    // not on every key.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setMaxVisibleItems(12);
    m_completer->setWidget(this);
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this,
            &DropDownSearch::pick);
}

void DropDownSearch::showResults(const QStringList &results)
{
    // The model is replaced even when the list stays closed, so results() matches the last call
    // and Down can open it later.
    m_model->setStringList(results);
    if (results.isEmpty() || !isVisible()) {
        closeDropDown();
        return;
    }
    m_completer->setCompletionPrefix(QString());
    QRect area = rect();
    // The list is at least 200 pixels wide: a box of 120 gets 200, a box of 300 keeps 300.
    area.setWidth(qMax(width(), 200));
    m_completer->complete(area);
    // The first row becomes the current one, so Enter picks it without an arrow key.
    if (QAbstractItemView *popup = m_completer->popup())
        popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
}

QStringList DropDownSearch::results() const
{
    return m_model->stringList();
}

bool DropDownSearch::isDroppedDown() const
{
    return m_completer->popup() && m_completer->popup()->isVisible();
}

void DropDownSearch::closeDropDown()
{
    if (m_completer->popup())
        m_completer->popup()->hide();
}

void DropDownSearch::pick(const QString &value)
{
    // The list is closed and the text set before the signal, so receivers of picked() see the box
    // in its final state.
    closeDropDown();
    setText(value);
    Q_EMIT picked(value);
}

void DropDownSearch::keyPressEvent(QKeyEvent *event)
{
    // Keys of the numeric keypad carry KeypadModifier; ignoring it lets the keypad's Enter search
    // too.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !isDroppedDown()) {
        QLineEdit::keyPressEvent(event); // returnPressed, editingFinished
        // Accepted so that Enter does not travel on to a parent dialog, which could press its
        // default button.
        event->accept();
        Q_EMIT searchRequested();
        return;
    }
    if (plain && event->key() == Qt::Key_Down && !isDroppedDown() && !results().isEmpty()) {
        showResults(results());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

Status dropdown_search(const QSqlDatabase &db, const Globals &globals, const QString &table,
                       const QString &column, DropDownSearch *box, const SqlOrder &order,
                       const QString &extraCondition, const QVariantList &extraValues)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return {};
    // Names cannot be bound as values and are joined into the SQL text, so they are checked before
    // anything is built.
    if (!dialect::isPlainIdentifier(table) || !dialect::isPlainIdentifier(column) ||
        !order.isValid())
        return Status::failure(QStringLiteral("下拉查找的表名、列名或排序列不正确"));
    // Only the companion columns the table really has are searched. (PostgreSQL keeps unquoted
    // names in lower case, and its catalog is asked by that name.)
    const Engine engine = engineOf(db);
    const QSqlRecord record = db.record(engine == Engine::Postgres ? table.toLower() : table);
    if (record.isEmpty())
        return Status::failure(QStringLiteral("表 %1 不存在").arg(table));
    if (record.indexOf(column) < 0)
        return Status::failure(QStringLiteral("表 %1 没有列 %2").arg(table, column));

    const QString pattern = dialect::containsPattern(text);
    QStringList alternatives;
    // The values must follow the order of the placeholders: the shop code, one pattern for each
    // searched column, then the extra values. A column name with only name_jm beside it gives the
    // shop code and two patterns.
    QVariantList values{globals.ShopCode};
    for (const QString &suffix : {QStringLiteral("_jm"), QStringLiteral("_wbjm")}) {
        if (record.indexOf(column + suffix) >= 0) {
            alternatives << dialect::likeCondition(engine, column + suffix);
            values << pattern;
        }
    }
    alternatives << dialect::likeCondition(engine, column);
    values << pattern;
    QString statement = QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                        QStringLiteral(" WHERE oper_zv = ? AND (") +
                        alternatives.join(QStringLiteral(" OR ")) + u')';
    if (!extraCondition.trimmed().isEmpty()) {
        // The brackets keep an OR inside the extra condition from reaching past the shop and text
        // conditions.
        statement += QStringLiteral(" AND (") + extraCondition + u')';
        values << extraValues;
    }
    // Distinct values. Another sort column counts per value by its least value when ascending
    // and its greatest when descending (by id descending: the newest use first).
    statement += QStringLiteral(" GROUP BY ") + column;
    QStringList orderTerms;
    // A grouped query can sort only by the grouped column or an aggregate. When searching name, a
    // term id descending becomes MAX(id) DESC, and a term name ascending becomes name ASC.
    for (const SqlOrder::Term &t : order.terms()) {
        const QString expr = t.column.compare(column, Qt::CaseInsensitive) == 0
                                 ? column
                                 : (t.direction == Qt::DescendingOrder ? QStringLiteral("MAX(")
                                                                       : QStringLiteral("MIN(")) +
                                       t.column + u')';
        orderTerms << expr + (t.direction == Qt::DescendingOrder ? QStringLiteral(" DESC")
                                                                 : QStringLiteral(" ASC"));
    }
    if (!orderTerms.isEmpty())
        statement += QStringLiteral(" ORDER BY ") + orderTerms.join(QStringLiteral(", "));

    auto q = sql::exec(db, statement, values);
    if (!q)
        return Status::failure(q.error());
    QStringList results;
    while (q->next())
        results << q->value(0).toString();
    // The focus moves only when there is something to choose; an empty result still goes to
    // showResults(), which closes a list left open.
    if (!results.isEmpty())
        box->setFocus();
    box->showResults(results);
    return {};
}
