#include "fixtures.h"
#include "windowlooks.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

// Faults of the Qt in use that the program works around, each shown as Qt has it: the check
// states what a fixed Qt would do and is expected to fail. Once Qt is fixed it passes, which
// QTest reports as a failure (XPASS): the workaround named in its message can then go.
class TestQtFaults : public QObject
{
    Q_OBJECT

private slots:
    void gifTellsTheFramesSizeNotTheCanvas();
    void smoothScalingLosesAOneBitPicturesColours();
    void smoothScalingMistakesStraightAlphaAt16Bits();
    void bufferedSaveFileCommitsACutOffFile();
    void fileDialogLooksAtThePathAtEachCharacterTyped();
};

void TestQtFaults::gifTellsTheFramesSizeNotTheCanvas()
{
    QByteArray gif = fixtures::gifOf({16000, 16000}, {1, 1});
    QBuffer buffer(&gif);
    QImageReader reader(&buffer, "gif");
    QEXPECT_FAIL("", "gifCanvas in picturereader.cpp reads the canvas from the file", Abort);
    QCOMPARE(reader.size(), QSize(16000, 16000));
}

void TestQtFaults::smoothScalingLosesAOneBitPicturesColours()
{
    QImage blue(64, 64, QImage::Format_Mono);
    blue.setColorTable({qRgb(0, 0, 255), qRgb(255, 160, 0)});
    blue.fill(0);
    const QImage scaled = blue.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QEXPECT_FAIL("", "formatToScaleIn in picturereader.cpp scales a 1-bit picture in 32 bits", Abort);
    QCOMPARE(QColor(scaled.pixel(8, 8)), QColor(Qt::blue));
}

void TestQtFaults::smoothScalingMistakesStraightAlphaAt16Bits()
{
    QImage orange(64, 64, QImage::Format_RGBA64);
    orange.fill(QColor(255, 160, 0, 160));
    const QColor scaled =
        orange.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(8, 8);
    QEXPECT_FAIL("", "formatToScaleIn in picturereader.cpp scales such a picture premultiplied in 8 bits",
                 Abort);
    QVERIFY2(std::abs(scaled.green() - 160) <= 3 && std::abs(scaled.alpha() - 160) <= 3,
             qPrintable(QString("%1 at alpha %2").arg(scaled.name()).arg(scaled.alpha())));
}

void TestQtFaults::bufferedSaveFileCommitsACutOffFile()
{
    QTemporaryDir dir;
    QSaveFile file(dir.filePath("list.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const fixtures::FileSizeLimit full(64);
    if (!full.isSet())
        QSKIP("this system sets no file size limit");
    file.write(QByteArray(1000, 'x'));
    QEXPECT_FAIL("", "writeListFile in listfile.cpp writes unbuffered and checks each write", Abort);
    QVERIFY(!file.commit());
}

// Qt's own file dialog looks at the path typed, and at the folders of the path it does not know,
// on the window's thread for every character typed: a share that stalls freezes the window.
void TestQtFaults::fileDialogLooksAtThePathAtEachCharacterTyped()
{
    QTemporaryDir dir;
    QFileDialog dialog(nullptr, {}, dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setFocus();
    const QByteArray folder = QFile::encodeName(dir.path());
    windowlooks::count = 0;
    windowlooks::folder = folder.constData();
    QTest::keyClicks(name, QStringLiteral("beach.jpg"));
    windowlooks::folder = nullptr;
    QEXPECT_FAIL("", "typeWithoutLooking in qtdialogs.cpp takes the dialog's looks off its name box", Abort);
    QCOMPARE(windowlooks::count.load(), 0);
}

QTEST_MAIN(TestQtFaults)
#include "tst_qtfaults.moc"
