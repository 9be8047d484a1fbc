#pragma once

#include "drawingrect.h"
#include "picturereader.h"
#include "workerjobs.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

// Shows one picture, drawn into the rectangle that the drawing options give for the view's
// current size: anchored at the top-left corner, the rest showing the window's background.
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

    [[nodiscard]] bool stretch() const { return m_options.stretch; }
    void setStretch(bool on);
    [[nodiscard]] bool proportional() const { return m_options.proportional; }
    void setProportional(bool on);

    // Where the picture is drawn now, in logical pixels; empty without a picture.
    [[nodiscard]] QRect drawingRect() const;
    // The view's size and its screen's device pixels to a logical one.
    [[nodiscard]] kez::ViewSize viewSize() const;

signals:
    // The view's size has changed; the picture held is scaled to it until one decoded for the
    // new size is set.
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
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
};
