// make-artwork: draws all of Kez Photo Voreruz's artwork (program icon, logo
// and the instruction picture) with QPainter and writes it as PNG files.
// Regenerate with: QT_QPA_PLATFORM=offscreen build/tools/make-artwork resources

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

namespace colour {
const QColor blueTile{0x5B, 0x9B, 0xEE};
const QColor blueBorder{0x2C, 0x63, 0xB5};
const QColor blueLetter{0x0E, 0x2F, 0x6B};
const QColor greenTile{0x6C, 0xCF, 0x6F};
const QColor greenBorder{0x2F, 0x8F, 0x3A};
const QColor greenLetter{0x0F, 0x4A, 0x1A};
const QColor badge{0x1F, 0x6F, 0xE0};
const QColor step{0x5E, 0xD8, 0x6A};
const QColor lastStep{0xFF, 0xB7, 0x2B};
const QColor note{Qt::white};
const QColor credit{0x8A, 0x8A, 0x8A};
const QColor rule{0x44, 0x44, 0x44};
} // namespace colour

QFont dejaVu(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

QImage blankImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void antialias(QPainter &p)
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
}

// Outline glyphs blur into smudges below about 8 px, so the 16 px icon gets
// hand-placed 5 x 5 pixel letters instead.
void drawPixelLetter(QPainter &p, QChar letter, const QPointF &centre, const QColor &colour)
{
    static const std::map<QChar, std::array<const char *, 5>> glyphs{
        {u'A', {".###.", "#...#", "#####", "#...#", "#...#"}},
        {u'B', {"####.", "#...#", "####.", "#...#", "####."}},
    };
    const QPoint origin = (centre - QPointF(2.5, 2.5)).toPoint();
    const auto &rows = glyphs.at(letter);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if (rows[y][x] == '#')
                p.fillRect(origin.x() + x, origin.y() + y, 1, 1, colour);
}

// Places a letter by its ink bounds rather than by font metrics, so it sits
// optically centred on `centre`.
void drawLetter(QPainter &p, QChar letter, const QPointF &centre, qreal capHeight, const QColor &colour)
{
    if (capHeight < 8) {
        drawPixelLetter(p, letter, centre, colour);
        return;
    }
    const QString text(letter);
    const qreal inkPerPixel = QFontMetricsF(dejaVu(100, true)).tightBoundingRect(text).height() / 100;
    const QFont font = dejaVu(qRound(capHeight / inkPerPixel), true);
    const QPointF ink = QFontMetricsF(font).tightBoundingRect(text).center();
    p.setFont(font);
    p.setPen(colour);
    p.drawText(centre - ink, text);
}

void drawTile(QPainter &p, const QRectF &rect, const QColor &fill, const QColor &border, qreal borderWidth)
{
    // Inset by half the pen so the border stays inside the tile (and on whole pixels).
    const QRectF inner = rect.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    const qreal radius = rect.width() * 0.16;
    QLinearGradient shade(inner.topLeft(), inner.bottomLeft());
    shade.setColorAt(0, fill.lighter(112));
    shade.setColorAt(1, fill);
    p.setPen(QPen(border, borderWidth));
    p.setBrush(shade);
    p.drawRoundedRect(inner, radius, radius);
}

// The one place the logo is drawn: the icon, the logo and the instruction
// picture all call this. `box` must be square.
void drawLogo(QPainter &p, const QRectF &box)
{
    const qreal size = box.width();
    // A border of at least one pixel keeps the tiles apart at 16 px.
    const qreal border = std::max(1.0, std::round(size / 36));
    const qreal tile = std::round(size * 0.58);
    const QRectF blue(box.topLeft(), QSizeF(tile, tile));
    const QRectF green(box.bottomRight() - QPointF(tile, tile), QSizeF(tile, tile));

    // The "A" is centred in the corner of the blue tile that the green tile leaves visible.
    const qreal visible = green.left() - blue.left() + border / 2;
    drawTile(p, blue, colour::blueTile, colour::blueBorder, border);
    drawLetter(p, u'A', blue.topLeft() + QPointF(visible / 2, visible / 2), visible * 0.66,
               colour::blueLetter);

    drawTile(p, green, colour::greenTile, colour::greenBorder, border);
    drawLetter(p, u'B', green.center(), tile * 0.56, colour::greenLetter);
}

QImage logoImage(int size)
{
    QImage image = blankImage(size, size);
    QPainter p(&image);
    antialias(p);
    drawLogo(p, QRectF(0, 0, size, size));
    return image;
}

// Largest font size (not above `start`) at which `text` fits in `width` on one line.
QFont fittedFont(const QString &text, int start, qreal width)
{
    int size = start;
    while (size > 8 && QFontMetricsF(dejaVu(size, true)).horizontalAdvance(text) > width)
        --size;
    return dejaVu(size, true);
}

void drawBadge(QPainter &p, const QRectF &circle)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour::badge);
    p.drawEllipse(circle);
    const QString brand = QStringLiteral("Kez");
    p.setFont(fittedFont(brand, qRound(circle.height() * 0.4), circle.width() * 0.66));
    p.setPen(Qt::white);
    p.drawText(circle, Qt::AlignCenter, brand);
}

struct Paragraph
{
    std::optional<int> step; // numbered steps get a disc; notes get a bullet
    QString text;
    QFont font;
    QColor colour;
    qreal gapBefore;
    bool ruleAbove = false; // separates the steps from the notes
};

qreal wrappedHeight(const QFont &font, qreal width, const QString &text)
{
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

qreal markerDiameter(const Paragraph &para)
{
    return QFontMetricsF(para.font).height() * (para.step ? 1.05 : 0.3);
}

void drawMarker(QPainter &p, const Paragraph &para, const QPointF &centre)
{
    const qreal diameter = markerDiameter(para);
    const QRectF disc(centre - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter));
    p.setPen(Qt::NoPen);
    p.setBrush(para.colour);
    p.drawEllipse(disc);
    if (para.step)
        drawLetter(p, QChar(u'0' + *para.step), disc.center(), diameter * 0.5, Qt::black);
}

QImage instructionsImage()
{
    constexpr int width = 1680;
    constexpr int height = 1260;
    constexpr qreal margin = 80;
    constexpr qreal topAndBottom = 60;
    constexpr qreal headerSize = 160;
    constexpr qreal markerColumn = 110;

    QImage image = blankImage(width, height);
    image.fill(Qt::black);
    QPainter p(&image);
    antialias(p);

    // Header: badge, title and logo share one row and one height.
    const QRectF header(margin, topAndBottom, width - 2 * margin, headerSize);
    drawBadge(p, QRectF(header.topLeft(), QSizeF(headerSize, headerSize)));
    drawLogo(p, QRectF(header.topRight() - QPointF(headerSize, 0), QSizeF(headerSize, headerSize)));
    const QString title = QStringLiteral("Kez Photo Voreruz");
    const QRectF titleBox = header.adjusted(headerSize + 50, 0, -headerSize - 50, 0);
    p.setFont(fittedFont(title, 96, titleBox.width()));
    p.setPen(Qt::white);
    p.drawText(titleBox, Qt::AlignCenter, title);

    const QFont stepFont = dejaVu(56, true);
    const QFont noteFont = dejaVu(38, false);
    const std::vector<Paragraph> body{
        {1, QStringLiteral("Add images: List menu > Add images..."), stepFont, colour::step, 0},
        {2, QStringLiteral("Select the first image, type the new name and press Return"), stepFont,
         colour::step, 34},
        {3, QStringLiteral("On the next image, just type the name and press Return"), stepFont, colour::step,
         34},
        {4, QStringLiteral("Repeat until all images are done"), stepFont, colour::lastStep, 34},
        {std::nullopt,
         QStringLiteral("You can type the same name for as many images as you want: numbers are "
                        "then added to the end of the name (beach, beach_1, beach_2...)."),
         noteFont, colour::note, 90, true},
        {std::nullopt,
         QStringLiteral("You can set a prefix and a suffix (optional), so that you do not have to "
                        "type the same text every time."),
         noteFont, colour::note, 24},
    };

    const QFont creditFont = dejaVu(28, false);
    const qreal creditHeight = QFontMetricsF(creditFont).height();
    const qreal textLeft = margin + markerColumn;
    // Markers share one centre line; the step discs start exactly at the margin.
    const qreal markerCentre = margin + markerDiameter(body.front()) / 2;
    const qreal textWidth = width - margin - textLeft;

    // Centre the body in the space between header and credit line.
    qreal bodyHeight = 0;
    for (const Paragraph &para : body)
        bodyHeight += para.gapBefore + wrappedHeight(para.font, textWidth, para.text);
    const qreal bodyTop = header.bottom() + 40;
    const qreal creditTop = height - topAndBottom - creditHeight;
    const qreal bodyBottom = creditTop - 30;
    if (bodyHeight > bodyBottom - bodyTop)
        qFatal("make-artwork: instruction text does not fit the picture");

    qreal y = bodyTop + (bodyBottom - bodyTop - bodyHeight) / 2;
    for (const Paragraph &para : body) {
        if (para.ruleAbove) {
            p.setPen(QPen(colour::rule, 2));
            p.drawLine(QPointF(margin, y + para.gapBefore / 2),
                       QPointF(width - margin, y + para.gapBefore / 2));
        }
        y += para.gapBefore;
        const qreal h = wrappedHeight(para.font, textWidth, para.text);
        const qreal firstLineCentre = y + QFontMetricsF(para.font).height() / 2;
        drawMarker(p, para, QPointF(markerCentre, firstLineCentre));
        p.setFont(para.font);
        p.setPen(para.colour);
        p.drawText(QRectF(textLeft, y, textWidth, h), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   para.text);
        y += h;
    }

    p.setFont(creditFont);
    p.setPen(colour::credit);
    p.drawText(QRectF(margin, creditTop, width - 2 * margin, creditHeight), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Kez Photo Voreruz \u2014 made by Kez"));
    return image;
}

bool save(const QImage &image, const QDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (image.save(path, "PNG"))
        return true;
    QTextStream(stderr) << "make-artwork: cannot write " << path << '\n';
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: make-artwork OUTPUT_DIR\n";
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;
    // Qt silently substitutes a missing font, which would change every picture.
    if (QFontInfo(dejaVu(12, false)).family() != QStringLiteral("DejaVu Sans"))
        QTextStream(stderr) << "make-artwork: warning: DejaVu Sans not found "
                               "(install fonts-dejavu-core)\n";

    bool ok = save(instructionsImage(), dir, QStringLiteral("instructions.png"));
    // The logo is also the icon's 512 px size in the desktop's icon theme.
    ok = save(logoImage(512), dir, QStringLiteral("logo-512.png")) && ok;
    // The window carries 16, 32, 48 and 128; the icon theme takes 64 and 256 as well.
    for (const int size : {16, 32, 48, 64, 128, 256})
        ok = save(logoImage(size), dir, QStringLiteral("icon-%1.png").arg(size)) && ok;
    return ok ? 0 : 1;
}
