#include "FocusChain.h"

#include "DropDownSearch.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace {

// The line edit a control types into, if it is a text box.
QLineEdit *textBoxOf(QWidget *w)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    if (qobject_cast<QAbstractSpinBox *>(w))
        return w->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

// Controls that use Enter themselves: grids (open the row), editors of several lines, push
// buttons (press), drop-down searches (search).
bool keepsEnter(const QWidget *w)
{
    if (qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
        qobject_cast<const QTextEdit *>(w) || qobject_cast<const DropDownSearch *>(w))
        return true;
    if (qobject_cast<const QAbstractButton *>(w))
        return !qobject_cast<const QCheckBox *>(w) && !qobject_cast<const QRadioButton *>(w);
    return false;
}

// Controls that use Left themselves.
bool keepsLeft(const QWidget *w)
{
    return qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w);
}

} // namespace

FocusChain::FocusChain(QWidget *window) : QObject(window), m_window(window)
{
    // Key events go to the focused control first; watching the application sees them there,
    // whatever control of the window it is, including controls added later.
    qApp->installEventFilter(this);
}

void FocusChain::exempt(QWidget *widget)
{
    m_noEnter.insert(widget);
    m_noLeft.insert(widget);
}

void FocusChain::exemptEnter(QWidget *widget)
{
    m_noEnter.insert(widget);
}

void FocusChain::exemptLeft(QWidget *widget)
{
    m_noLeft.insert(widget);
}

bool FocusChain::isExempt(const QWidget *widget, const QSet<const QWidget *> &set) const
{
    for (const QWidget *w = widget; w && w != m_window; w = w->parentWidget()) {
        if (set.contains(w))
            return true;
    }
    return false;
}

QWidget *FocusChain::neighbour(QWidget *from, bool forward) const
{
    QWidget *w = from;
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        if (w->window() != m_window || w == m_window || w->focusProxy())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled())
            return w;
    }
    return nullptr;
}

bool FocusChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // Act on the event where it is first delivered: at the window's focused control (an
    // ignored key travels on to the parents).
    if (w == m_window || w->window() != m_window || m_window->focusWidget() != w)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;

    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (keepsEnter(w) || isExempt(w, m_noEnter))
            return false;
        if (QWidget *next = neighbour(w, true)) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Left) {
        if (keepsLeft(w) || isExempt(w, m_noLeft))
            return false;
        if (QLineEdit *edit = textBoxOf(w)) {
            if (edit->cursorPosition() != 0 || edit->hasSelectedText())
                return false;
        }
        if (QWidget *previous = neighbour(w, false)) {
            previous->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}
