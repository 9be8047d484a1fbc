#include "imageview.h"

#include <QPainter>

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
    // The part the picture does not cover shows the window's background.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

void ImageView::setPicture(const kez::Picture &picture)
{
    m_picture = picture;
    m_scaled = picture.fitted;
    m_notice.clear();
    update();
}

void ImageView::setPicture(const QPixmap &picture)
{
    const QImage image = picture.toImage();
    setPicture({image, image.size(), {}});
}

void ImageView::clearPicture()
{
    setPicture(kez::Picture{});
}

void ImageView::showNotice(const QString &text)
{
    clearPicture();
    m_notice = text;
}

void ImageView::setStretch(bool on)
{
    m_options.stretch = on;
    update();
}

void ImageView::setProportional(bool on)
{
    m_options.proportional = on;
    update();
}

QRect ImageView::drawingRect() const
{
    if (!hasPicture())
        return {};
    return kez::drawingRect(m_picture.size, size(), m_options);
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_notice.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_notice);
        return;
    }
    const QRect target = drawingRect();
    if (target.isEmpty())
        return;
    // Only what lies inside the view is painted; the rest of a large picture is cut off.
    const QImage &image = m_picture.image;
    if (target.size() == image.size()) {
        painter.drawImage(target.topLeft(), image);
        return;
    }
    if (m_scaled.size() != target.size())
        m_scaled = image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(target.topLeft(), m_scaled);
}
