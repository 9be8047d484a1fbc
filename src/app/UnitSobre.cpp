#include "UnitSobre.h"

#include "ui_UnitSobre.h"
#include "weblinks.h"

#include <QScreen>

namespace {

// The places were laid out for a small font. With a larger desktop font a label grows to fit
// its text rather than cut it, keeping its top left corner, or its top right corner when it
// is anchored to the right.
void growToText(QLabel &label, bool anchoredRight = false)
{
    const QRect designed = label.geometry();
    QRect place(designed.topLeft(), designed.size().expandedTo(label.sizeHint()));
    if (anchoredRight)
        place.moveRight(designed.right());
    label.setGeometry(place);
}

} // namespace

TFormSobre::TFormSobre(Dialogs &dialogs, HandlerGuard guard, QWidget *parent)
    // Only a close button: the window has a fixed size and nothing to ask help about.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TFormSobre>())
    , m_dialogs(dialogs)
    , m_guard(std::move(guard))
{
    ui->setupUi(this);
    // A link, so that the label reports clicks on the address; styled as plain navy text.
    const QString address = weblinks::homePage.toString().toHtmlEscaped();
    ui->Label2->setText(
        QStringLiteral(R"(<a href="%1" style="color: navy; text-decoration: none">%1</a>)").arg(address));
    connect(ui->Label2, &QLabel::linkActivated, this, [this] { m_guard([this] { Label2Click(); }); });
    growToText(*ui->Label1);
    growToText(*ui->Label2);
    growToText(*ui->Label3, true);
}

TFormSobre::~TFormSobre() = default;

void TFormSobre::setNameAndVersion(const QString &text)
{
    ui->lblNomeVer->setText(text);
    ui->lblNomeVer->adjustSize();
}

void TFormSobre::showCentred(const QString &title, const QString &nameAndVersion)
{
    setWindowTitle(title);
    setNameAndVersion(nameAndVersion);
    // Centred on the screen, not over the main window, where a dialog goes by default.
    move(screen()->availableGeometry().center() - rect().center());
    m_dialogs.showModal(*this);
}

void TFormSobre::Label2Click()
{
    // Whether a browser opened or not, the window stays as it is.
    m_dialogs.openUrl(weblinks::homePage);
}
