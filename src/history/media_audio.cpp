#include "history/media_audio.h"

#include "app/media_records.h"
#include "gui/gui_media.h"
#include "history/media_common.h"
#include "history/media_items.h"
#include "history/media_links.h"
#include "history/media_shell.h"
#include "history/media_texts.h"
#include "history/records/media_records.h"
#include "lang/langtext.h"
#include "painting/scaled.h"
#include "storage/localfilekeys.h"
#include "style/style_constants.h"
#include "xmpp/model/message.h"

#include <QPainter>

namespace {

int px(int value) {
    return App::scaled(value);
}

constexpr int kRowMargin = 13;
constexpr int kTextLeftGap = 7;

const SpriteRect& iconOf(HistoryAudio::Icon icon, bool outgoing) {
    switch (icon) {
    case HistoryAudio::PlayIcon:
        return outgoing ? historyAudioPlayOutIcon : historyAudioPlayInIcon;
    case HistoryAudio::PauseIcon:
        return outgoing ? historyAudioPauseOutIcon : historyAudioPauseInIcon;
    default:
        return outgoing ? historyAudioDownloadOutIcon : historyAudioDownloadInIcon;
    }
}

}  // namespace

void fetchSmallVoiceOnSight(AudioRecord* audio) {
    if (audio && !audio->downloader && audio->file.status != -1 && audio->localFile(false).isEmpty() &&
        audio->bytes().isEmpty() && audio->size > 0 && audio->size < HistoryAudio::kAutoDownloadLimit) {
        audio->startDownload(QString());
    }
}

HistoryAudio::HistoryAudio(Xmpp::Message* message)
    : data_(App::audioFromAttachment(message->uniqueId(), message->attachment(), message->security(),
                                     message->timestamp().toLongLong(), message->attachment().mimeType)),
      openLink_(std::make_shared<AudioOpenLink>(data_)),
      saveLink_(std::make_shared<AudioSaveLink>(data_)),
      cancelLink_(std::make_shared<AudioCancelLink>(data_)),
      sizeText_(formatDurationAndSize(data_->duration, data_->size)) {
    MediaCommon::sideButtonWidth();
}

QString HistoryAudio::previewPhrase(const QString& senderName, bool out, bool withName) const {
    return composePhrase(senderName, langText(lng_in_dlg_audio_sent), langText(lng_in_dlg_audio_recv), out, withName);
}

QString HistoryAudio::previewText() const {
    return QStringLiteral("[ ") + langText(lng_in_dlg_audio) + QStringLiteral(" ]");
}

bool HistoryAudio::hasPoint(int x, int y, const HistoryItem* parent, int w) const {
    (void)parent;
    const int right = qMin(w < 0 ? width : w, maxWidth);
    return x >= 0 && x < right && y >= 0 && y < height;
}

void HistoryAudio::measure(const HistoryItem* parent) {
    maxWidth = int(historyFileMinWidth);
    minHeight = 2 * px(kRowMargin) + historyAudioPlayInIcon.shownHeight() + MediaCommon::nameHeight(parent);
    if (MediaCommon::quotes(parent)) {
        minHeight += parent->quoteHeight();
    }
    height = minHeight;
}

HistoryAudio::Status HistoryAudio::status() const {
    Status result;
    const bool here = !data_->localFile(false).isEmpty() || !data_->bytes().isEmpty();
    if (data_->file.status == -1) {
        result.text = langText(lng_attach_failed);
    } else if (data_->file.status == 0) {
        result.text = formatTransferProgressText(0, data_->size);
    } else if (!here) {
        result.text = data_->downloader ? formatTransferProgressText(data_->loadedBytes, data_->size) : sizeText_;
    } else {
        AudioMsgUid current;
        const MediaPlayer::Track track = mediaPlayer().currentVoice(&current);
        result.icon = PlayIcon;
        if (current.audio == data_ && track.playing()) {
            result.text = track.positionText() + durationSeparator() + formatDurationText(data_->duration);
            if (track.sounding()) {
                result.icon = PauseIcon;
            }
        } else {
            result.text = formatDurationText(data_->duration);
        }
    }
    return result;
}

void HistoryAudio::draw(QPainter& p, const HistoryItem* parent, bool selected, int w) const {
    const int W = qMin(w < 0 ? width : w, maxWidth);
    if (W < 1) {
        return;
    }
    const int H = height;
    fetchSmallVoiceOnSight(data_);
    const bool outgoing = MediaCommon::isOutgoing(parent);
    MediaCommon::paintBubble(p, QRect(0, 0, W, H), outgoing, selected);
    MediaCommon::paintName(p, parent, px(kRowMargin), W);
    int top = MediaCommon::nameHeight(parent);
    if (MediaCommon::quotes(parent)) {
        parent->drawQuote(p, parent, 0, px(7), W);
        top += parent->quoteHeight();
    }
    const Status now = status();
    const QRect icon(px(kRowMargin), px(kRowMargin) + top, historyAudioPlayInIcon.shownWidth(),
                     historyAudioPlayInIcon.shownHeight());
    p.drawPixmap(icon.topLeft(), guiMedia().sprite, iconOf(now.icon, outgoing));
    if (selected) {
        MediaCommon::paintSelectionOverlay(p, icon);
    }
    const int textLeft = icon.right() + 1 + px(kTextLeftGap);
    MediaCommon::paintFileTexts(p, parent, textLeft, icon.y(), W, langText(lng_media_audio), now.text, outgoing,
                                selected);
    parent->drawInfo(p, W, H, selected, 0, false);
}

void HistoryAudio::getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent, int w) const {
    const int W = qMin(w < 0 ? width : w, maxWidth);
    if (W < 1) {
        return;
    }
    if (TextLinkPtr sender = MediaCommon::nameLinkAt(parent, px(kRowMargin), W, x, y)) {
        link = sender;
        return;
    }
    int top = MediaCommon::nameHeight(parent);
    if (MediaCommon::quotes(parent)) {
        top += parent->quoteHeight() + px(7);
    }
    if (x >= 0 && x < W && y >= top && y < height && !data_->downloader) {
        link = openLink_;
        if (parent->pointInTime(W, height, x, y, 0)) {
            cursor = HistoryItem::CursorTime;
        }
    }
}

bool HistoryAudio::isUploading() const {
    return data_->file.status == 0;
}

void HistoryAudio::linkItem(HistoryItem* item) {
    MediaItems::add(data_, item);
}

void HistoryAudio::unlinkItem(HistoryItem* item) {
    MediaItems::remove(data_, item);
}

void HistoryAudio::updateFrom(Xmpp::Message* message) {
    if (!message || message->type() != Xmpp::Message::Audio) {
        return;
    }
    App::audioFromAttachment(message->uniqueId(), message->attachment(), message->security(),
                             message->timestamp().toLongLong(), message->attachment().mimeType);
    if (!data_->bytes().isEmpty() && !data_->file.location.isEmpty()) {
        Local::setLocalFilePath(message->uniqueId(), data_->file.location);
    }
}
