/*
 * Takes a part reservation from start values through a form into the database. Two constructors
 * differ only in the source of those values: a ready reservation, or the sales window's current
 * stock row. The values wait in a member until the first show fills the form. Saving reads the
 * form into a new reservation, checks it, stores it and closes the dialog. The field list and the
 * two member tables are tied together by column name.
 */
#include "TForm_xs_xsd_ydpj.h"

#include "DatabaseError.h"
#include "Globals.h"
#include "Messages.h"
#include "PartForm.h"
#include "SalesLineDialog.h"
#include "SalesLineHost.h"
#include "Session.h"
#include "WindowTable.h"

#include <QDateEdit>
#include <QShortcut>

#include <array>

namespace {

// Each column name must also stand in textsOf() or numbersOf(), or the field is shown but neither
// filled nor saved. The date is not in this list; build() adds it as its own row.
QList<PartFormField> reservationFields()
{
    using F = PartFormField;
    constexpr auto t = &F::text;
    constexpr auto k = &F::choice;
    constexpr auto n = &F::number;
    return {t("pjbm", "配件编码:"),
            t("pjmc", "配件名称:"),
            k("cxpp", "车型品牌:", "车型品牌"),
            k("cx", "车   型:", "车型"),
            k("cd", "产   地:", "产地"),
            k("dw", "单   位:", "单位"),
            k("pjfl", "配件分类:", "配件分类"),
            t("pjgg", "配件规格:"),
            n("sl", "预订数量:"),
            n("jhdj", "预订单价:"),
            n("xsdj", "销售单价:"),
            n("pfdj", "批发单价:"),
            t("pjbz", "预订备注:")};
}

// The reservation's members by the columns of the form.
template <typename R> auto textsOf(R &r)
{
    using T = decltype(&r.pjbm);
    // The pairs point into r, so r must outlive the array; one table serves both filling the form
    // and reading it. The size must match the entries: too many do not compile, while too few
    // leave null pointers that the loops would dereference.
    return std::array<std::pair<const char *, T>, 9>{{{"pjbm", &r.pjbm},
                                                      {"pjmc", &r.pjmc},
                                                      {"cxpp", &r.cxpp},
                                                      {"cx", &r.cx},
                                                      {"cd", &r.cd},
                                                      {"dw", &r.dw},
                                                      {"pjfl", &r.pjfl},
                                                      {"pjgg", &r.pjgg},
                                                      {"pjbz", &r.pjbz}}};
}
template <typename R> auto numbersOf(R &r)
{
    using T = decltype(&r.sl);
    return std::array<std::pair<const char *, T>, 4>{
        {{"sl", &r.sl}, {"jhdj", &r.jhdj}, {"xsdj", &r.xsdj}, {"pfdj", &r.pfdj}}};
}

// A failed query and a missing stock row both give a blank reservation, so the dialog still opens
// and the part can be typed in.
Reservation startFromHost(Session &session, SalesLineHost &host)
{
    auto stock = line_stock_load(session.db(), session.globals(), host.currentStockId());
    if (database_ok(stock) && *stock)
        return reservation_from_stock(**stock);
    return Reservation();
}

} // namespace

TForm_xs_xsd_ydpj::TForm_xs_xsd_ydpj(Session &session, const Reservation &start, QWidget *parent)
    : PartFormDialog(session, QStringLiteral("TForm_xs_xsd_ydpj"), QStringLiteral("预订配件"),
                     reservationFields(), QStringLiteral("保存(F1)"), parent),
      m_start(start)
{
    build();
}

TForm_xs_xsd_ydpj::TForm_xs_xsd_ydpj(Session &session, SalesLineHost &host, QWidget *parent)
    : PartFormDialog(session, QStringLiteral("TForm_xs_xsd_ydpj"), QStringLiteral("预订配件"),
                     reservationFields(), QStringLiteral("保存(F1)"), parent),
      m_start(startFromHost(session, host))
{
    build();
}

void TForm_xs_xsd_ydpj::build()
{
    m_date = new QDateEdit;
    m_date->setObjectName(QStringLiteral("yd_rq"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    addRow(QStringLiteral("预订日期:"), m_date);
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &TForm_xs_xsd_ydpj::save);
}

void TForm_xs_xsd_ydpj::firstShow()
{
    // The pick lists are filled before the start values are set, so the values are what stands in
    // the boxes at the end.
    m_form->fillChoices();
    const Reservation &r = m_start;
    for (const auto &[column, value] : textsOf(m_start))
        m_form->setText(QLatin1String(column), *value);
    for (const auto &[column, value] : numbersOf(m_start))
        m_form->setText(QLatin1String(column), sales_line_number(*value));
    // A blank or malformed date parses as invalid and becomes today.
    const QDate date = QDate::fromString(r.yd_rq, QStringLiteral("yyyy-MM-dd"));
    m_date->setDate(date.isValid() ? date : m_session.globals().today());
    focusField(QStringLiteral("sl"));
}

void TForm_xs_xsd_ydpj::save()
{
    // Starts from a blank reservation, not from m_start, so whatever the form does not carry keeps
    // its default.
    Reservation r;
    for (const auto &[column, value] : textsOf(r))
        *value = m_form->text(QLatin1String(column));
    // Trimmed before the check, so a name of only spaces reaches it as an empty one.
    r.pjbm = r.pjbm.trimmed();
    r.pjmc = r.pjmc.trimmed();
    for (const auto &[column, value] : numbersOf(r))
        *value = m_form->number(QLatin1String(column));
    r.yd_rq = m_date->date().toString(QStringLiteral("yyyy-MM-dd"));

    if (const ReservationRefusal refusal = reservation_check(r);
        refusal != ReservationRefusal::None) {
        // A missing name puts the focus on the name box; every other refusal puts it on the
        // quantity.
        refuse(reservation_refusal_message(refusal), refusal == ReservationRefusal::NoName
                                                         ? QStringLiteral("pjmc")
                                                         : QStringLiteral("sl"));
        return;
    }
    // On a database error the dialog stays open with the entries kept for another try.
    if (!database_ok(reservation_add(m_session.db(), m_session.globals(), r)))
        return;
    msg::notice(QStringLiteral("预订配件成功！"));
    accept();
}

void register_sales_line_windows(WindowTable &table)
{
    table.add(QStringLiteral("TForm_xs_xsd_ydpj"), [](const WindowContext &c) {
        // The payload is read as a map from column name to value; a payload that is not a map
        // gives an empty one.
        return new TForm_xs_xsd_ydpj(c.session, reservation_from_values(c.payload.toMap()),
                                     c.parent);
    });
}
