#pragma once

#include "ParametersAdmin.h"
#include "ShopDialog.h"

#include <QHash>
#include <QVariantMap>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class Session;
class Shell;

// System parameters window: company details and the purchase, sales and other settings.
class TForm_xt_xtcs : public ShopDialog
{
    Q_OBJECT
public:
    TForm_xt_xtcs(Session &session, Shell &shell, QWidget *parent = nullptr);

    // Each page's "保存(&S)".
    void savePage(ParameterPage page);

    // The value a page would save for a column, as the controls hold it now.
    QVariant valueOf(const QString &column) const;

protected:
    void firstShow() override;

private:
    class ChoiceGroup; // radio buttons standing for the values of one column

    QWidget *buildCompanyPage();
    QWidget *buildPurchasePage();
    QWidget *buildSalesPage();
    QWidget *buildOtherPage();
    QWidget *pageFrame(QWidget *content, ParameterPage page);

    QLineEdit *edit(const QString &column, QWidget *parent);
    ChoiceGroup *choice(const QString &column, const QString &title,
                        const QList<QPair<QString, QString>> &choices, QWidget *parent);
    QCheckBox *flag(const QString &column, const QString &caption, const QString &on,
                    const QString &off, QWidget *parent);
    QPushButton *colour(const QString &column, QWidget *parent);
    void chooseColour(const QString &column);
    void setColour(const QString &column, quint32 rgb);

    void showValues();
    void setValueOf(const QString &column, const QVariant &value);

    Session &m_session;
    Shell &m_shell;
    ParametersAdmin m_admin;
    QTabWidget *m_pages;
    QHash<QString, QLineEdit *> m_edits;
    QHash<QString, ChoiceGroup *> m_choices;
    struct Flag
    {
        QCheckBox *box;
        QString on;
        QString off;
    };
    QHash<QString, Flag> m_flags;
    QHash<QString, QPushButton *> m_colours;
    QHash<QString, quint32> m_colourValues;
    QVariantMap m_hidden; // columns without a visible control, written back as they stand
    QSpinBox *m_carryForwardDay = nullptr;
    // The "入库匹配标准" boxes.
    QCheckBox *m_matchCode = nullptr;
    QCheckBox *m_matchName = nullptr;
    QCheckBox *m_matchModel = nullptr;
    QCheckBox *m_matchOrigin = nullptr;
    QCheckBox *m_matchWarehouse = nullptr;
};
