#pragma once

#include <QLabel>

class QLineEdit;

// A short grey text at the right end inside an edit box, such as the file name that Return will
// give: the typed text stops short of it. It is the box's accessible description too, so that a
// screen reader reads it.
class FinalNameHint : public QLabel
{
    Q_OBJECT

public:
    explicit FinalNameHint(QLineEdit *box);

    // An empty text hides the hint.
    void showHint(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QLineEdit *m_box;
};
