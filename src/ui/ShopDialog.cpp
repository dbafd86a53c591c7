#include "ShopDialog.h"

#include "FocusChain.h"

#include <QKeyEvent>
#include <QPushButton>

ShopDialog::ShopDialog(QWidget *parent) : QDialog(parent) {}

FocusChain *ShopDialog::enableFocusChain()
{
    if (!m_focusChain)
        m_focusChain = new FocusChain(this);
    return m_focusChain;
}

void ShopDialog::reject()
{
    if (!canClose())
        return;
    QDialog::reject();
}

void ShopDialog::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // QDialog makes the first auto-default button the default when it is shown, so that an
        // Enter typed in any box would press it. Only buttons the window made default stay so.
        const auto buttons = findChildren<QPushButton *>();
        for (QPushButton *b : buttons) {
            if (!b->isDefault())
                b->setAutoDefault(false);
        }
    }
    QDialog::setVisible(visible);
}

void ShopDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    firstShow();
    Q_EMIT shown();
}

void ShopDialog::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    // QDialog would press its first auto-default button for an Enter typed anywhere; here only
    // the focused button or one the window explicitly made default is pressed.
    if (auto *focused = qobject_cast<QPushButton *>(focusWidget())) {
        if (focused->isEnabled())
            focused->click();
        return;
    }
    const auto buttons = findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->isDefault() && b->isVisible() && b->isEnabled() && b->window() == this) {
            b->click();
            return;
        }
    }
    event->accept();
}
