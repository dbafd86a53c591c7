#pragma once

#include "ShopDialog.h"

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QTimer;
class Session;

// The frame of the document windows (sales order, receipt, stocktake …): the keys every one of
// them shares, as hooks the window fills in. F1 settles, Esc closes (the window saves first:
// closeDocument), Ctrl+N starts a new document, Ctrl+S saves, F8 opens an old one, Ctrl+H shows
// the shortcut notice. The actions carry the shortcuts; a window puts them into its own menu
// (and sets their texts) rather than making second actions with the same keys.
class DocumentWindow : public ShopDialog
{
    Q_OBJECT
public:
    explicit DocumentWindow(Session &session, QWidget *parent = nullptr);

    Session &session() const { return m_session; }

    QAction *settleAction() const { return m_settle; }       // F1
    QAction *newAction() const { return m_new; }             // Ctrl+N
    QAction *saveAction() const { return m_save; }           // Ctrl+S
    QAction *openOldAction() const { return m_openOld; }     // F8
    QAction *shortcutsAction() const { return m_shortcuts; } // Ctrl+H
    // The timer that renews the document's lock while the window is open (see
    // startLockHeartbeat); null until started.
    QTimer *lockHeartbeat() const { return m_heartbeat; }

protected:
    // An item of a command menu (named, with its window-wide keys when given); without `run`
    // it stays disabled (its window is not in the program yet).
    QAction *commandItem(QMenu *menu, const QString &name, const QString &text,
                         const QKeySequence &keys, std::function<void()> run);
    // A window-wide key of its own.
    QAction *keyAction(const QString &name, const QKeySequence &keys, std::function<void()> run);
    // The menu drops down under its button when the button is pressed.
    void dropDownMenu(QPushButton *button, QMenu *menu);

    // Calls refreshDocumentLock() every `seconds` while the window exists, so that the lock of
    // the open document never grows old enough for another program to take it over.
    void startLockHeartbeat(int seconds);
    // Renews the lock of the open document (the heartbeat).
    virtual void refreshDocumentLock() {}

    virtual void settle() {}
    // Esc / close: save what must be saved and release the document; false keeps the window.
    virtual bool closeDocument() { return true; }
    virtual void newDocument() {}
    virtual void saveDocument() {}
    virtual void openOldDocument() {}
    // The Ctrl+H notice (nothing is shown when empty).
    virtual QString shortcutNotice() const { return {}; }

    bool canClose() override { return closeDocument(); }

private:
    QAction *makeAction(const QString &name, const QKeySequence &keys,
                        void (DocumentWindow::*slot)());
    void showShortcuts();

    Session &m_session;
    QAction *m_settle;
    QAction *m_new;
    QAction *m_save;
    QAction *m_openOld;
    QAction *m_shortcuts;
    QTimer *m_heartbeat = nullptr;
};
