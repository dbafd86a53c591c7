#pragma once

#include "ShopDialog.h"

#include <functional>

class FooterGrid;
class QLineEdit;
class Session;

// Part-name picker: lists the standard names whose initials start with what is typed and hands
// the chosen name to the window that opened it.
class TForm_zl_pjmc_xz : public ShopDialog
{
    Q_OBJECT
public:
    // `tag` names the caller ("RK", "RD", "DH", "SX", "BJ", "YS", "DB", "XS"); `choose` receives
    // the chosen name.
    TForm_zl_pjmc_xz(Session &session, const QString &tag,
                     std::function<void(const QString &)> choose, QWidget *parent = nullptr);

    const QString &tag() const { return m_tag; }
    // Chooses the grid's current row (nothing when there is none).
    void chooseCurrent();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void listFor(const QString &initials);

    Session &m_session;
    QString m_tag;
    std::function<void(const QString &)> m_choose;
    QLineEdit *m_initials;
    FooterGrid *m_grid;
};
