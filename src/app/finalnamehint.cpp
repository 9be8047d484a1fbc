#include "finalnamehint.h"

#include <QEvent>
#include <QLineEdit>

namespace {

constexpr int gap = 6; // between the typed text, the hint and the box's right edge

} // namespace

FinalNameHint::FinalNameHint(QLineEdit *box)
    : QLabel(box)
    , m_box(box)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette grey = palette();
    grey.setColor(QPalette::WindowText, box->palette().color(QPalette::PlaceholderText));
    setPalette(grey);
    box->installEventFilter(this);
    hide();
}

void FinalNameHint::showHint(const QString &text)
{
    setText(text);
    m_box->setAccessibleDescription(text);
    setVisible(!text.isEmpty());
    place();
}

bool FinalNameHint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void FinalNameHint::place()
{
    const int width = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + gap;
    setGeometry(m_box->width() - width - gap, 0, width, m_box->height());
    m_box->setTextMargins(0, 0, width ? width + gap : 0, 0);
}
