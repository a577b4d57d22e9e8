/*
 * Implements fields that show a picked country or server. PickerField holds the shared geometry,
 * shortened text and painting; CountryInput turns a code or ISO key into a name, and
 * EnterpriseInput opens a box supplied by guiHooks and follows its signals. Both country lookups
 * share one pair of hashes, built on first use.
 */
#include "gui/country_input.h"

#include "gui/countries.h"
#include "gui/gui_hooks.h"
#include "lang/langtext.h"
#include "style/style_aliases.h"
#include "style/style_constants.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QtMath>

namespace {

using CountryIndex = QHash<QString, const CountryInfo *>;

struct CountryIndexes {
    CountryIndexes() {
        const int count = int(countriesEnd() - countriesBegin());
        byCode.reserve(count);
        byISO.reserve(count);
        for (const CountryInfo *c = countriesBegin(); c != countriesEnd(); ++c) {
            // insert overwrites an equal key, which is how a later row takes over a shared code.
            // The values point into the table and are not copies.
            byCode.insert(QString::fromLatin1(c->code), c);
            byISO.insert(QString::fromLatin1(c->iso), c);
        }
    }
    CountryIndex byCode, byISO;
};

const CountryIndexes &indexes() {
    // A local static is built once, even if several threads arrive here first.
    static const CountryIndexes built;
    return built;
}

QPixmap pointerTriangle(const QSize &size, const StyleColor &color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A new QImage holds undefined pixels; Source mode overwrites them with transparency, where
    // blending would leave them in place.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(image.rect(), QColor(255, 255, 255, 0));
    static const QPolygonF triangle({QPointF(0, 0), QPointF(size.width(), 0),
                                     QPointF(qCeil(image.width() * 0.5), image.height())});
    p.setPen(Qt::NoPen);
    if (!color.isNull()) {
        p.setBrush(color.brush());
    }
    p.drawPolygon(triangle, Qt::OddEvenFill);
    p.end();
    return QPixmap::fromImage(image, Qt::ColorOnly);
}

} // namespace

const CountryIndex &countriesByCode() {
    return indexes().byCode;
}

const CountryIndex &countriesByISO() {
    return indexes().byISO;
}

PickerField::PickerField(QWidget *parent, const QString &text, bool withArrow)
    : QWidget(parent), st_(defaultCountryInputStyle),
      inner_(0, 0, int(st_.width), int(st_.height)) {
    // Builds the lookups with the first field, so the first choice does not have to wait for them.
    indexes();
    // The arrow's strip is part of the height with or without an arrow, while inner_ covers only
    // the part above it. The resize must precede setText, which reads width().
    resize(int(st_.width), int(st_.height) + st_.ptrSize.height());
    if (withArrow) {
        arrow_ = pointerTriangle(st_.ptrSize, st_.bgColor);
        // Centres the arrow on the width of the code input, not of this field: widths 65 and 15
        // give 24.
        const int x = int((countryCodeInput.width - arrow_.width() - 1) * 0.5);
        arrowRect_ = QRect(QPoint(x, int(st_.height)), arrow_.size());
    }
    setText(text);
}

// Keeps only the shortened text and does not repaint, so callers run update() themselves once the
// field is visible.
void PickerField::setText(const QString &text) {
    const int room = width() - st_.textMargins.left() - st_.textMargins.right();
    text_ = st_.font.isNull() ? text : st_.font->metrics.elidedText(text, Qt::ElideRight, room);
}

void PickerField::enterEvent(QEvent *e) {
    // Without tracking, Qt sends moves only while a button is held, and the hover cursor would not
    // follow the pointer.
    setMouseTracking(true);
    QWidget::enterEvent(e);
}

void PickerField::leaveEvent(QEvent *e) {
    setMouseTracking(false);
    // Cleared so that the next move inside counts as a change and sets the hand cursor again.
    active_ = false;
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(e);
}

void PickerField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (!st_.bgColor.isNull()) {
        p.fillRect(inner_, st_.bgColor.brush());
    }
    if (!arrow_.isNull()) {
        p.drawPixmap(arrowRect_.topLeft(), arrow_);
    }
    if (!st_.font.isNull()) {
        p.setFont(st_.font->font);
    }
    const QMargins &m = st_.textMargins;
    p.drawText(QRect(m.left(), m.top(), width() - m.left() - m.right(), height() - m.top() - m.bottom()), text_,
               QTextOption(Qt::Alignment(st_.align)));
}

CountryInput::CountryInput(QWidget *parent, const CountryInputStyle &)
    : PickerField(parent, langText(lng_country_code), true) {}

// An empty code brings back the prompt and an unknown one shows the bad-code text. Unlike
// onChooseCountry, this does not emit codeChanged, since the caller already has the code.
void CountryInput::onChooseCode(const QString &code) {
    closeLayer();
    if (code.isEmpty()) {
        setText(langText(lng_country_code));
    } else if (const CountryInfo *c = countriesByCode().value(code)) {
        setText(QString::fromUtf8(c->name));
    } else {
        setText(langText(lng_bad_country_code));
    }
    update();
}

// An unknown key still closes the layer, but the text stays as it was and nothing is emitted.
bool CountryInput::onChooseCountry(const QString &iso) {
    closeLayer();
    const CountryInfo *c = countriesByISO().value(iso);
    if (!c) {
        return false;
    }
    setText(QString::fromUtf8(c->name));
    emit codeChanged(QString::fromLatin1(c->code));
    update();
    return true;
}

EnterpriseInput::EnterpriseInput(QWidget *parent, const CountryInputStyle &)
    : PickerField(parent, langText(lng_velkserver_title), false) {}

void EnterpriseInput::mouseMoveEvent(QMouseEvent *e) {
    const QPoint pos = e->localPos().toPoint();
    // arrowRect_ stays empty in a field made without an arrow, so here only inner_ can match.
    const bool over = inner_.contains(pos) || arrowRect_.contains(pos);
    if (over != active_) {
        active_ = over;
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void EnterpriseInput::mousePressEvent(QMouseEvent *e) {
    // A press may come with no move before it, so active_ is worked out afresh from the press
    // position.
    mouseMoveEvent(e);
    if (!active_) {
        return;
    }
    // Emitted even when no hook can supply a box.
    emit clicked();
    if (!guiHooks().createEnterpriseBox) {
        return;
    }
    QWidget *box = guiHooks().createEnterpriseBox();
    if (!box) {
        return;
    }
    // The hook returns a plain QWidget, so these signals are matched by name at run time. A
    // renamed signal or slot, odd spelling included, would still compile but fail to connect.
    connect(box, SIGNAL(eServerSelected()), this, SLOT(onEServerSelected()));
    connect(box, SIGNAL(eServerSearching()), this, SLOT(onEServerSearchsing()));
    connect(box, &QObject::destroyed, this, &EnterpriseInput::enterpriseBoxCloed);
    if (guiHooks().showLayer) {
        guiHooks().showLayer(box);
    }
}

void EnterpriseInput::onEServerSelected() {
    // Without the name hook the field goes blank, and enterpriseChanged is still emitted.
    setText(guiHooks().enterpriseServerName ? guiHooks().enterpriseServerName() : QString());
    update();
    emit enterpriseChanged();
}

// A new search puts the title back in place of the server name and reports that as a change too.
void EnterpriseInput::onEServerSearchsing() {
    setText(langText(lng_velkserver_title));
    update();
    emit enterpriseChanged();
}
