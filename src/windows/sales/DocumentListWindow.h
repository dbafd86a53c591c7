#pragma once

#include "ListWindow.h"

#include <QMap>

class QCheckBox;

#include <functional>
#include <utility>

// The frame of the document lists and histories of both sides (purchase and sales): a party
// filter with its drop-down, the kind boxes of the part histories, the lines of the current
// document in a second grid, the part or document a calling window hands over, and the search
// at once when it asks for one.
class DocumentListWindow : public ListWindow
{
    Q_OBJECT
public:
    FooterGrid *detailGrid() const { return m_detail; }

protected:
    DocumentListWindow(Session &session, const ListWindowSetup &setup, QWidget *parent = nullptr);

    // A party box that lists the names of `table` (column khmc) on Enter.
    DropDownSearch *addPartyFilter(const QString &label, const QString &objectName,
                                   const QString &table);
    // "选择查询类别:" with one box per kind (prefix, caption) above the grid, ticked as `ticked`
    // says; a double click on the caption ticks them all.
    void addKindBoxes(const QList<std::pair<QString, QString>> &kinds,
                      const std::function<bool(const QString &)> &ticked,
                      const QString &caption = QStringLiteral("选择查询类别:"));
    QCheckBox *kindBox(const QString &prefix) const { return m_kinds.value(prefix); }
    // The number contains one of the ticked kinds; false (and the grid emptied) when none is.
    bool addTickedKinds(SqlFilter &filter);
    // The number contains the kind's prefix (nothing for an empty kind).
    static void addKind(SqlFilter &filter, const QString &kind);

    // A second grid under the list with the lines of the current document, read by `lines`.
    FooterGrid *addDetailGrid(const QString &objectName, const QList<GridColumn> &columns,
                              std::function<ListQuery(const QString &number)> lines);
    // The part code and name and the number a calling window hands over, into their boxes.
    void prefill(const QString &pjbm, const QString &pjmc, const QString &number);
    // Searches once the window shows; over all dates when `allTime`.
    void searchWhenShown(bool allTime) { m_searchAtOnce = true, m_allTime = allTime; }

    void firstShow() override;

    DateRange *m_dates = nullptr;

private:
    void loadDetail();

    QMap<QString, QCheckBox *> m_kinds;
    FooterGrid *m_detail = nullptr;
    std::function<ListQuery(const QString &)> m_lines;
    bool m_searchAtOnce = false;
    bool m_allTime = false;
};
