#include "finalnamehint.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int gap = 6; // between the typed text, the hint and the box's right edge
// QLineEdit keeps this much room on either side of its text, inside the frame (Qt's
// QLineEditPrivate::horizontalMargin), and one pixel past the text for the cursor.
constexpr int lineEditMargin = 2;
constexpr int cursorWidth = 1;
// Shorter than this many characters, a shortened hint says too little to be worth its room.
constexpr int fewestCharacters = 8;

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
    // Every character typed takes room from the hint, or gives it back.
    connect(box, &QLineEdit::textChanged, this, &FinalNameHint::place);
    hide();
}

void FinalNameHint::showHint(const QString &text, const QString &details)
{
    m_hint = text;
    m_box->setAccessibleDescription(details.isEmpty() ? text : text + u'\n' + details);
    m_box->setToolTip(details);
    place();
}

bool FinalNameHint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        place();
    return QLabel::eventFilter(watched, event);
}

void FinalNameHint::place()
{
    const QFontMetrics metrics = fontMetrics();
    const int frame =
        m_box->hasFrame() ? m_box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_box) : 0;
    const int typed = m_box->fontMetrics().horizontalAdvance(m_box->text()) + cursorWidth;
    const int room = m_box->width() - 2 * (frame + lineEditMargin) - typed - 2 * gap;
    const int fewest =
        std::min(metrics.horizontalAdvance(m_hint), metrics.averageCharWidth() * fewestCharacters);
    const QString shown =
        m_hint.isEmpty() || room < fewest ? QString() : metrics.elidedText(m_hint, Qt::ElideMiddle, room);
    setText(shown);
    setVisible(!shown.isEmpty());
    const int width = shown.isEmpty() ? 0 : metrics.horizontalAdvance(shown) + gap;
    setGeometry(m_box->width() - width - gap, 0, width, m_box->height());
    m_box->setTextMargins(0, 0, width ? width + gap : 0, 0);
}
