// The picture boxes offscreen: what they save or hand on is read back (the
// QR code by zbarimg, the crop and the preview by their corner colours).
#include "box_input.h"
#include "boxes/qr_code_box.h"
#include "gui/box_button.h"
#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class PictureBoxes : public ::testing::Test {
protected:
    void SetUp() override { startGuiAt(1); }
};

// What zbarimg reads from the picture file; empty when it reads nothing.
QString zbarRead(const QString &path) {
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    if (!zbar.waitForFinished(20000)) {
        zbar.kill();
        return QString();
    }
    QString out = QString::fromUtf8(zbar.readAllStandardOutput());
    if (out.endsWith(QLatin1Char('\n'))) {
        out.chop(1);
    }
    return out;
}

TEST_F(PictureBoxes, QrCodeSavedAsAPictureReadsBackAsItsText) {
    QTemporaryDir folder;
    const QString texts[] = {
        QStringLiteral("https://tarno.test/profile/u1001"),
        QStringLiteral("Grüße aus Zürich — 你好, ✓"),
        QString(500, QLatin1Char('x')),
        QStringLiteral("a"),
    };
    int n = 0;
    for (const QString &text : texts) {
        QRCodeBox box(text, false);
        box.show();
        box.stepAppearance(1.);
        const QString path = folder.filePath(QStringLiteral("code%1.png").arg(n++));
        QString proposed;
        answerFileDialog(path, &proposed);
        clickOn(box.saveButton());
        const QString name = QFileInfo(proposed).fileName();
        EXPECT_TRUE(name.startsWith(QLatin1String("qrcode_")) && name.endsWith(QLatin1String(".png"))) << name.toStdString();
        ASSERT_TRUE(QFileInfo::exists(path)) << text.left(20).toStdString();
        EXPECT_EQ(zbarRead(path), text);
    }
}

TEST_F(PictureBoxes, QrCodeBoxShowsABase64PictureAndNothingForABrokenOne) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QRCodeBox shown(QString::fromLatin1(png.toBase64()), true);
    EXPECT_EQ(shown.savedPicture().size(), picture.size());
    EXPECT_EQ(shown.savedPicture().pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_FALSE(shown.saveButton()->getState() & Button::StateDisabled);

    const QString broken[] = {QStringLiteral("not base64 at all!"), QString::fromLatin1(png.toBase64().left(40)),
                              QString(), QStringLiteral("AAAA")};
    for (const QString &content : broken) {
        QRCodeBox box(content, true);
        EXPECT_TRUE(box.savedPicture().isNull()) << content.toStdString();
        EXPECT_TRUE(box.saveButton()->getState() & Button::StateDisabled);
    }
    // Text past the largest symbol gives no code either.
    QRCodeBox tooLong(QString(3000, QLatin1Char('z')), false);
    EXPECT_TRUE(tooLong.savedPicture().isNull());
}

}  // namespace
