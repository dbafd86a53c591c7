/*
 * Lets the user find one document of a given kind and open it again. The constructor builds the
 * boxes, the three state options and the list; prepare() sets the dates and turns off the states
 * the user's rights do not cover. search() turns the boxes and the checked option into one
 * statement whose rows fill the list. choose() asks about the current row and hands its number to
 * the callback of the setup; opened() is emitted only when that callback returns true.
 */
#include "OldDocumentsPage.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "DocumentOpen.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "OpenDialogParts.h"
#include "Rights.h"
#include "Session.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace dialogparts;

OldDocumentsPage::OldDocumentsPage(Session &session, Setup setup, QWidget *parent)
    : QWidget(parent), m_session(session), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("page_xgjd"));
    const DocumentKindInfo &kind = document_kind(m_setup.kind);
    // A kind without a party searches its remark.
    const QString partyColumn =
        kind.partyColumn.isEmpty() ? QStringLiteral("bz") : kind.partyColumn;
    // The column name serves as the box's object name here and as the list's field below, so both
    // follow the kind together.
    m_party = named(partyColumn, this);
    m_number = named(QStringLiteral("zvcode"), this);
    m_dates = new DateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"), this);
    m_dates->setObjectName(QStringLiteral("rq"));
    m_dates->fromEdit()->setObjectName(QStringLiteral("rq1"));
    m_dates->toEdit()->setObjectName(QStringLiteral("rq2"));
    m_saved = new QRadioButton(QStringLiteral("未结算"), this);
    m_saved->setObjectName(QStringLiteral("R_1"));
    // Radio buttons with the same parent exclude one another by default, so one state is checked
    // at a time and this one is the start.
    m_saved->setChecked(true);
    m_awaiting = new QRadioButton(QStringLiteral("未审核"), this);
    m_awaiting->setObjectName(QStringLiteral("R_2"));
    m_settled = new QRadioButton(QStringLiteral("己结算"), this);
    m_settled->setObjectName(QStringLiteral("R_3"));
    auto *find = pushButton(QStringLiteral("Btn_search"), QStringLiteral("查询(F1)"), this);
    auto *select = pushButton(QStringLiteral("Btn_select"), QStringLiteral("选择(&A)"), this);
    m_list = new FooterGrid(this);
    m_list->setObjectName(QStringLiteral("GridEh_open"));
    m_list->setColumns(
        {GridColumn("zvdate", "业务日期", 11).total(), GridColumn("zvcode", "业务单号", 18),
         GridColumn(partyColumn, m_setup.partyTitle, 24), GridColumn("zdy", "制单员", 10)});

    auto *options = new QHBoxLayout;
    for (QRadioButton *option : {m_saved, m_awaiting, m_settled})
        options->addWidget(option);
    options->addStretch();
    options->addWidget(find);
    options->addWidget(select);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchBoxes(m_setup.partyLabel, m_party, m_number, m_dates, this));
    layout->addLayout(options);
    layout->addWidget(m_list);

    connect(find, &QPushButton::clicked, this, &OldDocumentsPage::search);
    connect(select, &QPushButton::clicked, this, &OldDocumentsPage::choose);
    connect(m_list, &FooterGrid::activated, this, [this](int) { choose(); });
}

void OldDocumentsPage::prepare()
{
    // The range runs from the day before the session's date to that date: on 15 March the boxes
    // show 14 and 15 March.
    const QDate today = m_session.globals().today();
    m_dates->setDefaults(today.addDays(-1), true, today, true);
    m_dates->reset();
    // Without their rights only saved documents can be listed.
    const QString &rights = m_session.globals().UserRights;
    // A right left empty skips the test, so that option stays enabled.
    for (const auto &[option, right] :
         {std::pair{m_awaiting, m_setup.awaitingRight}, std::pair{m_settled, m_setup.settledRight}})
        if (!right.isEmpty() && !right_held(rights, right)) {
            option->setChecked(false);
            option->setEnabled(false);
        }
    m_party->setFocus();
}

void OldDocumentsPage::search()
{
    const QSqlDatabase db = m_session.db();
    // The first checked option decides. The settled option covers two stored states, "3" and "4",
    // the others one each.
    const QStringList states = m_settled->isChecked()    ? QStringList{"3", "4"}
                               : m_awaiting->isChecked() ? QStringList{"2"}
                               : m_saved->isChecked()    ? QStringList{"1"}
                                                         : QStringList{};
    const SqlStatement list = documents_to_open(engineOf(db), m_session.globals(), m_setup.kind,
                                                states, searchOf(m_party, m_number, m_dates));
    database_ok(m_list->load(db, list.statement, list.values));
}

void OldDocumentsPage::choose()
{
    // The button can be pressed on an empty list or with no current row, and then there is no
    // number to read.
    if (!m_list->hasRows() || m_list->currentRow() < 0)
        return;
    const QString number = m_list->currentValue(QStringLiteral("zvcode")).toString();
    if (!msg::confirm(docnotice::confirmOpen(number)))
        return;
    // An empty std::function would throw when called, so it is tested first. After a false result
    // no signal goes out.
    if (m_setup.open && m_setup.open(number))
        Q_EMIT opened();
}
