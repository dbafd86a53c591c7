#pragma once

#include "DateRange.h"
#include "DocumentOpen.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Small builders of the open dialogs' pages and the list windows' buttons.
namespace dialogparts {

inline QLineEdit *named(const QString &name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

inline QPushButton *pushButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// The search boxes of a page: party, number and the two dates.
inline QGridLayout *searchBoxes(const QString &partyLabel, QLineEdit *party, QLineEdit *number,
                                DateRange *dates, QWidget *parent)
{
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(partyLabel, parent), 0, 0);
    grid->addWidget(party, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("业务单号:"), parent), 0, 2);
    grid->addWidget(number, 0, 3);
    grid->addWidget(dates, 1, 0, 1, 4);
    return grid;
}

inline OpenSearch searchOf(const QLineEdit *party, const QLineEdit *number, const DateRange *dates)
{
    return OpenSearch{party->text(), number->text(), dates->from(), dates->to()};
}

} // namespace dialogparts
