/*
 * Lays out and paints the chat list and preloads its avatars, either as plain dialog rows or as
 * stacked sections of search results. Each section's top is computed from the one above it, and
 * relayout, painting and preloading all use these same tops, so a change to one section's height
 * shifts everything below it in all three. relayout turns the current state and row counts into
 * the widget's height and must run when they change. Painting then visits just the rows that meet
 * the dirty area.
 */
#include "dialogs/dialogs_inner.h"

#include "app/security_mode.h"
#include "boxes/organization_contact_box.h"
#include "dialogs/dialog_row_events.h"
#include "dialogs/dialogs_flags.h"
#include "dialogs/dialogs_host.h"
#include "gui/iconed_button.h"
#include "gui/link_button.h"
#include "history/history.h"
#include "history/history_item.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"

#include <QPainter>
#include <QPaintEvent>

#include <cmath>

namespace {

// The style value is cut to a whole number here, so that tops, heights and row loops all count in
// the same integer step.
int rowHeight() {
    return int(baseRowHeight);
}

int headerHeight() {
    return int(dialogsSectionHeight);
}

// A section's height with its header, none for an empty section.
int sectionHeight(size_t count) {
    return count > 0 ? int(count) * rowHeight() + headerHeight() : 0;
}

// A null peer, a peer without an avatar and an image already loaded are all skipped, so callers
// can pass what a row holds and repeat the call on each scroll.
void loadAvatar(Xmpp::Peer* peer) {
    if (!peer) {
        return;
    }
    if (const Xmpp::PeerImagePtr image = peer->currentAvatar(); image && !image->loaded()) {
        image->load();
    }
}

}  // namespace

DialogsInner::DialogsInner(QWidget* parent, DialogsHost* host)
    : SplittedWidget(parent),
      host_(host),
      startChatButton(new LinkButton(this, langText(lng_start_chat_button), dialogsAddressLink)),
      startChatSecurityButton(new LinkButton(this, langText(lng_start_chat_button_open_security), dialogsAddressLink)),
      cancelSearchInPeerButton(new IconedButton(this, dialogsCancelSearch)) {
    // Qt no longer clears the background before a paint event, so the painters have to fill the
    // area themselves or old pixels stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(cancelSearchInPeerButton, SIGNAL(clicked()), this, SIGNAL(cancelSearchInPeer()));
    cancelSearchInPeerButton->hide();
    connect(startChatSecurityButton, SIGNAL(clicked()), this, SLOT(onStartChatOpenSecurity()));
    connect(startChatButton, &LinkButton::clicked, this,
            [this] { host_->showBox(new OrganizationContactBox(int(baseBoxWideWidth))); });
    connect(DialogRowEvents::instance(), &DialogRowEvents::dialogRowReplaced, this,
            &DialogsInner::onDialogRowReplaced);
    // When there is no manager yet, the list is built without these connections.
    if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
        using Xmpp::XmppManager;
        connect(manager, &XmppManager::userAndGroupInform, this, [this] { update(); });
        connect(manager, &XmppManager::updateDialog, this, &DialogsInner::onUpdateDialog);
        connect(manager, &XmppManager::deleteDialog, this, &DialogsInner::onDeleteDialog);
        connect(manager, &XmppManager::msgAttentionChanged, this, &DialogsInner::onMsgAttentionChanged);
        connect(manager, &XmppManager::groupTopConfirmed, this, &DialogsInner::onGroupTopConfirmed);
    }
    relayout(false);
}

DialogsInner::~DialogsInner() {
    messageResults.clear();
    dialogs.clear();
    contacts.clear();
    groups.clear();
}

// The tops name a section's first row, below its header. One header height is added here even when
// there are no global results; it passes down the chain and becomes the found messages' header.
// With 3 peer results and 2 global ones, the global rows start at 3 rows + 1 header and the
// message rows at 5 rows + 2 headers.
int DialogsInner::globalResultsTop() const {
    return int(peerResults.size()) * rowHeight() + headerHeight();
}

int DialogsInner::channelResultsTop() const {
    return globalResultsTop() + sectionHeight(globalResults.size());
}

int DialogsInner::botResultsTop() const {
    return channelResultsTop() + sectionHeight(channelResults.size());
}

int DialogsInner::messageResultsTop() const {
    return botResultsTop() + sectionHeight(botResults.size()) + (searchInPeer ? rowHeight() : 0);
}

void DialogsInner::relayout(bool scrollToTop) {
    int h = 0;
    bool startChat = false;
    bool startSecurityChat = false;
    if (state_ == Plain) {
        h = dialogs.main.count() * rowHeight();
        if (h == 0) {
            h = int(dialogsEmptyHeight);
            // Until the contacts are loaded neither button shows; afterwards exactly one does,
            // chosen by the security mode.
            if (contactsLoadedFlag()) {
                startChat = App::securityMode();
                startSecurityChat = !startChat;
            }
        }
    } else {
        h = messageResultsTop() + int(messageResults.size()) * rowHeight();
        // In this case no found messages' header is painted, so the height that
        // messageResultsTop() includes for it is taken off: two peer results alone give exactly
        // two rows. In the Searched state the header stays, even for zero messages.
        if (state_ == Filtered && messageResults.empty() && !searchInPeer) {
            h -= headerHeight();
        }
    }
    startChatButton->setVisible(startChat);
    startChatSecurityButton->setVisible(startSecurityChat);
    resize(width(), h);
    emit resizeOther();
    if (scrollToTop) {
        emit mustScrollTo(0, 0);
        preloadAvatars(0);
    }
    update();
}

void DialogsInner::resizeEvent(QResizeEvent* e) {
    SplittedWidget::resizeEvent(e);
    // Puts the links half a text line below the empty list's text. With an empty height of 200 and
    // a font height of 20, paintEmptyList centres the no-chats text at 90, so it ends at 100, and
    // the links start at 110.
    const int linkTop = int((dialogsEmptyFont->height + int(dialogsEmptyHeight)) * 0.5);
    startChatButton->move((width() - startChatButton->width()) / 2, linkTop);
    startChatSecurityButton->move((width() - startChatSecurityButton->width()) / 2, linkTop);
    cancelSearchInPeerButton->move(width() - int(baseRowPhotoLeft) - cancelSearchInPeerButton->width(),
                                   (rowHeight() - cancelSearchInPeerButton->height()) / 2);
}

bool DialogsInner::peerRowActive(const Xmpp::Peer* peer) const {
    return peer && peer == host_->activePeer() && !host_->activeMsgId().isEmpty();
}

// The total counts only while rows are held; with none the text says 0, whatever
// messageResultsTotal still holds.
QString DialogsInner::foundMessagesText() const {
    return lng_search_found_results(lt_count_tag, messageResults.empty() ? 0 : messageResultsTotal);
}

void DialogsInner::paintPart(QPainter& p, const QRegion& region, bool paintingOther) {
    QRegion area = region;
    if (layoutDirection() == Qt::RightToLeft) {
        area.translate(-otherPartWidth(), 0);
    }
    if (!host_ || host_->contentOverlapped(this, area.boundingRect())) {
        return;
    }
    const QRect r = area.boundingRect();
    if (!paintingOther) {
        p.setClipRect(r);
    }
    // Both passes lay rows out over the joint width of the list and the other part, so the strip
    // continues the same row.
    const int w = width() + otherPartWidth();
    if (state_ == Plain) {
        if (dialogs.main.isEmpty()) {
            paintEmptyList(p, r, w, paintingOther);
            return;
        }
        const Xmpp::Peer* selectedPeer = selected && selected->history ? selected->history->peer() : nullptr;
        // QRect::bottom() is the last row of pixels inside, so 1 is added to get an exclusive end:
        // a rectangle at 0 with height 60 has bottom 59 and ends at 60.
        dialogs.main.paint(p, w, r.top(), r.bottom() + 1, host_->activePeer(), selectedPeer, paintingOther,
                           paintDialogRow);
        return;
    }
    paintSearchStates(p, r, w, paintingOther);
}

// The text depends on the dialogs flag, while the buttons in relayout depend on the contacts flag.
// Before the dialogs are loaded it is the loading text; afterwards the no-chats text appears in
// security mode only, and otherwise just the background is filled.
void DialogsInner::paintEmptyList(QPainter& p, const QRect& r, int width, bool paintingOther) {
    p.fillRect(r, dialogsEmptyBg.brush());
    if (paintingOther || (dialogsLoadedFlag() && !App::securityMode())) {
        return;
    }
    p.setFont(dialogsEmptyFont->font);
    p.setPen(dialogsEmptyColor.pen());
    const int empty = int(dialogsEmptyHeight);
    if (dialogsLoadedFlag()) {
        p.drawText(QRect(0, 0, width, empty - dialogsEmptyFont->height), Qt::AlignCenter, langText(lng_no_chats));
    } else {
        p.drawText(QRect(0, 0, width, empty), Qt::AlignCenter, langText(lng_contacts_loading));
    }
}

// Paints the rows of a section that meet yFrom to yTo, the end exclusive, moving the painter so
// that each paintRow call draws at the origin. The first index is rounded down and the end rounded
// up, so rows cut by either edge are included. With rows of 60, top 100 and the range 230 to 300,
// from is 130 / 60 = 2 and to is 200 / 60 rounded up, 4, so rows 2 and 3 are painted. The clamps
// leave an empty loop for a section wholly outside the range.
template <typename PaintRow>
void DialogsInner::paintSection(QPainter& p, int top, int count, int yFrom, int yTo, PaintRow paintRow) {
    const int R = rowHeight();
    const int from = qBound(0, (yFrom - top) / R, count);
    const int to = qBound(0, int(std::ceil(double(yTo - top) / R)), count);
    p.save();
    p.translate(0, top + from * R);
    for (int i = from; i < to; ++i) {
        paintRow(i);
        p.translate(0, R);
    }
    p.restore();
}

void DialogsInner::paintSearchStates(QPainter& p, const QRect& r, int w, bool paintingOther) {
    const int yFrom = qMax(0, r.top());
    const int yTo = r.bottom() + 1;
    const int H = headerHeight();
    const auto header = [&](int top, const QString& text) {
        // Skips a header that merely touches the range, since both ends are exclusive.
        if (top + H > yFrom && top < yTo) {
            p.save();
            p.translate(0, top);
            paintSectionHeader(p, w, text, paintingOther);
            p.restore();
        }
    };
    paintSection(p, 0, int(peerResults.size()), yFrom, yTo, [&](int i) {
        paintPeerResult(p, peerResults[i], w, peerRowActive(peerResults[i]), i == peerResultsSelected,
                        paintingOther, globalQuery);
    });
    if (!globalResults.empty()) {
        const int top = globalResultsTop();
        header(top - H, langText(lng_search_global_results));
        paintSection(p, top, int(globalResults.size()), yFrom, yTo, [&](int i) {
            paintPeerResult(p, globalResults[i], w, peerRowActive(globalResults[i]), i == globalResultsSelected,
                            paintingOther, globalQuery);
        });
    }
    if (!channelResults.empty()) {
        const int top = channelResultsTop();
        header(top - H, langText(lng_search_global_channel_results));
        paintSection(p, top, int(channelResults.size()), yFrom, yTo, [&](int i) {
            paintKindResult(p, channelResults[i], SearchSection::Channels, w, peerRowActive(channelResults[i]),
                            i == channelResultsSelected, paintingOther);
        });
    }
    if (!botResults.empty()) {
        const int top = botResultsTop();
        header(top - H, langText(lng_search_global_bot_results));
        paintSection(p, top, int(botResults.size()), yFrom, yTo, [&](int i) {
            paintKindResult(p, botResults[i], SearchSection::Bots, w, peerRowActive(botResults[i]),
                            i == botResultsSelected, paintingOther);
        });
    }
    // The found messages' header, with the chat searched in above it.
    const int top = messageResultsTop() - H;
    // This row's height is already part of messageResultsTop(), so it fits between the last
    // section and the messages' header without moving either.
    if (searchInPeer) {
        const int rowTop = top - rowHeight();
        if (rowTop + rowHeight() > yFrom && rowTop < yTo) {
            p.save();
            p.translate(0, rowTop);
            paintSearchInPeerRow(p, searchInPeer, w, cancelSearchInPeerButton->width(), paintingOther);
            p.restore();
        }
        // The prompt takes the header's place until there are results to count; this condition and
        // the one below cannot both hold, so the two texts never overlap.
        if (state_ == Filtered && messageResults.empty()) {
            header(top, langText(lng_dlg_search_for_messages));
        }
    }
    if (state_ == Searched || !messageResults.empty()) {
        header(top, foundMessagesText());
        const Xmpp::Peer* active = host_->activePeer();
        const QString activeId = host_->activeMsgId();
        paintSection(p, messageResultsTop(), int(messageResults.size()), yFrom, yTo, [&](int i) {
            MessageSearchResult& result = *messageResults[i];
            // The chat is compared as well as the id, and a result that has no item is not active.
            const bool isActive = result.item && result.item->chatPeer() == active && result.item->id() == activeId;
            paintMessageResult(p, result, w, isActive, i == messageResultsSelected, paintingOther);
        });
    }
}

// Loads avatars from the row at scrollTop down to five viewport heights below it, the parent being
// the viewport. With a parent 600 high, rows of 60 and scrollTop 1200, the window ends at 4200 and
// covers rows 20 to 69.
void DialogsInner::preloadAvatars(int scrollTop) {
    const int R = rowHeight();
    const int windowTo = scrollTop + 5 * (parentWidget() ? parentWidget()->height() : height());
    if (state_ == Plain) {
        DialogRowList& list = dialogs.main;
        if (scrollTop >= list.count() * R) {
            return;
        }
        // The loop starts at the list's own cursor, so the cursor has to be set for this scroll
        // position first.
        list.adjustCurrent(scrollTop, R);
        for (DialogRow* row = list.current(); row != list.end() && row->pos * R < windowTo; row = row->next) {
            loadAvatar(row->history->peer());
        }
        return;
    }
    const auto section = [&](int top, int count, auto peerAt) {
        // A section starting below scrollTop gives a negative or zero index, clamped to its first
        // row; one already scrolled past gives count, and the loop does not run.
        const int from = qBound(0, (scrollTop - top) / R, count);
        for (int i = from; i < count && top + i * R < windowTo; ++i) {
            loadAvatar(peerAt(i));
        }
    };
    section(0, int(peerResults.size()), [&](int i) { return peerResults[i]; });
    section(globalResultsTop(), int(globalResults.size()), [&](int i) { return globalResults[i]; });
    section(channelResultsTop(), int(channelResults.size()), [&](int i) { return channelResults[i]; });
    section(botResultsTop(), int(botResults.size()), [&](int i) { return botResults[i]; });
    // Found messages load their chat's avatar; a result without an item hands on null, which
    // loadAvatar skips.
    section(messageResultsTop(), int(messageResults.size()), [&](int i) {
        return messageResults[i]->item ? messageResults[i]->item->chatPeer() : nullptr;
    });
}
