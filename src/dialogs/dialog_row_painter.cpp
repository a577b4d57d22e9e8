#include "dialogs/dialog_row_painter.h"

#include "app/media_setup.h"
#include "core/text_measure.h"
#include "dialogs/dialog_row.h"
#include "dialogs/dialog_time_text.h"
#include "gui/gui_media.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/history_text_options.h"
#include "history/stored_draft.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/velkmanager/grouptopmanager.h"

#include <QPainter>

namespace {

int nameLeft() {
    return int(baseRowPhotoLeft) + int(baseRowPhotoSize) + int(baseRowPhotoSkip);
}
int nameTop() {
    return int(baseRowPhotoTop) + int(baseRowNameTop);
}
int secondLineTop() {
    return int(dialogsSecondLineSkip) + baseRowTextFont->height;
}
int secondLineBaseline() {
    return secondLineTop() + baseRowTextFont->ascent;
}

// The row's background; false when only the background is wanted.
bool paintFrame(QPainter& p, int width, bool active, bool selected, bool paintingOther,
                const StyleColor& activeBg = dialogsActiveBg) {
    p.fillRect(0, 0, width, int(baseRowHeight), (active ? activeBg : selected ? baseRowOverBgColor : baseRowBgColor).brush());
    return !paintingOther;
}

void paintAvatar(QPainter& p, Xmpp::Peer* peer, bool cloudForSelf) {
    const int size = int(baseRowPhotoSize);
    const QRect place(int(baseRowPhotoLeft), int(baseRowPhotoTop), size, size);
    if (cloudForSelf && peer->isSelf()) {
        if (const QPixmap* cloud = App::mediaPicture(App::MediaPicture::velk_cloud)) {
            p.drawPixmap(place, *cloud);
        }
        return;
    }
    const Xmpp::PeerImagePtr image = peer->currentAvatar();
    if (!image) {
        return;
    }
    if (!image->loaded()) {
        image->load();
    }
    p.drawPixmap(place.topLeft(), image->circled(size, size));
}

// Draws the picture before the name and moves the name's left edge on.
void paintIcon(QPainter& p, int& left, App::MediaPicture picture, int dy) {
    if (const QPixmap* pixmap = App::mediaPicture(picture)) {
        p.drawPixmap(left + baseRowChatIconPosition.x(), nameTop() + dy, *pixmap);
    }
    left += int(baseRowChatIconSkip);
}

void paintSprite(QPainter& p, int& left, const SpriteRect& sprite, const QPoint& offset) {
    p.drawPixmap(QPoint(left + offset.x(), nameTop() + offset.y()), guiMedia().sprite, sprite);
    left += int(baseRowChatIconSkip);
}

void paintGroupSprite(QPainter& p, int& left, bool active) {
    paintSprite(p, left, active ? dialogsChatIconActive : baseRowChatIcon, baseRowChatIconPosition);
}

// The kind and state pictures of a dialog row, before its name.
void paintDialogIcons(QPainter& p, int& left, Xmpp::Peer* peer, bool active) {
    Xmpp::Group* group = peer->asGroup();
    const int stateDy = 2;
    if (group && group->forbiddenState()) {
        paintIcon(p, left, App::MediaPicture::silent_black, stateDy);
    } else if (group && group->voiceState()) {
        paintIcon(p, left, App::MediaPicture::voice_only_black, stateDy);
    }
    if (!peer->isSelf() && !peer->pushState()) {
        paintIcon(p, left, App::MediaPicture::mute_16, stateDy);
    }
    if (group) {
        const QString topId = GroupTopManager::instance()->newestTopMessage(group->name());
        if (const Xmpp::Message* top = topId.isEmpty() ? nullptr : Xmpp::XmppMessageStorage::instance()->message(topId)) {
            const int topDy = baseRowChatIconPosition.y();
            if (top->attention()) {
                paintIcon(p, left, App::MediaPicture::attention_message, topDy);
            } else if (top->mentionsSelf()) {
                paintIcon(p, left, App::MediaPicture::unread_at, topDy);
            } else if (top->replyInfo()) {
                paintIcon(p, left, App::MediaPicture::unread_reply, topDy);
            }
        }
        paintGroupSprite(p, left, active);
    } else if (peer->isChannel()) {
        paintIcon(p, left, App::MediaPicture::channel_icon, stateDy);
    } else if (peer->isBot()) {
        paintIcon(p, left, App::MediaPicture::bot_icon, stateDy);
    } else if (peer->isCustomerService()) {
        paintSprite(p, left, historyServiceBadge, historyServiceBadgePos);
    }
}

// The unread badge at the right of the name line; returns its width, 0
// without unread messages.
int paintUnreadBadge(QPainter& p, int width, int unread, bool active) {
    if (unread == 0) {
        return 0;
    }
    const QString text = QString::number(unread);
    const StyleFont& font = historyUnreadBadgeFont;
    const int padX = int(historyUnreadBadgePaddingX);
    const int padY = int(historyUnreadBadgePaddingY);
    const int badgeWidth = font->metrics.horizontalAdvance(text) + 2 * padX;
    const int badgeHeight = font->height + 2 * padY;
    const QRect badge(width - int(baseRowPhotoLeft) - badgeWidth, nameTop(), badgeWidth, badgeHeight);
    p.setPen(Qt::NoPen);
    p.setBrush((active ? historyUnreadBadgeBgActive : historyUnreadBadgeBg).brush());
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal radius = historyUnreadBadgeRadius;
    p.drawRoundedRect(badge, radius, radius);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setFont(font->font);
    p.setPen((active ? historyUnreadBadgeFgActive : historyUnreadBadgeFg).pen());
    p.drawText(badge.x() + padX, badge.y() + padY + font->ascent, text);
    return badgeWidth;
}

// Self chat text, nickname, or the label and nickname shortened inside the
// label so that the nickname stays readable.
QString rowName(Xmpp::Peer* peer, int nameWidth) {
    if (peer->isSelf()) {
        return langText(lng_my_velk_cloud);
    }
    if (Xmpp::User* user = peer->asUser()) {
        const QString label = user->organizationLabel();
        if (!label.isEmpty()) {
            return elideText(user->labelWithNickname(), baseRowDateFont->font, label.size(), nameWidth);
        }
    }
    return peer->nickname();
}

void paintName(QPainter& p, const RichText& name, int left, int top, int right, const StyleColor& color) {
    p.setPen(color.pen());
    name.paintElided(p, left, top, qMax(0, right - left), 1);
}

void paintNameText(QPainter& p, const QString& name, int left, int top, int right, const StyleColor& color) {
    paintName(p, RichText(baseRowNameFont, name, historyTextOptions().names), left, top, right, color);
}

// The history's draft, taken from the peer's input file when none is
// cached.
QString draftOf(History* history) {
    takeStoredDraft(history);
    return history->draftText;
}

void paintTime(QPainter& p, const QString& text, int x, int baseline) {
    p.setFont(baseRowDateFont->font);
    p.setPen(baseRowDateColor.pen());
    p.drawText(x, baseline, text);
}

int timeBaseline(int lineTop) {
    return lineTop + baseRowNameFont->height - baseRowDateFont->descent;
}

}  // namespace

RichText peerNameText(const Xmpp::Peer* peer) {
    RichText text(baseRowNameFont, peer ? peer->nickname() : QString(), historyTextOptions().names);
    return text;
}

void paintDialogRow(QPainter& p, const DialogRow* row, int width, bool active, bool selected, bool paintingOther) {
    History* history = row ? row->history : nullptr;
    Xmpp::Peer* peer = history ? history->peer() : nullptr;
    if (!peer) {
        return;
    }
    paintFrame(p, width, active, selected, paintingOther);
    if (!active && !selected && Xmpp::XmppPeerStorage::instance()->stickyRank(peer->name()) > 0) {
        p.fillRect(0, 0, width, int(baseRowHeight), historyStickyRowBg.brush());
    }
    if (paintingOther) {
        return;
    }
    paintAvatar(p, peer, true);
    int left = nameLeft();
    paintDialogIcons(p, left, peer, active);

    const int right = width - int(baseRowPhotoLeft);
    int nameRight = right;
    const int unread = history->unreadCount();
    const QString draft = draftOf(history);
    const auto badge = [&] {
        if (const int badgeWidth = paintUnreadBadge(p, width, unread, active)) {
            nameRight -= badgeWidth + int(baseRowPhotoLeft);
        }
    };
    if (!draft.isEmpty() && !active) {
        badge();
        const QString label = langText(lng_in_dlg_draft);
        p.setFont(baseRowTextFont->font);
        p.setPen(dialogsDraftColor.pen());
        p.drawText(nameLeft(), secondLineBaseline(), label);
        const int labelWidth = baseRowTextFont->metrics.horizontalAdvance(label);
        const int rest = right - nameLeft() - labelWidth - int(baseRowPhotoLeft);
        p.setPen(dialogsTextColor.pen());
        p.drawText(nameLeft() + labelWidth, secondLineBaseline(),
                   App::elideTextLeft(draft.simplified(), baseRowTextFont->font, rest));
    } else if (!history->lastMsg) {
        p.setFont(baseRowTextFont->font);
        p.setPen(baseRowTextColor.pen());
        p.drawText(nameLeft(), secondLineBaseline(), langText(lng_empty_history));
    } else {
        HistoryItem* last = history->lastMsg;
        const QString time = dialogTimeText(last->date(), DialogTimeRow::Dialog);
        const int timeWidth = baseRowDateFont->metrics.horizontalAdvance(time);
        badge();
        const int previewWidth = (right - nameLeft()) - timeWidth - int(baseRowDateSkip);
        const QRect previewRect(nameLeft(), secondLineTop(), qMax(0, previewWidth), baseRowTextFont->height);
        last->drawPreview(p, previewRect, active, history->previewCachedFor, history->previewCacheText);
        paintTime(p, time, previewRect.right() + 1 + int(baseRowDateSkip), timeBaseline(secondLineTop()));
    }
    paintNameText(p, rowName(peer, nameRight - left), left, nameTop(), nameRight,
                  active ? dialogsActiveTextColor : baseRowNameColor);
}

void paintPeerResult(QPainter& p, Xmpp::Peer* peer, int width, bool active, bool selected, bool paintingOther,
                     const QString& globalQuery) {
    if (!peer || !paintFrame(p, width, active, selected, paintingOther, baseRowActiveBgColor)) {
        return;
    }
    paintAvatar(p, peer, false);
    int left = nameLeft();
    if (peer->isGroup()) {
        paintGroupSprite(p, left, active);
    }
    const int right = width - int(baseRowPhotoLeft);
    const int nameWidth = right - left;
    const QString id = peer->velkId().toLower();
    p.setFont(baseRowTextFont->font);
    if (!active && !globalQuery.isEmpty() && id.startsWith(globalQuery)) {
        const QString found = QLatin1Char('@') + id.left(globalQuery.size());
        const int foundWidth = baseRowTextFont->metrics.horizontalAdvance(found);
        p.setPen(baseRowTextColor.pen());
        if (foundWidth >= nameWidth) {
            p.drawText(left, secondLineBaseline(), baseRowTextFont->metrics.elidedText(found, Qt::ElideRight, nameWidth));
        } else {
            p.drawText(left, secondLineBaseline(), found);
            p.setPen(dialogsTextColor.pen());
            p.drawText(left + foundWidth, secondLineBaseline(),
                       baseRowTextFont->metrics.elidedText(id.mid(globalQuery.size()), Qt::ElideRight,
                                                          nameWidth - foundWidth));
        }
    } else if (Xmpp::User* user = peer->asUser(); user && !user->remark().isEmpty()) {
        p.setPen((active ? dialogsActiveTextColor : baseRowTextColor).pen());
        p.drawText(left, secondLineBaseline(), baseRowTextFont->metrics.elidedText(user->remark(), Qt::ElideRight, nameWidth));
    }
    const StyleColor& nameColor = active ? dialogsActiveTextColor : baseRowNameColor;
    Xmpp::User* user = peer->asUser();
    if (user && !user->organizationLabel().isEmpty()) {
        paintNameText(p, rowName(peer, nameWidth), left, nameTop(), right, nameColor);
    } else {
        paintName(p, peerNameText(peer), left, nameTop(), right, nameColor);
    }
    QString status;
    Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
    // Nothing is pending without a session.
    if (manager && peer->isGroup() && manager->hasGroupApplicationRecord(peer->name())) {
        status = langText(lng_join_group_application_sent);
    } else if (manager && manager->isSubscriptionPending(peer->name())) {
        status = langText(lng_subscribe_user_application_sent);
    }
    if (!status.isEmpty()) {
        p.setFont(baseRowDateFont->font);
        p.setPen(baseRowDateColor.pen());
        const int statusWidth = baseRowDateFont->metrics.horizontalAdvance(status);
        p.drawText(right - statusWidth, int((int(baseRowHeight) - baseRowDateFont->height) * 0.5) + baseRowDateFont->ascent,
                   status);
    }
}

void paintKindResult(QPainter& p, Xmpp::Peer* peer, SearchSection section, int width, bool active, bool selected,
                     bool paintingOther) {
    if (!peer || !paintFrame(p, width, active, selected, paintingOther)) {
        return;
    }
    paintAvatar(p, peer, false);
    const bool ofKind = section == SearchSection::Channels ? peer->isChannel() : peer->isBot();
    const QString id = ofKind ? peer->velkId() : QString();
    int left = nameLeft();
    if (ofKind) {
        paintIcon(p, left, section == SearchSection::Channels ? App::MediaPicture::channel_icon : App::MediaPicture::bot_icon,
                  2);
    }
    const int right = width - int(baseRowPhotoLeft);
    const int top = id.isEmpty() ? int((int(baseRowHeight) - baseRowTextFont->height) * 0.5) : nameTop();
    paintName(p, peerNameText(peer), left, top, right, baseRowNameColor);
    if (!id.isEmpty()) {
        p.setFont(baseRowTextFont->font);
        p.setPen(baseRowTextColor.pen());
        p.drawText(nameLeft(), secondLineBaseline(), App::elideText(id, baseRowTextFont->font, right - nameLeft()));
    }
}

void paintSearchInPeerRow(QPainter& p, Xmpp::Peer* peer, int width, int cancelWidth, bool paintingOther) {
    if (!peer || !paintFrame(p, width, false, false, paintingOther)) {
        return;
    }
    paintAvatar(p, peer, true);
    int left = nameLeft();
    if (peer->isGroup()) {
        paintGroupSprite(p, left, false);
    } else if (peer->isChannel()) {
        paintIcon(p, left, App::MediaPicture::channel_icon, 2);
    } else if (peer->isBot()) {
        paintIcon(p, left, App::MediaPicture::bot_icon, 2);
    }
    const int right = width - int(dialogsCancelSearchSkip) - cancelWidth;
    p.setFont(baseRowTextFont->font);
    p.setPen(dialogsTextColor.pen());
    p.drawText(nameLeft(), secondLineBaseline(),
               baseRowTextFont->metrics.elidedText(langText(lng_dlg_search_chat), Qt::ElideRight, right - nameLeft()));
    if (peer->isSelf()) {
        paintNameText(p, langText(lng_my_velk_cloud), left, nameTop(), right, baseRowNameColor);
    } else {
        paintName(p, peerNameText(peer), left, nameTop(), right, baseRowNameColor);
    }
}

void paintMessageResult(QPainter& p, MessageSearchResult& result, int width, bool active, bool selected,
                        bool paintingOther) {
    HistoryItem* item = result.item;
    Xmpp::Peer* peer = item ? item->chatPeer() : nullptr;
    if (!peer || !paintFrame(p, width, active, selected, paintingOther)) {
        return;
    }
    paintAvatar(p, peer, true);
    int left = nameLeft();
    if (peer->isGroup()) {
        paintGroupSprite(p, left, active);
    } else if (peer->name() == Xmpp::XmppManager::customerServiceName()) {
        paintSprite(p, left, historyServiceBadge, historyServiceBadgePos);
    }
    const int right = width - int(baseRowPhotoLeft);
    const QString time = dialogTimeText(item->date(), DialogTimeRow::Message);
    const int timeWidth = baseRowDateFont->metrics.horizontalAdvance(time);
    paintTime(p, time, right - timeWidth, timeBaseline(nameTop()));
    const QRect previewRect(nameLeft(), secondLineTop(), right - nameLeft(), baseRowTextFont->height);
    item->drawPreview(p, previewRect, active, result.previewFor, result.preview);
    const int nameRight = right - timeWidth - int(baseRowDateSkip);
    paintNameText(p, rowName(peer, nameRight - left), left, nameTop(), nameRight,
                  active ? dialogsActiveTextColor : baseRowNameColor);
}

void paintSectionHeader(QPainter& p, int width, const QString& text, bool paintingOther) {
    const QRect header(0, 0, width, int(dialogsSectionHeight));
    p.fillRect(header, dialogsHeaderBg.brush());
    if (paintingOther) {
        return;
    }
    p.setFont(dialogsHeaderFont->font);
    p.setPen(dialogsHeaderColor.pen());
    p.drawText(header, Qt::AlignCenter, text);
}
