#pragma once

#include "ShopDialog.h"
#include "StockEditing.h"

#include <QImage>

#include <optional>

class QLabel;
class QScrollArea;
class Session;

// The image of stored picture bytes by their kind: ".bmp" a bitmap, ".jpg" or ".jpeg" a JPEG,
// ".gif" a GIF; any other kind, or bytes that do not decode, give a null image.
QImage stock_picture_image(const QString &kind, const QByteArray &bytes);
QImage stock_picture_image(const std::optional<StockPicture> &picture);

// A part picture at its actual size ("配件图片"), scrollable when larger than the screen.
class TForm_kc_pjtp : public ShopDialog
{
    Q_OBJECT
public:
    explicit TForm_kc_pjtp(const QImage &image, QWidget *parent = nullptr);

    QImage picture() const { return m_image; }

private:
    QImage m_image;
};

// The picture preview beside the stock editing list ("配件图片[预览]"): stays on top of the
// other windows and shows the picture of the row the list is on.
class TForm_kc_pjtp_yl : public ShopDialog
{
    Q_OBJECT
public:
    explicit TForm_kc_pjtp_yl(Session &session, QWidget *parent = nullptr);

    // Shows the stored picture of the stock row (empty when it has none).
    void showPicture(int stockId);
    QImage picture() const { return m_image; }
    int stockId() const { return m_stockId; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    Session &m_session;
    QLabel *m_label;
    QImage m_image;
    int m_stockId = 0;
};
