/*
 * Builds and paints the title of the open chat. chatHeaderTitle reads the peer, group and presence
 * into a plain struct, and paintChatHeaderTitle works from that struct alone, so painting touches
 * no model object. An empty status means the name is painted without a second line.
 */
#include "historyUI/history_header.h"

#include "gui/gui_media.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"

#include <QFontMetrics>
#include <QPainter>

ChatHeaderTitle chatHeaderTitle(const Xmpp::Peer* peer) {
    ChatHeaderTitle title;
    if (!peer) {
        return title;
    }
    auto* shown = const_cast<Xmpp::Peer*>(peer);
    // The own chat is the cloud notebook, named as in the chat list.
    title.name = peer->isSelf() ? langText(lng_my_velk_cloud) : peer->fullName();
    if (const Xmpp::Group* group = shown->asGroup()) {
        title.status = lng_chat_status_members(lt_count_tag, group->members().size());
    } else if (peer->isUser() && !peer->isSelf()) {
        // The own chat and peers that are neither group nor user get no status. Without a manager
        // a contact's line stays empty as well, and online stays false.
        if (const Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
            const QPair<bool, QString> presence = manager->onlineStatus(peer->name());
            title.online = presence.first;
            title.status = presence.second;
        }
    }
    return title;
}

void paintChatHeaderTitle(QPainter& p, const ChatHeaderTitle& title, int width, int height, int reservedRight,
                          bool backZone, double hover) {
    const QMargins& padding = chatTopBarPadding;
    int left = padding.left();
    if (backZone) {
        // The zone is as wide as the one kept at the right, so the title
        // lines up with the window's member link in this layout.
        const int zone = padding.right();
        const double opacity = p.opacity();
        // Multiplied into the painter's own opacity, so that a fade set by the caller still
        // applies. With an arrow opacity of 0.5, a hover of 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
        p.setOpacity(opacity * (chatTopBarArrowOpacity + (1. - chatTopBarArrowOpacity) * qBound(0., hover, 1.)));
        const QPoint arrow((zone - chatTopBarArrowLeft.shownWidth()) / 2,
                           (height - chatTopBarArrowLeft.shownHeight()) / 2);
        p.drawPixmap(arrow, guiMedia().sprite, chatTopBarArrowLeft);
        p.setOpacity(opacity);
        left = zone;
    }
    // A width of 400 with 20 at the left, 30 at the right and 50 reserved leaves 300. When nothing
    // is left the text is skipped, but the arrow is already painted.
    const int available = width - left - padding.right() - reservedRight;
    if (available <= 0) {
        return;
    }
    const QFont nameFont = baseListNameFont->font;
    const QFont statusFont = baseListStatusFont->font;
    p.setFont(nameFont);
    p.setPen(baseRowNameColor.pen());
    const QFontMetrics nameMetrics(nameFont);
    // drawText takes the baseline, hence the ascent here and the descent below: the name hangs
    // from the top padding and the state line stands on the bottom one.
    p.drawText(left, padding.top() + nameMetrics.ascent(),
               nameMetrics.elidedText(title.name, Qt::ElideRight, available));
    if (title.status.isEmpty()) {
        return;
    }
    const QFontMetrics statusMetrics(statusFont);
    p.setFont(statusFont);
    p.setPen((title.online ? chatTopBarOnlineColor : chatTopBarStatusColor).pen());
    p.drawText(left, height - padding.bottom() - statusMetrics.descent(),
               statusMetrics.elidedText(title.status, Qt::ElideRight, available));
}
