/*
 * Builds a grid of labelled edit boxes from a list of field descriptions and moves values between
 * those boxes and a record. part_fields turns column names into descriptions, the constructor
 * makes one widget per description, and m_widgets, keyed by column, is how the other methods find
 * them. fillChoices loads the combo lists; showRecord and readRecord copy bound members in and out
 * through the text and number accessors. Edits of the name flow through nameChanged, which
 * rewrites the initials boxes the form has.
 */
#include "PartForm.h"

#include "DatabaseError.h"
#include "Dialect.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "Pinyin.h"
#include "PinyinComboBox.h"
#include "PrintJobs.h"
#include "Session.h"
#include "SqlOrder.h"
#include "Wubi.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

// Walks the requested columns, so their order and not the table's sets the order on the form. A
// label in `labels` wins over the usual one; the kind of box and the dictionary kind come from the
// table.
QList<PartFormField> part_fields(const QStringList &columns, const QHash<QString, QString> &labels)
{
    using F = PartFormField;
    struct Usual
    {
        const char *column, *label;
        F::Kind type;
        const char *kind;
    };
    static const Usual usual[] = {
        {"pjbm", "配件编码:", F::Text, ""},
        {"pjmc", "配件名称:", F::Text, ""},
        {"pjmc_jm", "拼音简码:", F::Text, ""},
        {"pjmc_wbjm", "五笔简码:", F::Text, ""},
        {"pjfl", "配件分类:", F::Choice, "配件分类"},
        {"cxpp", "车型品牌:", F::Choice, "车型品牌"},
        {"cx", "车型:", F::Choice, "车型"},
        {"cd", "产地:", F::Choice, "产地"},
        {"dw", "单位:", F::Choice, "单位"},
        {"hw", "货位:", F::Choice, "货位"},
        {"ck", "仓库:", F::Choice, "仓库"},
        {"ycbm", "原厂编码:", F::Text, ""},
        {"tyjh", "通用件号:", F::Text, ""},
        {"pjgg", "配件规格:", F::Text, ""},
        {"tycx", "通用车型:", F::Text, ""},
        {"txm", "配件条码:", F::Text, ""},
        {"kcsx", "库存上限:", F::Text, ""},
        {"kcxx", "库存下限:", F::Text, ""},
        {"sl", "数量:", F::Number, ""},
        {"jhdj", "进货单价:", F::Number, ""},
        {"xsdj", "销售单价:", F::Number, ""},
        {"pfdj", "批发单价:", F::Number, ""},
        {"dbdj", "调拨单价:", F::Number, ""},
        {"ycdj", "原厂单价:", F::Number, ""},
        {"wbdj", "外币单价:", F::Number, ""},
        {"jhdj1", "最高进价:", F::Number, ""},
        {"xsdj1", "最低售价:", F::Number, ""},
        {"pjbz", "配件备注:", F::Text, ""},
    };
    QList<F> out;
    for (const QString &column : columns) {
        for (const Usual &u : usual) {
            if (column != QLatin1String(u.column))
                continue;
            out << F{column, labels.value(column, QString::fromUtf8(u.label)), u.type,
                     QString::fromUtf8(u.kind)};
            break;
        }
        // The size test comes first because last() needs a non-empty list. Where asserts are
        // compiled out, a column missing from the table adds no field.
        Q_ASSERT_X(out.size() && out.last().column == column, "part_fields", "unknown column");
    }
    return out;
}

PartForm::PartForm(Session &session, const QList<PartFormField> &fields, QWidget *parent,
                   int perRow)
    : QWidget(parent), m_session(session), m_fields(fields)
{
    auto *g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const PartFormField &f : fields) {
        QWidget *w = nullptr;
        if (f.type == PartFormField::Choice) {
            w = new PinyinComboBox;
        } else {
            auto *e = new QLineEdit;
            if (f.type == PartFormField::Number) {
                auto *v = new QDoubleValidator(-dialect::maxNumber, dialect::maxNumber, 6, e);
                // The C locale fixes the decimal point as a dot, matching how number() parses and
                // setNumber() formats.
                v->setLocale(QLocale::c());
                v->setNotation(QDoubleValidator::StandardNotation);
                e->setValidator(v);
                e->setAlignment(Qt::AlignRight);
            }
            w = e;
        }
        w->setObjectName(f.column);
        m_widgets.insert(f.column, w);
        auto *label = new QLabel(f.label);
        label->setBuddy(w);
        // Each field takes two grid columns, label then box. With perRow 2, field i = 3 goes to
        // row 1, its label in column 2 and its box in column 3.
        g->addWidget(label, i / perRow, (i % perRow) * 2);
        g->addWidget(w, i / perRow, (i % perRow) * 2 + 1);
        ++i;
    }
    // textEdited fires for typing but not for setText, so showing a record keeps its stored
    // initials. The initials are updated before nameEdited goes out, so a listener can read them.
    if (QLineEdit *name = nameBox())
        connect(name, &QLineEdit::textEdited, this, [this](const QString &text) {
            nameChanged(text);
            Q_EMIT nameEdited(text);
        });
}

// Each initials box is optional: field() gives null for a column the form lacks, and the cast
// passes the null on. A failed Wubi lookup blanks that box, so no initials of the former name
// remain.
void PartForm::nameChanged(const QString &name)
{
    if (auto *initials = qobject_cast<QLineEdit *>(field(QStringLiteral("pjmc_jm"))))
        initials->setText(pinyin_initials(name));
    if (auto *wubi = qobject_cast<QLineEdit *>(field(QStringLiteral("pjmc_wbjm")))) {
        auto text = wubi_initials(m_session.db(), name);
        wubi->setText(text ? *text : QString());
    }
}

void PartForm::fillChoices()
{
    for (const PartFormField &f : m_fields) {
        if (f.type != PartFormField::Choice)
            continue;
        // The static cast relies on the constructor making a PinyinComboBox for every Choice
        // field.
        auto *box = static_cast<PinyinComboBox *>(field(f.column));
        // The field's kind is bound to the `lb` condition. The first failed query ends the loop
        // and leaves the later boxes unfilled.
        if (!database_ok(combobox_fill(m_session.db(), m_session.globals(),
                                       QStringLiteral("DataDictionary"), QStringLiteral("mc"), box,
                                       QStringLiteral("lb = ?"), {f.kind})))
            return;
        combobox_reset(box);
    }
}

QLineEdit *PartForm::nameBox() const
{
    return qobject_cast<QLineEdit *>(field(QStringLiteral("pjmc")));
}

void PartForm::showRecord(const PartBinding &binding)
{
    for (const auto &[column, value] : binding.texts)
        setText(column, *value);
    for (const auto &[column, value] : binding.numbers)
        setNumber(column, *value);
}

// Writes through the binding's pointers, so the record must outlive the call. A bound column with
// no box on the form reads as empty text or 0, and that overwrites the member.
void PartForm::readRecord(const PartBinding &binding) const
{
    for (const auto &[column, value] : binding.texts)
        *value = text(column);
    for (const auto &[column, value] : binding.numbers)
        *value = number(column);
}

// setText does not raise textEdited, so the initials are updated by hand and nameEdited is not
// emitted. The form must have a `pjmc` field, as nameBox() is used without a null test.
void PartForm::typeName(const QString &name)
{
    nameBox()->setText(name);
    nameChanged(name);
}

QString PartForm::text(const QString &column) const
{
    QWidget *w = field(column);
    if (auto *box = qobject_cast<PinyinComboBox *>(w))
        return box->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return {};
}

void PartForm::setText(const QString &column, const QString &value)
{
    QWidget *w = field(column);
    if (auto *box = qobject_cast<PinyinComboBox *>(w))
        box->setText(value);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(value);
}

// Blank or unparsable text gives 0, so a caller can't tell an empty box from a typed zero.
double PartForm::number(const QString &column) const
{
    return QLocale::c().toDouble(text(column).trimmed());
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3, and 12.50 as
// 12.5.
void PartForm::setNumber(const QString &column, double value)
{
    setText(column, QLocale::c().toString(value, 'g', 15));
}
