#pragma once

#include "Result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QLineEdit;
class Session;

// One field of a part form: the column it edits, its label and how it is edited.
struct PartFormField
{
    enum Kind
    {
        Text,   // a text box
        Choice, // a pinyin combo box filled from the dictionary kind `kind`
        Number, // a number box (quantities, prices)
    };
    QString column;
    QString label;
    Kind type = Text;
    QString kind;

    // From literals: the column in ASCII, the label and the dictionary kind in UTF-8.
    static PartFormField text(const char *column, const char *label)
    {
        return {QString::fromLatin1(column), QString::fromUtf8(label), Text, {}};
    }
    static PartFormField choice(const char *column, const char *label, const char *kind)
    {
        return {QString::fromLatin1(column), QString::fromUtf8(label), Choice,
                QString::fromUtf8(kind)};
    }
    static PartFormField number(const char *column, const char *label)
    {
        return {QString::fromLatin1(column), QString::fromUtf8(label), Number, {}};
    }
};

// The members of a record bound to the columns of a part form.
struct PartBinding
{
    QList<QPair<QString, QString *>> texts;
    QList<QPair<QString, double *>> numbers;
};

// The fields of the columns, in order, with the labels and kinds the part forms usually give
// them; `labels` words some of them the form's own way.
QList<PartFormField> part_fields(const QStringList &columns,
                                 const QHash<QString, QString> &labels = {});

// Binds the text members every part record has (code, name and initials, category, brand,
// model, origin, unit, OEM code, interchangeable number, size, fitting models, barcode,
// remark), and the other members given.
template <class Row>
PartBinding part_binding(Row &r, const QList<QPair<QString, QString *>> &texts,
                         const QList<QPair<QString, double *>> &numbers)
{
    PartBinding b;
    b.texts = {{QStringLiteral("pjbm"), &r.pjbm},       {QStringLiteral("pjmc"), &r.pjmc},
               {QStringLiteral("pjmc_jm"), &r.pjmc_jm}, {QStringLiteral("pjfl"), &r.pjfl},
               {QStringLiteral("cxpp"), &r.cxpp},       {QStringLiteral("cx"), &r.cx},
               {QStringLiteral("cd"), &r.cd},           {QStringLiteral("dw"), &r.dw},
               {QStringLiteral("ycbm"), &r.ycbm},       {QStringLiteral("tyjh"), &r.tyjh},
               {QStringLiteral("pjgg"), &r.pjgg},       {QStringLiteral("tycx"), &r.tycx},
               {QStringLiteral("txm"), &r.txm},         {QStringLiteral("pjbz"), &r.pjbz}};
    b.texts += texts;
    b.numbers = numbers;
    return b;
}

// The warehouse and shelf members of a stock record, and its quantity and six prices.
template <class Row>
PartBinding stock_part_binding(Row &r, const QList<QPair<QString, double *>> &moreNumbers = {})
{
    return part_binding(r, {{QStringLiteral("hw"), &r.hw}, {QStringLiteral("ck"), &r.ck}},
                        QList<QPair<QString, double *>>{{QStringLiteral("sl"), &r.sl},
                                                        {QStringLiteral("jhdj"), &r.jhdj},
                                                        {QStringLiteral("xsdj"), &r.xsdj},
                                                        {QStringLiteral("pfdj"), &r.pfdj},
                                                        {QStringLiteral("dbdj"), &r.dbdj},
                                                        {QStringLiteral("ycdj"), &r.ycdj},
                                                        {QStringLiteral("wbdj"), &r.wbdj}} +
                            moreNumbers);
}

// The part fields shared by the attribute, opening-stock and receipt forms, laid out `perRow`
// to a row (two by default) and named by their columns. The name's pinyin initials (and its
// Wubi initials, where the form has them) follow every edit of the name.
class PartForm : public QWidget
{
    Q_OBJECT
public:
    PartForm(Session &session, const QList<PartFormField> &fields, QWidget *parent = nullptr,
             int perRow = 2);

    // Fills the choice boxes from the dictionary.
    void fillChoices();
    QString text(const QString &column) const;
    void setText(const QString &column, const QString &value);
    double number(const QString &column) const;
    void setNumber(const QString &column, double value);
    // Shows the bound members / reads the form back into them.
    void showRecord(const PartBinding &binding);
    void readRecord(const PartBinding &binding) const;
    QWidget *field(const QString &column) const { return m_widgets.value(column); }
    QLineEdit *nameBox() const;
    // Puts a name in as if typed: its initials follow.
    void typeName(const QString &name);

Q_SIGNALS:
    // The name was edited (its initials have followed).
    void nameEdited(const QString &name);

private:
    void nameChanged(const QString &name);

    Session &m_session;
    QList<PartFormField> m_fields;
    QHash<QString, QWidget *> m_widgets;
};
