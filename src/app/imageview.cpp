#include "imageview.h"

#include <QPainter>
#include <QThreadPool>

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
    // The part the picture does not cover shows the window's background.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // A decode is awaited without a word for a moment, so that the usual quick ones do not flash
    // the notice.
    m_stillDecoding.setSingleShot(true);
    m_stillDecoding.setInterval(1000);
    connect(&m_stillDecoding, &QTimer::timeout, this,
            [this] { showNotice(tr("Still decoding this photo…")); });
}

void ImageView::setPicture(const kez::Picture &picture)
{
    // Whatever is set now stands for the photo on view, which the notice awaited may not be.
    m_stillDecoding.stop();
    m_soon.cancel();
    m_picture = picture;
    m_scaled = {};
    m_notice.clear();
    update();
}

void ImageView::setPictureSoon(const QString &file, const kez::DecodeTarget &target)
{
    m_jobs.run(
        *QThreadPool::globalInstance(),
        [file, target] {
            const QImage image(file);
            return kez::Picture{
                kez::scaledPicture(image, kez::drawnDeviceSize(image.size(), target.view, target.options)),
                image.size()};
        },
        [this](const kez::Outcome<kez::Picture> &picture) {
            // The program's own file: nothing to tell when it cannot be read.
            if (picture.ok())
                setPicture(picture.value());
        },
        {.stop = m_soon.next()});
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

void ImageView::awaitPicture()
{
    clearPicture();
    m_stillDecoding.start();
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

kez::ViewSize ImageView::viewSize() const
{
    return {size(), devicePixelRatioF()};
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
    // The rectangle is in logical pixels; the picture is drawn at the device pixels it covers,
    // so that a high-density screen shows every pixel decoded. A picture decoded for this view
    // has that size already and is drawn as it is. Only what lies inside the view is painted;
    // the rest of a large picture is cut off.
    const QSize device = kez::drawnDeviceSize(m_picture.size, viewSize(), m_options);
    const QImage &image = m_picture.image;
    if (device == image.size()) {
        painter.drawImage(target, image);
        return;
    }
    if (m_scaled.size() != device)
        m_scaled = kez::scaledPicture(image, device);
    painter.drawImage(target, m_scaled);
}

void ImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}
