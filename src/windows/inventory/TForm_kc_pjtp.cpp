/*
 * Decodes stored part pictures and shows them in two windows. One displays a finished image at
 * full size inside scroll bars; the other loads the picture of a given stock row itself and
 * shrinks it to fit whenever the row or the window size changes. The preview keeps the unscaled
 * image in m_image, and fit() derives what is on screen from it.
 */
#include "TForm_kc_pjtp.h"

#include "Session.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

QImage stock_picture_image(const QString &kind, const QByteArray &bytes)
{
    // Case is ignored, so ".JPG" works, but the dot is part of the kind: "jpg" without it gives a
    // null image.
    const QString k = kind.toLower();
    const char *format = nullptr;
    if (k == QLatin1String(".bmp"))
        format = "BMP";
    else if (k == QLatin1String(".jpg") || k == QLatin1String(".jpeg"))
        format = "JPEG";
    else if (k == QLatin1String(".gif"))
        format = "GIF";
    if (!format || bytes.isEmpty())
        return QImage();
    return QImage::fromData(bytes, format);
}

QImage stock_picture_image(const std::optional<StockPicture> &picture)
{
    return picture ? stock_picture_image(picture->fileKind, picture->content) : QImage();
}

TForm_kc_pjtp::TForm_kc_pjtp(const QImage &image, QWidget *parent)
    : ShopDialog(parent), m_image(image)
{
    setObjectName(QStringLiteral("TForm_kc_pjtp"));
    setCaption(QStringLiteral("配件图片"));
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("picture"));
    label->setPixmap(QPixmap::fromImage(image));
    label->setAlignment(Qt::AlignCenter);
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("pictureArea"));
    // The pixmap is set before this call because the scroll area sizes the label from its content
    // when it takes it over.
    area->setWidget(label);
    area->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);

    // The window takes the picture's size, but no more than the screen offers; the scroll bars
    // reach the rest.
    const int frame = 2 * area->frameWidth();
    // With a 1 pixel frame, a 3000 x 800 picture asks for 3002 x 802; on a screen with 1920 x 1080
    // available the limit is 1728 x 972, so the window becomes 1728 x 802.
    QSize size = image.size() + QSize(frame, frame);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    // A null image has size 0 x 0; the lower bound still gives a usable window.
    resize(size.expandedTo(QSize(160, 120)));
}

TForm_kc_pjtp_yl::TForm_kc_pjtp_yl(Session &session, QWidget *parent)
    : ShopDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TForm_kc_pjtp_yl"));
    setCaption(QStringLiteral("配件图片[预览]"));
    // Set before the window is first shown, because changing the flags of a visible window hides
    // it.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("picture"));
    m_label->setAlignment(Qt::AlignCenter);
    // A label otherwise refuses to become smaller than its pixmap, and the window could then not
    // be shrunk below the picture on show.
    m_label->setMinimumSize(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    resize(320, 240);
}

void TForm_kc_pjtp_yl::showPicture(int stockId)
{
    m_stockId = stockId;
    auto picture = stock_picture_load(m_session.db(), stockId);
    // The preview follows the list as it moves: a failing read shows its text here rather than
    // a box on every move.
    if (!picture) {
        m_image = QImage();
        m_label->setPixmap(QPixmap());
        // The text goes in after the pixmap is cleared, since a label holds either one and setting
        // the second replaces the first.
        m_label->setText(picture.error());
        return;
    }
    m_label->setText(QString());
    m_image = stock_picture_image(*picture);
    fit();
}

void TForm_kc_pjtp_yl::resizeEvent(QResizeEvent *event)
{
    ShopDialog::resizeEvent(event);
    fit();
}

void TForm_kc_pjtp_yl::fit()
{
    if (m_image.isNull()) {
        m_label->setPixmap(QPixmap());
        return;
    }
    // Shrunk to the window, never enlarged beyond the picture's own size.
    const QSize room = m_label->size();
    QImage shown = m_image;
    // In a room of 320 x 240 a 640 x 240 picture is shown as 320 x 120, while one of 200 x 100
    // stays as it is. Scaling starts from m_image each time, so repeated resizing loses no detail.
    if (m_image.width() > room.width() || m_image.height() > room.height())
        shown = m_image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_label->setPixmap(QPixmap::fromImage(shown));
}
