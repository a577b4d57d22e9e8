/*
 * Shows a fixed column of rich texts and lets the mouse hover and click their links and select
 * text. The constructor fills samples_ and lays it out once; painting and the mouse handlers then
 * read the stored areas, so hit tests match what is drawn. Selection is a pointer to one sample
 * with two positions in it. The hovered and pressed links live outside the widget and are reached
 * through accessor functions.
 */
#include "rich_text_page.h"

#include "gui/text/text_style.h"
#include "painting/scaled.h"
#include "style/style_constants.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const RichTextOptions messageOptions{RichTextMultiline | RichTextLinks | RichTextMentions | RichTextHashtags |
                                         RichTextBotCommands | RichTextMono,
                                     0, 0, DirectionAuto};

} // namespace

RichTextPage::RichTextPage() {
    setWindowTitle(QStringLiteral("Rich text"));
    // Without tracking, moves would arrive only while a button is held and links would not react
    // to hovering.
    setMouseTracking(true);
    // The widget needs keyboard focus to receive the copy shortcut.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF0, 0xF4, 0xF7));
    setPalette(palette);
    const StyleFont font = baseFont;
    struct Source {
        QString text;
        Qt::Alignment align;
    } sources[] = {
        {QStringLiteral("#release notes \U0001F600 are at https://example.com/notes?id=42, thanks @alice"),
         Qt::AlignLeft},
        {QStringLiteral("Mail ops@example.org or send /collect@LogsBot \U0001F44D\U0001F3FD"), Qt::AlignLeft},
        {QStringLiteral("Inline `code` and a block:\n```\nint main() { return 0; }\n```\nafter it"), Qt::AlignLeft},
        {QStringLiteral("A long address https://example.com/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/b"),
         Qt::AlignLeft},
        {QStringLiteral("שלום עולם, mixed (עברית) text 123"), Qt::AlignLeft},
        {QStringLiteral("العربية: مرحبا بالعالم ١٢٣"), Qt::AlignLeft},
        {QStringLiteral("中文消息和 English 混排 🇩🇪 🎉 1️⃣"), Qt::AlignHCenter},
    };
    for (const Source &source : sources) {
        // The area stays empty until layoutSamples() sets it. The vector must not change after
        // this loop, because selecting_ points into it.
        samples_.push_back({RichText(font, source.text, messageOptions, App::scaled(120)), QRect(), source.align});
    }
    resize(App::scaled(420), App::scaled(600));
    layoutSamples();
}

// Stacks the samples from the top. In unscaled units a text 20 high has its area at y 18 and its
// white box from 12 to 44; the next box starts at 56, which leaves a gap of 12.
void RichTextPage::layoutSamples() {
    const int margin = App::scaled(12), width = App::scaled(360);
    int top = margin;
    for (Sample &sample : samples_) {
        const int height = sample.text.heightForWidth(width);
        sample.area = QRect(margin + App::scaled(8), top + App::scaled(6), width, height);
        top += height + App::scaled(24);
    }
}

// Gives null between samples and also on the white border, which is not part of the area.
const RichTextPage::Sample *RichTextPage::sampleAt(QPoint point) const {
    for (const Sample &sample : samples_) {
        if (sample.area.contains(point)) {
            return &sample;
        }
    }
    return nullptr;
}

void RichTextPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    for (const Sample &sample : samples_) {
        p.fillRect(sample.area.adjusted(-App::scaled(8), -App::scaled(6), App::scaled(8), App::scaled(6)), Qt::white);
        p.setPen(Qt::black);
        const bool selected = &sample == selecting_;
        // A drag may run backwards, so the two ends are put in order. Other samples get the empty
        // range 0 to 0.
        sample.text.paint(p, sample.area.left(), sample.area.top(), sample.area.width(), sample.align, 0, -1,
                          quint16(selected ? std::min(selectFrom_, selectTo_) : 0),
                          quint16(selected ? std::max(selectFrom_, selectTo_) : 0));
    }
}

void RichTextPage::mouseMoveEvent(QMouseEvent *e) {
    const Sample *sample = sampleAt(e->pos());
    TextLinkPtr link;
    if (sample) {
        const QPoint at = e->pos() - sample->area.topLeft();
        link = sample->text.linkAt(at.x(), at.y(), sample->area.width(), sample->align);
        // The selection grows only inside the sample where the press began; elsewhere its end
        // stays where it was.
        if (selecting_ == sample && (e->buttons() & Qt::LeftButton)) {
            const RichText::Symbol symbol = sample->text.symbolAt(at.x(), at.y(), sample->area.width(), sample->align);
            // The end is a position between symbols: symbol 4 gives 4, or 5 when after is set.
            selectTo_ = symbol.symbol + (symbol.after ? 1 : 0);
        }
    }
    if (link != hoveredTextLink()) {
        hoveredTextLink() = link;
        setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
    update();
}

void RichTextPage::mousePressEvent(QMouseEvent *e) {
    // Takes the link found by the latest mouse move; the press does no link lookup of its own.
    pressedTextLink() = hoveredTextLink();
    selecting_ = sampleAt(e->pos());
    if (selecting_) {
        const QPoint at = e->pos() - selecting_->area.topLeft();
        const RichText::Symbol symbol =
            selecting_->text.symbolAt(at.x(), at.y(), selecting_->area.width(), selecting_->align);
        // Both ends start equal, so a click without a drag selects nothing. A press outside the
        // samples drops the selection.
        selectFrom_ = selectTo_ = symbol.symbol + (symbol.after ? 1 : 0);
    }
    update();
}

void RichTextPage::keyPressEvent(QKeyEvent *e) {
    // With nothing to copy the key goes to the base class and the clipboard keeps its contents.
    if (!e->matches(QKeySequence::Copy) || !selecting_ || selectFrom_ == selectTo_) {
        QWidget::keyPressEvent(e);
        return;
    }
    QApplication::clipboard()->setText(
        selecting_->text.exportText(std::min(selectFrom_, selectTo_), std::max(selectFrom_, selectTo_)));
}

void RichTextPage::mouseReleaseEvent(QMouseEvent *e) {
    // A link acts only on a release over the link that was pressed.
    const TextLinkPtr pressed = pressedTextLink();
    // Cleared before onClick() runs, so the handler no longer finds a pressed link; the local copy
    // still holds it.
    pressedTextLink().reset();
    if (pressed && pressed == hoveredTextLink()) {
        pressed->onClick(e->button());
    }
    update();
}
