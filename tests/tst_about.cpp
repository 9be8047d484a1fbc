/*
 * Triggers menu actions by object name, then compares what the scripted dialogs recorded: an
 * opened window lands in shownWindows, an opened address in openedUrls. Neither puts anything on
 * the screen, so the tests read the About window's widgets directly, and the one that needs real
 * clicks shows the window itself. Widgets are looked up by name at run time, so a renamed one
 * still compiles and fails only when the test runs.
 */
#include "UnitSobre.h"
#include "weblinks.h"
#include "windowtest.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>

// The About window and the web links, driven through the main window's menu items with
// scripted dialogs.
class TestAbout : public WindowTest
{
    Q_OBJECT

private slots:
    void opensTheSameWindowWithFreshTexts();
    void laidOutAsDescribed();
    void addressesAreTheMakersOwn();
    // Qt Test runs this first and then calls the slot of the same name without the suffix once for
    // each row.
    void helpItemsOpenTheirAddress_data();
    void helpItemsOpenTheirAddress();
    void onlyTheAddressLabelOpensAndTheWindowStays();

private:
    QAction *action(const char *name) const { return find<QAction>(name); }
    // The main window has labels of the same names, so these are looked up in the About window.
    QLabel *label(const char *name) const
    {
        // Looked up afresh at each call. A missing label ends the whole run through qFatal, since
        // callers use the pointer without checking it.
        auto *control = about()->findChild<QLabel *>(QString::fromLatin1(name));
        if (!control)
            qFatal("no label %s", name);
        return control;
    }
    TFormSobre *about() const { return m_window->findChild<TFormSobre *>(); }
};

void TestAbout::opensTheSameWindowWithFreshTexts()
{
    // The window exists, hidden, before its first opening, and there is just one. The pointer
    // comparisons below rely on that to show that each opening uses the same object.
    QCOMPARE(m_window->findChildren<TFormSobre *>().size(), 1);
    QVERIFY(about()->isHidden());

    action("menuSobre")->trigger();
    QCOMPARE(m_dialogs->shownWindows.size(), 1);
    QCOMPARE(m_dialogs->shownWindows[0].dialog, about());
    QCOMPARE(m_dialogs->shownWindows[0].caption, "Kez Photo Voreruz");
    const QString nameAndVersion = label("lblNomeVer")->text();
    // The version label carries the build's version: "1.0" and then the release code.
    const QRegularExpressionMatch match =
        QRegularExpression(R"(^Kez Photo Voreruz Version (1\.0)/(\d+\.\d+) \(\S.*\)$)").match(nameAndVersion);
    QVERIFY2(match.hasMatch(), qPrintable(nameAndVersion));
    // The label separates the two parts with a slash, the build's version with a dot: a label with
    // 1.0/2.3 gives the captures 1.0 and 2.3, joined to 1.0.2.3.
    QCOMPARE(match.captured(1) + u'.' + match.captured(2), QStringLiteral(KEZ_VERSION));
    QVERIFY(label("lblNomeVer")->width() >= label("lblNomeVer")->sizeHint().width());

    // Both texts are set again at every opening.
    about()->setWindowTitle(QStringLiteral("*"));
    // The stars are marks: an opening that left either text alone would still show one below.
    label("lblNomeVer")->setText(QStringLiteral("*"));
    action("menuSobre")->trigger();
    QCOMPARE(m_dialogs->shownWindows.size(), 2);
    QCOMPARE(m_dialogs->shownWindows[1].dialog, about());
    QCOMPARE(m_dialogs->shownWindows[1].caption, "Kez Photo Voreruz");
    QCOMPARE(label("lblNomeVer")->text(), nameAndVersion);
    QVERIFY(m_dialogs->messages.isEmpty());

    // Centred on the screen, wherever the main window stands.
    m_window->move(0, 0);
    action("menuSobre")->trigger();
    // The scripted showModal never shows the dialog, so its place must already be set by the time
    // the action returns.
    QCOMPARE(about()->geometry().center(), m_window->screen()->availableGeometry().center());
}

void TestAbout::laidOutAsDescribed()
{
    TFormSobre *window = about();
    QCOMPARE(window->size(), QSize(547, 636));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    for (Qt::WindowType absent :
         {Qt::WindowContextHelpButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
        QVERIFY(!flags.testFlag(absent));
    QVERIFY(window->findChildren<QAbstractButton *>().isEmpty());

    QCOMPARE(label("Image1")->geometry(), QRect(16, 16, 512, 512));
    QCOMPARE(label("lblNomeVer")->pos(), QPoint(16, 548));
    // The texts keep their designed corner and size, and are never cut: a larger font grows
    // a label, the right-anchored one to the left.
    struct Place
    {
        const char *name;
        QRect designed;
        bool anchoredRight;
    };
    for (const auto &[name, designed, anchoredRight] :
         {Place{"Label1", {16, 576, 417, 17}, false}, Place{"Label2", {16, 600, 155, 17}, false},
          Place{"Label3", {438, 600, 90, 17}, true}}) {
        const QRect place = label(name)->geometry();
        QCOMPARE(place.top(), designed.top());
        // The edge that must stay put depends on the anchor. QRect::right() is left + width - 1,
        // so Label3 ends at 438 + 90 - 1 = 527; if its text needed 100 pixels, it would start at
        // 428 and still end at 527.
        QCOMPARE(anchoredRight ? place.right() : place.left(),
                 anchoredRight ? designed.right() : designed.left());
        // expandedTo takes the larger width and the larger height separately, so a label never
        // gets smaller than designed.
        QCOMPARE(place.size(), designed.size().expandedTo(label(name)->sizeHint()));
    }

    const QImage logo = label("Image1")->pixmap().toImage();
    QCOMPARE(logo.size(), QSize(512, 512));
    QVERIFY(logo.hasAlphaChannel());
    // With no fill behind the label, the window's own background shows through the logo's
    // transparent parts.
    QVERIFY(!label("Image1")->autoFillBackground());

    QVERIFY(label("Label1")->text().contains(QStringLiteral("Kez")));
    QVERIFY(label("Label1")->text().contains(QStringLiteral("All rights reserved")));
    QCOMPARE(label("Label3")->text(), "Made in Brazil");
    QCOMPARE(label("Label3")->alignment(), Qt::AlignCenter);
    QCOMPARE(label("Label3")->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(label("Label2")->cursor().shape(), Qt::PointingHandCursor);
}

void TestAbout::addressesAreTheMakersOwn()
{
    for (const QUrl &address : {weblinks::homePage, weblinks::secondSite, weblinks::helpPage}) {
        QVERIFY2(address.isValid() && address.scheme() == "https", qPrintable(address.toString()));
        QVERIFY2(address.host().endsWith(".example"), qPrintable(address.toString()));
    }
    QCOMPARE(weblinks::helpPage.path(), "/redirect/velarimajuda.php");
    QVERIFY(weblinks::homePage != weblinks::secondSite);

    // What the user reads follows the addresses.
    QCOMPARE(action("MenuItem11")->text(), weblinks::secondSite.host());
    QTextDocument shown;
    // The label holds markup; going through a document leaves the text the user reads, so a link
    // whose target is right but whose wording differs fails.
    shown.setHtml(label("Label2")->text());
    QCOMPARE(shown.toPlainText(), weblinks::homePage.toString());
}

void TestAbout::helpItemsOpenTheirAddress_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<bool>("browser");
    const QList<std::pair<const char *, QUrl>> links{{"MenuItem3", weblinks::helpPage},
                                                     {"MenuItem10", weblinks::homePage},
                                                     {"MenuItem11", weblinks::secondSite}};
    for (const auto &[item, address] : links) {
        // Two rows for each link, six in all; the second has the desktop refuse to open the
        // address.
        QTest::addRow("%s", item) << item << address << true;
        QTest::addRow("%s, no browser", item) << item << address << false;
    }
}

void TestAbout::helpItemsOpenTheirAddress()
{
    QFETCH(QString, item);
    QFETCH(QUrl, address);
    QFETCH(bool, browser);
    m_dialogs->urlOpens = browser;

    action(qPrintable(item))->trigger();
    // Comparing the whole list also catches an address opened twice.
    QCOMPARE(m_dialogs->openedUrls, QList<QUrl>{address});
    // Whatever the desktop answered, nothing is shown and nothing changes.
    QVERIFY(m_dialogs->messages.isEmpty());
    QVERIFY(m_dialogs->shownWindows.isEmpty());
    QVERIFY(about()->isHidden());
    QCOMPARE(m_window->windowTitle(), "Kez Photo Voreruz");
}

void TestAbout::onlyTheAddressLabelOpensAndTheWindowStays()
{
    action("MenuItem10")->trigger(); // "Via Kez", for the address it opens
    // Kept as the expected result for the label, then cleared so that the check after the clicks
    // sees only what they opened.
    const QList<QUrl> viaKez = m_dialogs->openedUrls;
    m_dialogs->openedUrls.clear();

    TFormSobre *window = about();
    // Shown directly, as the menu item would only record it, and the clicks need a window that is
    // exposed.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (const char *name : {"Image1", "lblNomeVer", "Label1", "Label3"})
        QTest::mouseClick(label(name), Qt::LeftButton, {}, label(name)->rect().center());
    QVERIFY(m_dialogs->openedUrls.isEmpty());

    // A point on the first letters of the address, where the link is.
    for (bool browser : {true, false}) {
        m_dialogs->urlOpens = browser;
        // Cleared in each round, so that one click must account for exactly one opened address.
        m_dialogs->openedUrls.clear();
        QTest::mouseClick(label("Label2"), Qt::LeftButton, {}, QPoint(8, label("Label2")->height() / 2));
        QCOMPARE(m_dialogs->openedUrls, viaKez);
        QVERIFY(window->isVisible());
    }
    QVERIFY(m_dialogs->messages.isEmpty());
}

// Creates a QApplication, which widgets need, and runs the slots.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
