#include "imageview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QThreadPool>
#include <QTransform>
#include <QWheelEvent>

#include <utility>

namespace {

// How much of the view's part the part at full size reaches past it on each side, so that a
// drag needs no other decode at once.
constexpr qreal fullSizeMargin = 0.5;

} // namespace

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
    // The part the picture does not cover shows the window's background.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // Looking closer with the mouse must not take the focus, nor the text typed, from the name box.
    setFocusPolicy(Qt::NoFocus);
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
    const bool samePhoto = picture.size == m_picture.size && !picture.image.isNull();
    m_picture = picture;
    m_scaled = {};
    m_notice.clear();
    ++m_pictureNumber;
    m_fullSize = {};
    m_fullSizeRegion = m_fullSizeAsked = {};
    // A sharper picture of the photo shown closer keeps the zoom; any other ends it.
    if (m_zoom && samePhoto)
        zoomTo(*m_zoom);
    else
        m_zoom.reset();
    update();
    emit pictureSet();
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

kez::ZoomFrame ImageView::zoomFrame() const
{
    return {viewSize(), m_picture.size, drawingRect()};
}

void ImageView::lookCloser(QPointF at)
{
    if (hasPicture())
        zoomTo(kez::closerAt(zoomFrame(), at));
}

void ImageView::lookFitted()
{
    // The part at full size may take a hundred megabytes: it goes with the closer view.
    m_zoom.reset();
    m_fullSize = {};
    m_fullSizeRegion = m_fullSizeAsked = {};
    m_holding = m_dragging = Qt::NoButton;
    update();
}

void ImageView::setFullSize(quint64 picture, const QImage &image, QRect region)
{
    if (picture != m_pictureNumber || !m_zoom)
        return;
    m_fullSize = image;
    m_fullSizeRegion = region;
    m_fullSizeAsked = {};
    zoomTo(*m_zoom);
}

void ImageView::zoomTo(const kez::Zoom &zoom)
{
    const kez::ZoomFrame frame = zoomFrame();
    m_zoom = kez::heldInView(frame, zoom);
    update();
    // The picture held is sharp up to the scale it was decoded at.
    if (m_zoom->scale * m_picture.size.width() <= m_picture.image.width())
        return;
    const QRectF shown = kez::zoomDrawing(frame, *m_zoom).source;
    if (shown.isEmpty() || QRectF(m_fullSizeRegion).contains(shown) ||
        QRectF(m_fullSizeAsked).contains(shown))
        return;
    m_fullSizeAsked = kez::regionAround(frame, *m_zoom, fullSizeMargin);
    emit fullSizeWanted(m_fullSizeAsked);
}

void ImageView::paintCloser(QPainter &painter)
{
    const kez::ZoomDrawing drawing = kez::zoomDrawing(zoomFrame(), *m_zoom);
    if (drawing.source.isEmpty())
        return;
    // Pixel for pixel at 100 %, resampled smoothly otherwise.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom->scale != 1);
    const QRectF sharp = drawing.source.intersected(QRectF(m_fullSizeRegion));
    if (sharp != drawing.source) {
        // Each side by its own ratio: the picture held may be stretched, as the fitted view draws it.
        const QTransform toImage =
            QTransform::fromScale(qreal(m_picture.image.width()) / m_picture.size.width(),
                                  qreal(m_picture.image.height()) / m_picture.size.height());
        const QRectF source = toImage.mapRect(drawing.source);
        painter.drawImage(drawing.target, m_picture.image, source);
    }
    if (sharp.isEmpty() || m_fullSize.isNull())
        return;
    const qreal toLogical = m_zoom->scale / viewSize().devicePixelRatio;
    const QRectF target((sharp.topLeft() - drawing.source.topLeft()) * toLogical + drawing.target.topLeft(),
                        sharp.size() * toLogical);
    painter.drawImage(target, m_fullSize, sharp.translated(-QPointF(m_fullSizeRegion.topLeft())));
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_notice.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_notice);
        return;
    }
    if (m_zoom && hasPicture()) {
        paintCloser(painter);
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
    if (m_zoom)
        zoomTo(*m_zoom);
    emit resized();
}

void ImageView::mousePressEvent(QMouseEvent *event)
{
    const Qt::MouseButton button = event->button();
    const bool closerButton = button == Qt::MiddleButton ||
                              (button == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier));
    if (!hasPicture() || m_dragging != Qt::NoButton ||
        (!closerButton && !(m_zoom && button == Qt::LeftButton))) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Held, the button shows it closer until it is let go; shown closer already (from the
    // keyboard, or by the other button), it only drags.
    if (!m_zoom) {
        m_holding = button;
        lookCloser(event->position());
    }
    m_dragging = button;
    m_draggedFrom = event->position();
}

void ImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_zoom || m_dragging == Qt::NoButton) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    zoomTo(kez::panned(zoomFrame(), *m_zoom, event->position() - m_draggedFrom));
    m_draggedFrom = event->position();
}

void ImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = Qt::NoButton;
    if (std::exchange(m_holding, Qt::NoButton) == event->button())
        lookFitted();
}

void ImageView::wheelEvent(QWheelEvent *event)
{
    if (!m_zoom) {
        QWidget::wheelEvent(event);
        return;
    }
    m_wheelTurn += event->angleDelta().y();
    const int notches = m_wheelTurn / QWheelEvent::DefaultDeltasPerStep;
    m_wheelTurn %= QWheelEvent::DefaultDeltasPerStep;
    if (notches == 0)
        return;
    const kez::ZoomFrame frame = zoomFrame();
    zoomTo(kez::zoomedAround(frame, *m_zoom, kez::steppedScale(frame, m_zoom->scale, notches),
                             event->position()));
}
