#pragma once

#include "drawingrect.h"
#include "picturereader.h"
#include "workerjobs.h"
#include "zoomgeometry.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <optional>

// Shows one picture, drawn into the rectangle that the drawing options give for the view's
// current size: anchored at the top-left corner, the rest showing the window's background. While
// the middle mouse button, or the left one with Ctrl, is held on it, or lookCloser() asks, the
// photo is shown closer, at 100 % to start with: the wheel zooms it and dragging pans it. It
// never takes the keyboard focus, which stays in the name box.
class ImageView : public QWidget
{
    Q_OBJECT

public:
    explicit ImageView(QWidget *parent = nullptr);

    void setPicture(const kez::Picture &picture);
    // Puts up the picture of one of the program's own image files once a worker has read it,
    // resampled for the view target foresees, unless a picture, a notice or a wait is set
    // meanwhile: the window opens without waiting for it.
    void setPictureSoon(const QString &file, const kez::DecodeTarget &target);
    // Shows only the window's background.
    void clearPicture();
    // No picture, and a plain line of text in the middle instead.
    void showNotice(const QString &text);
    // No picture while the photo on view is being decoded; should that take longer than a
    // moment, a notice that it still is, until the next picture or notice is set.
    void awaitPicture();
    [[nodiscard]] bool hasPicture() const { return !m_picture.image.isNull(); }
    [[nodiscard]] const QString &notice() const { return m_notice; }
    // The photo's own size, which the drawing rectangle follows; the image held may be smaller.
    [[nodiscard]] QSize pictureSize() const { return m_picture.size; }
    [[nodiscard]] const QImage &image() const { return m_picture.image; }
    // Whether the picture is a camera RAW file's preview, smaller than its sensor.
    [[nodiscard]] bool smallerPreview() const { return m_picture.smallerPreview; }

    [[nodiscard]] bool stretch() const { return m_options.stretch; }
    void setStretch(bool on);
    [[nodiscard]] bool proportional() const { return m_options.proportional; }
    void setProportional(bool on);

    // Where the picture is drawn now, in logical pixels; empty without a picture.
    [[nodiscard]] QRect drawingRect() const;
    // The view's size and its screen's device pixels to a logical one.
    [[nodiscard]] kez::ViewSize viewSize() const;

    // Shows the photo at 100 %, the point at `at` (logical pixels) kept where it is.
    void lookCloser(QPointF at);
    // Back to the fitted view.
    void lookFitted();
    [[nodiscard]] const std::optional<kez::Zoom> &zoom() const { return m_zoom; }
    [[nodiscard]] kez::ZoomFrame zoomFrame() const;
    // Counts the pictures set, so that a part decoded for one is never drawn over another.
    [[nodiscard]] quint64 pictureNumber() const { return m_pictureNumber; }
    // Draws region of the photo from image, at full size, while it is shown closer; dropped
    // when another picture has been set since pictureNumber() gave picture.
    void setFullSize(quint64 picture, const QImage &image, QRect region);
    // The part of the photo held at full size; empty when none is.
    [[nodiscard]] QRect fullSizeRegion() const { return m_fullSizeRegion; }

signals:
    // The view's size has changed; the picture held is scaled to it until one decoded for the
    // new size is set.
    void resized();
    // Another picture, or none, has been set.
    void pictureSet();
    // Shown closer, the view shows a part of the photo that neither the picture held nor the
    // part at full size has sharp; region is that part, widened to be had at full size.
    void fullSizeWanted(const QRect &region);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Puts up the zoom, and asks for the part at full size it needs when the view lacks it.
    void zoomTo(const kez::Zoom &zoom);
    // Draws the photo shown closer: the picture held, enlarged, where the part at full size does
    // not reach.
    void paintCloser(QPainter &painter);

    kez::Picture m_picture;
    QString m_notice;
    kez::DrawingOptions m_options;
    // Puts up the notice of awaitPicture once its wait is over.
    QTimer m_stillDecoding;
    // Superseded by each picture set, so that one read on a worker never replaces a later one.
    kez::Requests m_soon;
    // The image scaled to the last drawing size, for a picture decoded for another size, so that
    // repaints at the same size only blit.
    QImage m_scaled;
    kez::WorkerJobs m_jobs{this};
    // Shown closer: the zoom, and the part of the photo at full size, with where it lies.
    std::optional<kez::Zoom> m_zoom;
    QImage m_fullSize;
    QRect m_fullSizeRegion;
    // The part asked for last, until it comes: it is not asked for again meanwhile.
    QRect m_fullSizeAsked;
    quint64 m_pictureNumber = 0;
    // The button that shows it closer while it is held, and the button that drags it.
    Qt::MouseButton m_holding = Qt::NoButton;
    Qt::MouseButton m_dragging = Qt::NoButton;
    QPointF m_draggedFrom;
    // The wheel's turn not yet a whole notch (touchpads and fine wheels turn by less).
    int m_wheelTurn = 0;
};
