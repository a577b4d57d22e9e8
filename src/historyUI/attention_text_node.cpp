/*
 * Lays out, paints and answers the pointer for a text message's row. setText prepares the rich
 * text, relayout derives the bubble from it, and paint records textRect_, which the pointer and
 * menu methods test against, so they find no text before the first paint. cursorAt stores the link
 * under the pointer both in link_ and in the shared hoveredTextLink(); clicks and menu entries act
 * on it only while the two agree.
 */
#include "historyUI/attention_text_node.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "gui/text/text_commands.h"
#include "gui/text/text_style.h"
#include "history/history_text_options.h"
#include "historyUI/history_inner_base.h"
#include "lang/langtext.h"
#include "gui/popup_menu.h"
#include "style/style_constants.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

namespace {

enum class LinkKind { None, Web, Email, Mention, Hashtag };

// TextLink is tested last, so a link that also matches one of the three kinds above keeps that
// kind. A null link or another class gives None, for which no menu entry is made.
LinkKind kindOf(const TextLinkPtr& link) {
    if (!link) {
        return LinkKind::None;
    }
    ITextLink* raw = link.get();
    if (dynamic_cast<EmailLink*>(raw)) {
        return LinkKind::Email;
    }
    if (dynamic_cast<MentionLink*>(raw)) {
        return LinkKind::Mention;
    }
    if (dynamic_cast<HashtagLink*>(raw)) {
        return LinkKind::Hashtag;
    }
    return dynamic_cast<TextLink*>(raw) ? LinkKind::Web : LinkKind::None;
}

}  // namespace

HistoryItemText::HistoryItemText(const QString& id, QObject* parent)
    : HistoryItemMessageBase(id, parent), body_(int(historyMsgMinWidth)) {}

void HistoryItemText::setText(const QString& text) {
    // text_ keeps the text as received; just the laid-out body gets the cleaned one.
    text_ = text;
    body_ = RichText(int(historyMsgMinWidth));
    // Comes before infoWidth() is read for the trailing space below, which keeps room free at the
    // end of the text.
    layoutInfoWidth();
    // Command codes in a peer's text show as spaces, never obeyed; the
    // layout finds the links, mentions and hashtags itself.
    body_.setText(baseMessageFont, cleanTextCommands(text), historyTextOptions().message);
    body_.setTrailingSpace(infoWidth() + 17, historyMsgDateFont->height - 5);
    // Zero differs from every positive width, so the next layout counts as new even when the row's
    // width is unchanged.
    lastWidth_ = 0;
}

void HistoryItemText::layoutBubbleWidth() {
    const int available = availableBubbleWidth();
    const int maxWidth = historyMsgMaxWidth, minWidth = historyMsgMinWidth;
    // When the room is no more than the maximum, the text counts as maximally wide and the bubble
    // fills the room. Say the maximum is 400 and the side paddings sum to 20: room 300 gives a
    // bubble of 300, while room 600 with a text of 200 gives 220, if name and reply are narrower.
    // The room wins over the minimum too.
    const int textWidth = available <= maxWidth ? maxWidth : body_.maxWidth();
    const int content = qMax(qMax(senderNameWidth(), replyBlockWidth()), textWidth) + historyMsgPadding.left() +
                        historyMsgPadding.right();
    bubbleWidth_ = qMin(available, qMax(minWidth, qMin(maxWidth, content)));
}

void HistoryItemText::layoutBubbleHeight() {
    const QMargins& pad = historyMsgPadding;
    int height = body_.heightForWidth(qMax(textWidth_, 1)) + pad.top() + pad.bottom();
    const int reply = hasReply() ? replyBlockHeight() : 0;
    if (reply > 0) {
        // The reply block paints its separator's gap too.
        height += reply + attentionReplySkip;
    }
    bubbleHeight_ = height + senderNameHeight();
}

// The order matters: the text width comes from the bubble's width, and the height is measured for
// that text width.
void HistoryItemText::relayout() {
    layoutBubbleWidth();
    textWidth_ = bubbleWidth_ - historyMsgPadding.left() - historyMsgPadding.right();
    layoutBubbleHeight();
    finishRelayout();
}

// The range is half open, and from >= to means no selection for the copy entry. Nothing is
// repainted here.
void HistoryItemText::setSelection(quint16 from, quint16 to) {
    selectionFrom_ = from;
    selectionTo_ = to;
}

void HistoryItemText::paint(QPainter* painter, const NodePaintContext& context) {
    const QRect bubble = paintBubbleFrame(painter, context);
    const QMargins& pad = historyMsgPadding;
    const int width = bubble.width() - pad.left() - pad.right();
    // Only the side padding is taken off; the text starts at the top of the rectangle that
    // paintBubbleFrame returned. The height is measured for at least one pixel of width, so a very
    // narrow bubble doesn't ask for zero or less.
    textRect_ = QRect(bubble.left() + pad.left(), bubble.top(), width, body_.heightForWidth(qMax(width, 1)));
    painter->setFont(baseMessageFont->font);
    painter->setPen(historyMsgTextFg.pen());
    body_.paint(*painter, textRect_.left(), textRect_.top(), width, Qt::AlignLeft, 0, -1, selectionFrom_,
                selectionTo_);
    paintRowEnd(painter, context);
}

bool HistoryItemText::cursorAt(QPoint pos, Qt::CursorShape& shape) {
    if (HistoryItemMessageBase::cursorAt(pos, shape)) {
        return true;
    }
    // The shared hovered link is dropped first, so leaving the text or moving to plain text leaves
    // none behind. link_ keeps its old value outside the text, which is why ownsHoveredLink
    // compares the two.
    hoveredTextLink().reset();
    if (!textRect_.contains(pos)) {
        return false;
    }
    const RichText::State state = body_.stateAt(pos.x() - textRect_.left(), pos.y() - textRect_.top(),
                                                textRect_.width());
    link_ = state.link;
    if (link_) {
        shape = Qt::PointingHandCursor;
        hoveredTextLink() = link_;
    } else if (state.inText) {
        shape = Qt::IBeamCursor;
    }
    // The whole text rectangle counts as active, with or without a link under the pointer.
    return true;
}

bool HistoryItemText::clickAt(QPoint pos) {
    if (HistoryItemMessageBase::clickAt(pos)) {
        return true;
    }
    // Opens the link only if it is still the shared hovered one, so an old link_ from an earlier
    // move is not followed.
    if (ownsHoveredLink()) {
        link_->onClick(Qt::LeftButton);
    }
    return false;
}

bool HistoryItemText::ownsHoveredLink() const {
    return link_ && hoveredTextLink() == link_;
}

// Positions are turned into text coordinates by subtracting the corner of textRect_. Outside the
// text the three results are left untouched, so use them only after true.
bool HistoryItemText::hitTestSymbol(QPoint pos, quint16& symbol, bool& pastMiddle, bool& onText) const {
    if (!textRect_.contains(pos)) {
        return false;
    }
    const RichText::Symbol found =
        body_.symbolAt(pos.x() - textRect_.left(), pos.y() - textRect_.top(), textRect_.width());
    symbol = found.symbol;
    pastMiddle = found.after;
    onText = found.upon;
    return true;
}

void HistoryItemText::addOpenEntry(PopupMenu* menu, const QPoint& pos) {
    if (!textRect_.contains(pos) || !ownsHoveredLink()) {
        return;
    }
    int key = 0;
    switch (kindOf(link_)) {
    case LinkKind::Web:
        key = lng_context_open_link;
        break;
    case LinkKind::Email:
        key = lng_context_open_email;
        break;
    case LinkKind::Mention:
        key = lng_context_open_mention;
        break;
    case LinkKind::Hashtag:
        key = lng_context_open_hashtag;
        break;
    case LinkKind::None:
        return;
    }
    // hoveredTextLink() changes with later pointer moves, so the link is put in contextLink()
    // before the entry is added.
    HistoryInnerBase::contextLink() = hoveredTextLink();
    addContextEntry(menu, ContextAction::OpenLink, langText(key));
}

// Adds at most one entry, in this order: the selection when the pointer is on it, the link under
// the pointer, the whole text.
void HistoryItemText::addCopyEntry(PopupMenu* menu, const QPoint& pos) {
    if (!textRect_.contains(pos)) {
        return;
    }
    quint16 symbol = 0;
    bool after = false, upon = false;
    // The end is exclusive: with a selection from 5 to 9 a pointer on symbol 8 offers the selected
    // text, and one on symbol 9 goes on to the cases below.
    if (selectionFrom_ < selectionTo_ && hitTestSymbol(pos, symbol, after, upon) && symbol >= selectionFrom_ &&
        symbol < selectionTo_) {
        // The selection lives in this row, not in the chat's list.
        auto* entry = new QAction(langText(lng_context_copy_selected), menu);
        // Exported now and captured by value, so a selection changed while the menu is open
        // doesn't alter what is copied. The connection ends with this node, and the menu owns the
        // action.
        const QString selected = body_.exportText(selectionFrom_, selectionTo_, 1);
        connect(entry, &QAction::triggered, this, [selected] { QGuiApplication::clipboard()->setText(selected); });
        menu->addAction(entry);
        return;
    }
    if (ownsHoveredLink()) {
        int key = 0;
        switch (kindOf(link_)) {
        case LinkKind::Web:
            key = lng_context_copy_link;
            break;
        case LinkKind::Email:
            key = lng_context_copy_email;
            break;
        case LinkKind::Mention:
            key = lng_context_copy_mention;
            break;
        case LinkKind::Hashtag:
            key = lng_context_copy_hashtag;
            break;
        case LinkKind::None:
            // A hovered link of no known kind ends the search, so the whole-text entry isn't
            // offered either.
            return;
        }
        HistoryInnerBase::contextLink() = hoveredTextLink();
        addContextEntry(menu, ContextAction::CopyLink, langText(key));
        return;
    }
    addContextEntry(menu, ContextAction::CopyText, langText(lng_context_copy_text));
}
