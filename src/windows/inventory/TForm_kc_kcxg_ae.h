#pragma once

#include "ShopDialog.h"
#include "StockEditing.h"

#include <QImage>

class PartForm;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Session;
class StockEditHost;

// The stock edit dialog: every column of the editing list's current row, its reason memo and
// its picture, saved with a journal of what changed.
class TForm_kc_kcxg_ae : public ShopDialog
{
    Q_OBJECT
public:
    // pictureMode: opened to enter the picture ("库存配件[录入图片]"); the dialog is the same.
    TForm_kc_kcxg_ae(Session &session, StockEditHost &host, bool pictureMode,
                     QWidget *parent = nullptr);

    // "上一条记录" (-1) / "下一条记录" (+1).
    void move(int delta);
    // "保存(&S)".
    void save();
    // "录入图片", "删除图片", "实际大小".
    void loadPicture();
    void deletePicture();
    void showActualSize();

    // The picture shown (null when none).
    QImage picture() const { return m_image; }
    // The id of the row the fields show (0 when none).
    int rowId() const { return m_rowId; }

protected:
    void firstShow() override;

private:
    // Copies the host's current row into the fields and shows its picture; false when the
    // host has no current row.
    bool fill();
    void showImage();
    void setImage(const QImage &image);
    void nameEdited(const QString &name);
    StockRow edited(const StockRow &loaded) const;

    Session &m_session;
    StockEditHost &m_host;
    PartForm *m_form;
    QPlainTextEdit *m_reason;
    QLabel *m_picture;
    QPushButton *m_deletePicture;
    QPushButton *m_actualSize;
    QImage m_image;
    int m_rowId = 0;
};
