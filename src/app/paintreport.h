#pragma once

#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QString>
#include <QWidget>

#include <ctime>
#include <functional>
#include <utility>

// For the start-up benchmark, which times the program from its start to its first photo on screen
// against a bare Qt window: both report their paints the same way, through this header alone, so
// that the bare window links nothing of the program's. With KEZ_PAINT_REPORT naming a file, each
// paint of the widget that shows something new (what shown says it shows, an empty text for
// nothing worth reporting) appends a line "<CLOCK_MONOTONIC in ms> <what>" to the file. The time
// is taken once the paint has been handed to the window system: the call queued from the paint
// runs after the window's backing store is flushed.
class PaintReport : public QObject
{
public:
    using Shown = std::function<QString()>;

    // Watches widget's paints when the variable is set; does nothing otherwise.
    static void watch(QWidget *widget, Shown shown)
    {
        const QByteArray file = qgetenv("KEZ_PAINT_REPORT");
        if (!file.isEmpty())
            widget->installEventFilter(
                new PaintReport(widget, std::move(shown), QString::fromLocal8Bit(file)));
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        QString what = m_shown();
        if (!what.isEmpty() && what != m_last) {
            m_last = what;
            QMetaObject::invokeMethod(
                this, [this, what] { write(what); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    PaintReport(QWidget *widget, Shown shown, QString file)
        : QObject(widget)
        , m_shown(std::move(shown))
        , m_file(std::move(file))
    {
    }

    void write(const QString &what) const
    {
        timespec now = {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        QFile report(m_file);
        if (!report.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const double ms = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
        report.write(QByteArray::number(ms, 'f', 3) + ' ' + what.toUtf8() + '\n');
    }

    Shown m_shown;
    QString m_file;
    QString m_last;
};
