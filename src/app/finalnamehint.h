#pragma once

#include <QLabel>

class QLineEdit;

// A short grey text at the right end inside an edit box, such as the file name that Return will
// give: the typed text stops short of it. The typed text always wins: the hint takes only the room
// the text leaves, shortened in the middle, and goes when too little is left. It is the box's
// accessible description too, whole, so that a screen reader reads it, with its details, which
// are also the box's tooltip.
class FinalNameHint : public QLabel
{
    Q_OBJECT

public:
    explicit FinalNameHint(QLineEdit *box);

    // An empty text hides the hint; text() is what fits of it. details: more lines on it, such
    // as every file a rename moves.
    void showHint(const QString &text, const QString &details = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QLineEdit *m_box;
    QString m_hint; // whole, as given
};
