#pragma once

#include "DateRange.h"
#include "DocumentOpen.h"
#include "PinyinComboBox.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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

// A pinyin box; a pick-only one takes its value from its list alone.
inline PinyinComboBox *choiceBox(const QString &name, bool pickOnly, QWidget *parent)
{
    auto *box = new PinyinComboBox(parent);
    box->setObjectName(name);
    box->setPickOnly(pickOnly);
    return box;
}

// The usual entry dialog: `form` above, the action button and "关闭(Esc)" (But_close, which
// closes the dialog) at the bottom right. Returns the action button.
inline QPushButton *formWithButtons(QDialog *dialog, QLayout *form, const QString &actionName,
                                    const QString &actionCaption)
{
    auto *action = pushButton(actionName, actionCaption, dialog);
    auto *close = pushButton(QStringLiteral("But_close"), QStringLiteral("关闭(Esc)"), dialog);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(action);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    return action;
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
