/*
 * Lays out a box of fixed width whose height follows from its content. The constructor creates the
 * labels and the link, placeContent() stacks them under the logo's place and returns the height
 * needed, and the base class fits the box to it. The picture for the fade is taken last, once
 * everything is in place.
 */
#include "boxes/about_box.h"

#include "app/media_setup.h"
#include "core/app_version.h"
#include "gui/flat_label.h"
#include "gui/link_button.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "style/style_constants.h"

#include <QPainter>

namespace {

const char kFaqAddress[] = "https://core.ostrevin.org/faq";

QString descriptionText() {
    // The link is written in square-bracket markup. Its opening and closing tags fill two places
    // in the translated sentence, so the translation decides which words are linked.
    const QString open = QStringLiteral("[a href=\"%1\"]").arg(QLatin1String(kFaqAddress));
    const QString faq = lng_about_text_3(lt_faq_open_tag, open, lt_faq_close_tag, QStringLiteral("[/a]"));
    return langText(lng_about_text_1) + QStringLiteral("\n\n") + langText(lng_about_text_2) + QStringLiteral("\n\n") +
           faq;
}

// The labels wrap at their style's width, six spacing units narrower than
// the box, and each is centred in it.
int labelLeft(const QWidget *label, int boxWidth) {
    // A label 300 wide in a box 380 wide starts at 40.
    return (boxWidth - label->width()) / 2;
}

}  // namespace

AboutBox::AboutBox()
    : AbstractBox(callBoxWidth),
      version_(new FlatLabel(this, lng_about_version(lt_version_tag, QLatin1String(Core::kAppVersion)), callLabelText,
                             callLabel)),
      description_(new FlatLabel(this, descriptionText(), boxAboutLabel, callLabel)),
      done_(new LinkButton(this, langText(lng_about_done), callLink)) {
    connect(done_, &Button::clicked, this, &AbstractBox::onCloseRequested);
    // The resize this causes places the content again with the same result, since the positions
    // depend on the width and not on the height.
    setMaxHeight(placeContent());
    prepareSnapshot();
}

QRect AboutBox::logoRect() const {
    const int side = boxLogoWidth;
    return QRect((width() - side) / 2, baseBoxTitleHeight, side, side);
}

int AboutBox::placeContent() {
    const int skip = callBoxSkip;
    // QRect::bottom() is the last row inside the rectangle, so 1 is added: a logo 128 high from
    // row 50 ends at 177, and the content is counted from 178.
    int top = logoRect().bottom() + 1 + skip;
    version_->move(labelLeft(version_, width()), top);
    top += version_->height() + skip;
    description_->move(labelLeft(description_, width()), top);
    top += description_->height() + 2 * skip;
    done_->move(width() - 3 * skip - done_->width(), top);
    return top + done_->height() + 2 * skip;
}

void AboutBox::resizeEvent(QResizeEvent *e) {
    AbstractBox::resizeEvent(e);
    placeContent();
}

void AboutBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // True means the fade picture was drawn, which already holds the title, logo and labels.
    if (paintBackground(p)) {
        return;
    }
    paintTitle(p, langText(lng_app_name));
    // The picture holds twice the pixels on a high-density screen; it is
    // drawn at the logo's size either way.
    const QPixmap *logo = App::mediaPicture(App::MediaPicture::about_icon_128);
    // Without the picture the logo's place stays empty and the layout does not change.
    if (logo && !logo->isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(logoRect(), *logo);
    }
}

void AboutBox::focusContent() {
    done_->setFocus();
}
