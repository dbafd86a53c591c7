#pragma once

#include "LineRules.h"
#include "ShopDialog.h"

#include <QHash>

#include <functional>

class DropDownSearch;
class PinyinComboBox;
class QLineEdit;
class QRadioButton;
class Session;

// Advanced part search ("高级查询"): finds stock rows by many conditions; the rows replace the
// stock list of the window that opened it.
class TForm_xs_xsd_search : public ShopDialog
{
    Q_OBJECT
public:
    // `kind` names the calling window ("XSD", "YSD", "BJD", "DBD", "THD", "RTD"); `showResult`
    // receives the condition of the rows found (over Stock, ordered by pjmc by the caller).
    TForm_xs_xsd_search(Session &session, const QString &kind,
                        std::function<void(const SqlCondition &)> showResult,
                        QWidget *parent = nullptr);

    const QString &kind() const { return m_kind; }
    // "查询(F1)".
    void search();
    // The boxes as they stand.
    AdvancedSearch conditions() const;

protected:
    void firstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *box(const QString &name) const { return m_boxes.value(name); }
    QString text(const QString &name) const;
    // Radio choices stored at once in the system parameters.
    void storeChoice(const QString &column, const QString &value);
    void nameEdited(const QString &text);
    void nameEntered(bool moveOn);
    QString mode() const;

    Session &m_session;
    QString m_kind;
    std::function<void(const SqlCondition &)> m_showResult;
    QHash<QString, QWidget *> m_boxes;
    QLineEdit *m_code = nullptr;
    DropDownSearch *m_name = nullptr;
    QHash<QString, QRadioButton *> m_radios; // by "column=value"
};
