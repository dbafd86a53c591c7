#pragma once

#include "StockEditHost.h"
#include "StockListWindow.h"

#include <QPointer>

class TForm_kc_pjtp_yl;

// Stock editing ("库存配件修改"): corrects stock rows by hand through the edit dialog, deletes
// them with a reason, changes prices in bulk, keeps part pictures, shows the journal of a row
// and starts damage and warehouse transfer.
class TForm_kc_kcxg : public StockListWindow, public StockEditHost
{
    Q_OBJECT
public:
    TForm_kc_kcxg(Session &session, Shell &shell, const WindowTable &windows,
                  QWidget *parent = nullptr);

    // --- StockEditHost ----------------------------------------------------------------------
    std::optional<StockRow> currentRow() const override;
    bool moveCurrent(int delta) override;
    StockSelection resultSelection() const override;
    void reloadAll(int currentId) override;
    QWidget *hostWidget() override { return this; }

    // The picture preview ("配件图片[预览]"), created hidden with the window.
    TForm_kc_pjtp_yl *preview() const;

    // The buttons' and menu items' commands.
    void editRow(bool pictureMode);
    void deleteRow();
    void batchPrice();
    void tracking();
    void deletePicture();
    void showPreview();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    // The current row's id for the damage and transfer dialogs; nothing without a row.
    std::optional<QVariant> rowPayload() const;
    void followPreview();

    QPointer<TForm_kc_pjtp_yl> m_preview;
    QPushButton *m_editAll = nullptr;
};
