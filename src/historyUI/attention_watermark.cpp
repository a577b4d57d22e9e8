/*
 * Builds the watermark's text from the signed-in user's record and tiles it, turned, over a
 * transparent layer that the view draws above its background.
 */
#include "historyUI/attention_watermark.h"

#include "core/text_checks.h"
#include "gui/text/rich_text.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "xmpp/model/user.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/store/peerstore.h"

#include <QPainter>
#include <QtMath>

QString currentWatermarkText() {
    const QString name = Xmpp::Session::currentUsername();
    // An empty name is not looked up; like an unknown user it gives an empty text.
    Xmpp::User* user = name.isEmpty() ? nullptr : Xmpp::XmppPeerStorage::instance()->user(name);
    if (!user) {
        return QString();
    }
    return QStringLiteral("%1  %2").arg(user->departmentWithNickname(), userIdNumber(name).right(4));
}

QPixmap paintWatermarkLayer(const QSize& size, const QString& text) {
    const double ratio = retinaFlag ? retinaFactor : 1.;
    QPixmap layer(size * ratio);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    if (size.isEmpty() || text.isEmpty()) {
        return layer;
    }
    const double angle = qDegreesToRadians(double(historyTiledTextAngle));
    const double sine = qSin(angle), cosine = qCos(angle);
    // The turned tiling must reach every corner: at 30 degrees, a 300 x 200 layer needs about 360
    // x 323.
    const double coverWidth = size.width() * cosine + size.height() * sine;
    const double coverHeight = size.height() * cosine + size.width() * sine;
    // The account's name and department are whatever the directory holds:
    // one line of plain words, in the watermark's colour.
    RichText line(historyTiledTextFont, text, RichTextOptions{0, 0, 0, DirectionAuto});
    // At least 1, so the column step never rests on a zero text width.
    const int textWidth = qMax(line.maxWidth(), 1);
    const int spacing = historyTiledTextSkip;
    const int step = historyTiledTextFont->height + spacing;
    const bool rightToLeft = rtlFlag;

    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.rotate(-double(historyTiledTextAngle));
    // In turned coordinates the bottom left corner lies at minus height times sine (-100 for a
    // height of 200), so the rows start there.
    p.translate(-size.height() * sine, 0);
    p.setFont(historyTiledTextFont->font);
    p.setPen(historyTiledTextColor.pen());
    for (int y = 0; y < coverHeight; y += step) {
        for (int x = 0; x < coverWidth; x += textWidth + spacing) {
            line.paint(p, rightToLeft ? -x - textWidth : x, y, textWidth);
        }
    }
    return layer;
}
