/*
 * Runs the bar above a chat, overview or profile page, choosing which buttons suit the current
 * page, placing them and passing presses on to the pages. updateControls() reads the open profile,
 * chat, overview and stored selection, sets visibility and ends in layoutControls(), which places
 * the buttons and asks for a repaint. It must therefore run after a change to that state. Actions
 * on a selection go to the open page, while leaving or unsubscribing takes two steps: askThen()
 * remembers the peer's name and opens a box, and the matching Sure slot checks that name before it
 * sends a request.
 */
#include "window/top_bar_widget.h"

#include "app/window_state.h"
#include "boxes/confirm_box.h"
#include "boxes/menu_boxes.h"
#include "boxes/plain_shadow.h"
#include "core/text_measure.h"
#include "gui/flat_button.h"
#include "gui/link_button.h"
#include "lang/langfill.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

using SelectionAction = App::ChatPagePart::SelectionAction;

// The message types of a group vote and a group review.
constexpr int kGroupVoteType = 8;
constexpr int kGroupReviewType = 9;
// The chat kinds' overview categories.
constexpr qint64 kChannelHistoryCategory = -4;
constexpr qint64 kChatFilesCategory = -2;
constexpr qint64 kNotebookCategory = -3;
constexpr int kFilesOverview = 3;

// Asked for anew at each use rather than stored, so the checks below follow the account that is
// current at that moment.
QString self() {
    return Xmpp::XmppManager::currentUsername();
}

Xmpp::XmppPeerStorage* peers() {
    return Xmpp::XmppPeerStorage::instance();
}

// Managers count as well as the owner. Places that need the owner alone, such as disbanding and
// cleaning a group's files, compare owner() themselves.
bool ownsOrManages(const Xmpp::Group* group) {
    return group->owner() == self() || group->groupManagers().contains(self());
}

// Compares with isHidden() rather than isVisible(): a child is not visible until its parents are
// shown, yet its own hidden flag is already right. The two values are equal exactly when the state
// has to change, so an unchanged widget is left alone.
void setShown(QWidget* widget, bool shown) {
    if (widget->isHidden() == shown) {
        widget->setVisible(shown);
    }
}

}  // namespace

// Members are initialised in their declaration order, whatever the order of this list.
// selectionRowWidth_ and actionTextWidth_ read the Cancel, Forward and Delete buttons, so those
// must be declared before them. The two widths are measured once here and reused by
// layoutControls() on each pass.
TopBarWidget::TopBarWidget(MainWidget* parent)
    : KWidget(parent),
      selectionTextLeft_(-int(windowTopBarButtonStyle.width / 2)),
      clearSelection_(new FlatButton(this, langText(lng_selected_clear), windowTopBarButtonStyle)),
      remoteDestroy_(new FlatButton(this, langText(lng_selected_remote_destroy), windowTopBarActionStyle)),
      forward_(new FlatButton(this, langText(lng_selected_forward), windowTopBarActionStyle)),
      delete_(new FlatButton(this, langText(lng_selected_delete), windowTopBarActionStyle)),
      moveToCategory_(new FlatButton(this, langText(lng_context_move_to_category), windowTopBarActionStyle)),
      cleanFile_(new FlatButton(this, langText(lng_context_clean_file), windowTopBarActionStyle)),
      selectionRowWidth_(clearSelection_->width() + forward_->width() + delete_->width()),
      actionTextWidth_(qMax(forward_->textWidth(), delete_->textWidth())),
      members_(new LinkButton(this, QString(), windowTopBarMembersLink)),
      info_(new FlatButton(this, langText(lng_info_goup), windowTopBarButtonStyle)),
      leave_(new FlatButton(this, langText(lng_profile_delete_and_exit), windowTopBarButtonStyle)),
      disband_(new FlatButton(this, langText(lng_profile_disband_group), windowTopBarButtonStyle)),
      deleteContact_(new FlatButton(this, langText(lng_profile_delete_contact), windowTopBarButtonStyle)),
      unsubscribeChannel_(new FlatButton(this, langText(lng_channel_unsubscribe_btn), windowTopBarButtonStyle)),
      unsubscribeBot_(new FlatButton(this, langText(lng_bot_unsubscribe_btn), windowTopBarButtonStyle)),
      changeOwner_(new FlatButton(this, langText(lng_profile_transfer_group_owner), windowTopBarButtonStyle)),
      showAttention_(new FlatButton(this, langText(lng_attach_attention), windowTopBarAttentionStyle)),
      hideAttention_(new FlatButton(this, langText(lng_attach_attention), windowTopBarAttentionOnStyle)),
      files_(new FlatButton(this, langText(lng_media_type_group), windowTopBarButtonStyle)),
      scanType_(new FlatButton(this, langText(lng_overview_type_title), windowTopBarButtonStyle)),
      sideShadow_(new PlainShadow(this, windowTopBarShadowColor)) {
    // A negative width stands for padding around the text, not for a full size. updateControls()
    // has to repeat this call after it changes the text.
    info_->setWidth(-int(windowTopBarInfoPadding));
    // These four are cut to the bare width of their text. The space between them and their
    // neighbours comes from layoutControls(), which adds the gap itself.
    for (FlatButton* exact : {showAttention_, hideAttention_, files_, scanType_}) {
        exact->resize(exact->textWidth(), exact->height());
    }
    // The table holds QWidget pointers because members_ is a LinkButton while the others are
    // FlatButtons. Both scan buttons share one slot, which looks at the chat to decide what to
    // open.
    const std::pair<QWidget*, void (TopBarWidget::*)()> clickSlots[] = {
        {clearSelection_, &TopBarWidget::onClearSelection},
        {remoteDestroy_, &TopBarWidget::onRemoteDestroySelection},
        {forward_, &TopBarWidget::onForwardSelection},
        {delete_, &TopBarWidget::onDeleteSelection},
        {moveToCategory_, &TopBarWidget::onMoveToCategorySelection},
        {cleanFile_, &TopBarWidget::onCleanFileSelection},
        {members_, &TopBarWidget::onGroupMembers},
        {info_, &TopBarWidget::onInfoClicked},
        {leave_, &TopBarWidget::onDeleteAndExit},
        {disband_, &TopBarWidget::onDisbandGroup},
        {deleteContact_, &TopBarWidget::onDeleteContact},
        {unsubscribeChannel_, &TopBarWidget::onUnsubscribeChannel},
        {unsubscribeBot_, &TopBarWidget::onUnsubscribeBot},
        {changeOwner_, &TopBarWidget::onTransferGroupOwner},
        {showAttention_, &TopBarWidget::onShowAttention},
        {hideAttention_, &TopBarWidget::onHideAttention},
        {files_, &TopBarWidget::onScanFiles},
        {scanType_, &TopBarWidget::onScanFiles},
    };
    // The cast to Button is unchecked, so whatever is added to the table must really derive from
    // Button.
    for (const auto& [button, slot] : clickSlots) {
        connect(static_cast<Button*>(button), &Button::clicked, this, slot);
    }
    // The connection is tried just once, here. With no manager at this point the bar is still
    // built, but group updates will not refresh it.
    if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::peersGroupUpdated, this, &TopBarWidget::onGroupOwnerChange);
    }
    setCursor(Qt::PointingHandCursor);
    resize(width(), int(baseTopBarHeight));
    updateControls();
}

// A hover fade started by hoverTo() may still be running, so it is stopped before the object it
// steps goes away.
TopBarWidget::~TopBarWidget() {
    animationStop(this);
}

// Null when the parent is not a MainWidget. The peer getters below pass that on as null, so a peer
// obtained from profilePeer() or chatPeer() proves that main() can be used, and several slots rely
// on this.
MainWidget* TopBarWidget::main() const {
    return qobject_cast<MainWidget*>(parentWidget());
}

// Apart from naming the peer, a non-null result is the bar's test for an open profile. It outranks
// a selection in updateControls() and makes the bar clickable again in mousePressEvent().
Xmpp::Peer* TopBarWidget::profilePeer() const {
    MainWidget* widget = main();
    App::StackPagePart* page = widget ? widget->profilePage() : nullptr;
    return page ? page->peer() : nullptr;
}

bool TopBarWidget::overviewShown() const {
    MainWidget* widget = main();
    return widget && widget->overviewPage();
}

// Null either because no overview is open or because the open one has no peer. Code that must tell
// the two apart asks overviewShown() as well.
Xmpp::Peer* TopBarWidget::overviewPeer() const {
    return overviewShown() ? main()->overviewPage()->peer() : nullptr;
}

qint64 TopBarWidget::overviewCategory() const {
    return overviewShown() ? main()->overviewPage()->category() : 0;
}

Xmpp::Peer* TopBarWidget::chatPeer() const {
    MainWidget* widget = main();
    return widget ? widget->chatPeer() : nullptr;
}

// Hiding for a slide and for a profile both walk this list, so a new button must be added here or
// it would stay visible in those states. sideShadow_ is left out because it follows wide mode
// instead.
QVector<QWidget*> TopBarWidget::controls() const {
    return {clearSelection_, remoteDestroy_, forward_,        delete_,         moveToCategory_, cleanFile_,
            members_,        info_,          leave_,          disband_,        deleteContact_,  unsubscribeChannel_,
            unsubscribeBot_, changeOwner_,   showAttention_,  hideAttention_,  files_,          scanType_};
}

// Gives the texts in the order of controls(), not in their order on screen. It also works before
// the bar itself is shown, since it reads the hidden flags.
QStringList TopBarWidget::visibleControls() const {
    QStringList result;
    for (QWidget* control : controls()) {
        if (!control->isHidden()) {
            auto* flat = qobject_cast<FlatButton*>(control);
            // members_ is the one entry that is not a FlatButton, which is what makes this
            // static_cast valid.
            result << (flat ? flat->text() : static_cast<LinkButton*>(control)->text());
        }
    }
    return result;
}

// Decides for the selection as a whole: one unsuitable message rules the action out for all of
// them. With no items the loop has no say, and the kind of chat and the group's settings decide
// alone.
bool TopBarWidget::remoteDestroyAllowed(const Xmpp::Peer* chat,
                                        const QVector<App::ChatPagePart::SelectedMessage>& items) {
    if (!chat || chat->isCustomerService() || chat->isChannel() || chat->isBot() || chat->isSelf()) {
        return false;
    }
    // Being the owner or a manager does not help with other people's messages, because this test
    // comes before the group rule. Three own messages and one from another member give false, and
    // so does an own message of type 8 or 9.
    for (const App::ChatPagePart::SelectedMessage& item : items) {
        if (item.sender != self() || item.type == kGroupVoteType || item.type == kGroupReviewType) {
            return false;
        }
    }
    // In a group the setting must allow it, or the account must be the owner or a manager. Any
    // other chat that got this far is allowed.
    if (chat->isGroup()) {
        const auto* group = static_cast<const Xmpp::Group*>(chat);
        return group->remoteDestroy() || ownsOrManages(group);
    }
    return true;
}

// Picks one of three states, in this order: the profile of a contact or of a group the account is
// in, a selection, and the plain chat bar. Each state must also hide what the others show, since
// buttons keep their visibility between calls.
void TopBarWidget::updateControls() {
    // During a slide visibility stays as hideControlsForSlide() left it, and just the positions
    // are refreshed. restoreControlsAfterSlide() makes up for the skipped choice.
    if (slideHidden_) {
        layoutControls();
        return;
    }
    Xmpp::Peer* profile = profilePeer();
    Xmpp::Peer* chat = chatPeer();
    const QString account = self();
    // Channel and bot profiles never count here, nor do strangers or groups the account is not in.
    // They fall through to the last state, where the unsubscribe buttons are decided.
    const bool belongs = profile && ((profile->isUser() && peers()->isContact(profile->name())) ||
                                     (profile->isGroup() && profile->asGroup()->members().contains(account)));
    const bool wide = App::wideMode();
    if (belongs) {
        for (QWidget* control : controls()) {
            setShown(control, false);
        }
        if (profile->isGroup()) {
            // An owner sees Disband and Transfer and does not see Leave; any other member sees
            // Leave alone.
            const bool owner = profile->asGroup()->owner() == account;
            setShown(disband_, owner);
            setShown(changeOwner_, owner);
            setShown(leave_, !owner);
        } else {
            setShown(deleteContact_, profile->name() != Xmpp::XmppManager::customerServiceName());
        }
        setShown(sideShadow_, wide);
        layoutControls();
        return;
    }
    for (QWidget* control : {leave_, disband_, changeOwner_, deleteContact_, unsubscribeChannel_, unsubscribeBot_}) {
        setShown(control, false);
    }
    // An open profile suspends the selection row but leaves selectedCount_ as it was, so the row
    // can return at the first update after the profile closes.
    if (!profile && selectedCount_ > 0) {
        setShown(clearSelection_, true);
        setShown(delete_, deleteAllowed_);
        setShown(forward_, forwardAllowed_);
        MainWidget* widget = main();
        App::ChatPagePart* page = widget ? widget->historyWidget() : nullptr;
        // The messages are read from the chat page at this moment rather than taken from
        // setSelectionInfo(), which carries no senders or types.
        setShown(remoteDestroy_, page && remoteDestroyAllowed(chat, page->selectedMessages()));
        Xmpp::Peer* overview = overviewPeer();
        const qint64 category = overviewCategory();
        setShown(moveToCategory_,
                 (chat && chat->isSelf()) || (overview && overview->isSelf() && category != kNotebookCategory));
        // In a group's overview this takes the owner; being a manager is not enough. In the
        // account's own overview it depends on the notebook category.
        setShown(cleanFile_, overview && ((overview->isSelf() && category == kNotebookCategory) ||
                                          (overview->isGroup() && overview->asGroup()->owner() == account)));
        // The casts give the braced list a single element type. Without them FlatButton and
        // LinkButton pointers would not deduce to one type and the loop would not compile.
        for (QWidget* control : {static_cast<QWidget*>(files_), static_cast<QWidget*>(showAttention_),
                                 static_cast<QWidget*>(hideAttention_), static_cast<QWidget*>(scanType_),
                                 static_cast<QWidget*>(members_), static_cast<QWidget*>(info_)}) {
            setShown(control, false);
        }
        setShown(sideShadow_, wide);
        layoutControls();
        return;
    }
    for (QWidget* control : {clearSelection_, remoteDestroy_, forward_, delete_, moveToCategory_, cleanFile_}) {
        setShown(control, false);
    }
    // The width depends on the text, so it is set again after each change and before
    // layoutControls() reads it at the end of the update.
    const auto setInfo = [this](LanguageKey key) {
        info_->setText(langText(key));
        info_->setWidth(-int(windowTopBarInfoPadding));
    };
    // Resizes to the new text for the same reason, but without padding, as in the constructor.
    const auto setFiles = [this](LanguageKey key) {
        files_->setText(langText(key));
        files_->resize(files_->textWidth(), files_->height());
    };
    if (chat && !chat->isCustomerService()) {
        // The chat with oneself gets scanType_ in the place of files_, so at most one of the two
        // is shown.
        setShown(files_, !chat->isSelf());
        setShown(scanType_, chat->isSelf());
        if (chat->isGroup()) {
            const Xmpp::Group* group = chat->asGroup();
            MainWidget* widget = main();
            // The two attention buttons act as one toggle with two looks. The chat page holds the
            // state, and exactly one of them is shown in a group; with no chat page that is the
            // Show button.
            const bool panel = widget && widget->historyWidget() && widget->historyWidget()->attentionPanelShown();
            setShown(hideAttention_, panel);
            setShown(showAttention_, !panel);
            setFiles(lng_media_type_group);
            setInfo(lng_info_goup);
            // A group that hides its members still shows the count to its owner and managers.
            if (group->memberHide() && !ownsOrManages(group)) {
                setShown(members_, false);
            } else {
                members_->setText(lng_chat_status_members(lt_count_tag, group->members().size()));
                setShown(members_, true);
            }
        } else {
            setShown(members_, false);
            setShown(showAttention_, false);
            setShown(hideAttention_, false);
            if (chat->isUser()) {
                setFiles(lng_media_type_user);
                setInfo(lng_info_uer);
            } else if (chat->isChannel()) {
                setFiles(lng_media_type_channel_history);
                setInfo(lng_info_channel);
            } else {
                // A bot has no files button, so this undoes the general rule set for files_ above
                // and has to come after it.
                setShown(files_, false);
                setInfo(lng_info_bot);
            }
        }
    } else {
        for (QWidget* control : {static_cast<QWidget*>(files_), static_cast<QWidget*>(showAttention_),
                                 static_cast<QWidget*>(hideAttention_), static_cast<QWidget*>(scanType_),
                                 static_cast<QWidget*>(members_)}) {
            setShown(control, false);
        }
    }
    // Customer service skips the block above but still gets the information button, whose text is
    // then set just below. With no chat at all the button is hidden.
    setShown(info_, chat && !chat->isSelf());
    if (chat && chat->isCustomerService()) {
        setInfo(lng_info_uer);
    }
    // Depends on the profile and not on the chat beneath it, so these two can appear beside the
    // chat's own buttons. A bot that is not public gets no unsubscribe button.
    setShown(unsubscribeChannel_, profile && profile->isChannel() && peers()->isSubscribedChannel(profile->name()));
    setShown(unsubscribeBot_, profile && profile->isBot() && profile->asBot()->isPublic() &&
                                  peers()->isSubscribedBot(profile->name()));
    setShown(sideShadow_, wide);
    layoutControls();
}

// Stores the new selection and refreshes the bar. The text and its width must be ready before
// updateControls(), because layoutControls() uses the width to see whether the row fits. A count
// of zero leaves the text empty and brings the plain bar back.
void TopBarWidget::setSelectionInfo(quint32 count, bool canDelete, bool canForward) {
    selectedCount_ = count;
    deleteAllowed_ = canDelete;
    forwardAllowed_ = canForward;
    const bool files = overviewShown() && overviewPeer();
    selectionText_ = !count  ? QString()
                     : files ? lng_selected_file_count(lt_count_tag, count)
                             : lng_selected_count(lt_count_tag, count);
    selectionTextWidth_ = App::textWidth(selectionText_, windowTopBarMembersLink.font->font);
    // The hand cursor follows the same condition under which mousePressEvent() emits clicked();
    // the two should change together.
    setCursor((profilePeer() || !count) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateControls();
}

// Hides the buttons directly and then sets the flag that keeps updateControls() from showing them
// again. Needs a later restoreControlsAfterSlide(), or they stay hidden.
void TopBarWidget::hideControlsForSlide() {
    for (QWidget* control : controls()) {
        setShown(control, false);
    }
    slideHidden_ = true;
}

void TopBarWidget::restoreControlsAfterSlide() {
    // Must be cleared before updateControls(), which would otherwise return early with the buttons
    // still hidden.
    slideHidden_ = false;
    setShown(sideShadow_, App::wideMode());
    updateControls();
}

// Keeps the side shadow out of a picture taken before finishGrab(), which puts it back if wide
// mode calls for it.
void TopBarWidget::prepareForGrab() {
    sideShadow_->hide();
}

void TopBarWidget::finishGrab() {
    setShown(sideShadow_, App::wideMode());
}

void TopBarWidget::resizeEvent(QResizeEvent*) {
    layoutControls();
}

// Works from the right edge inwards: right is the left border of the space already taken, and each
// shown button moves it further left. The selection row is handled first because it fits itself to
// the width.
void TopBarWidget::layoutControls() {
    const int w = width();
    const int barHeight = int(baseTopBarHeight);
    const int baseSkip = int(windowTopBarSkip);
    int right = w;
    const bool selectionRow = !forward_->isHidden() || !delete_->isHidden() || !remoteDestroy_->isHidden() ||
                              !moveToCategory_->isHidden() || !cleanFile_->isHidden();
    if (selectionRow) {
        const int clearStyleWidth = int(windowTopBarButtonStyle.width);
        const int minSkip = int(windowTopBarMinSkip);
        // Cancel's width is a negative padding, while actionW is the part of an action button
        // beyond its text. Both can shrink without touching the text itself.
        int clearW = clearStyleWidth;
        int actionW = int(windowTopBarActionStyle.width) - actionTextWidth_;
        int skip = baseSkip;
        // The room left after Cancel, Forward, Delete, the count text with its margins, and one
        // gap. clearStyleWidth is negative, so subtracting it adds the margins. A result below
        // zero starts the squeeze.
        int free = int(w - (selectionRowWidth_ + selectionTextWidth_ - clearStyleWidth + baseSkip));
        // Squeezes Cancel, the actions and the gaps in turn, two pixels a
        // step, down to their floors; past those the row overlaps.
        while (free < 0) {
            int fit = 0;
            // Two pixels off Cancel's padding win four, because the count text's margins shrink by
            // the same amount. Say minSkip is 10, clearW -30, actionW 30, skip 20 and free -9:
            // Cancel goes to -28 and free to -5, the actions to 28 and free to -1, then the gap to
            // 19 and free to 0, which ends the loop.
            if (clearW < -2 * (minSkip + 1)) {
                clearW += 2;
                free += 4;
            } else if (clearW < -2 * minSkip) {
                // The last step may be shorter than two pixels and wins twice what it takes: with
                // minSkip 10, going from -21 to the floor of -20 adds 2.
                free += (-2 * minSkip - clearW) * 2;
                clearW = -2 * minSkip;
            } else {
                ++fit;
            }
            if (free >= 0) {
                break;
            }
            // The gain is again double, as Forward and Delete both become narrower by the same
            // amount.
            if (actionW > 2 * (minSkip + 1)) {
                actionW -= 2;
                free += 4;
            } else if (actionW > 2 * minSkip) {
                free += (actionW - 2 * minSkip) * 2;
                actionW = 2 * minSkip;
            } else {
                ++fit;
            }
            if (free >= 0) {
                break;
            }
            if (skip > minSkip) {
                --skip;
                ++free;
            } else {
                ++fit;
            }
            // fit counts the parts that are at their floor in this round. At three nothing can
            // shrink any more, and without this exit the loop would never end while free is below
            // zero.
            if (free >= 0 || fit >= 3) {
                break;
            }
        }
        // Hidden actions are resized too, so all five share one width: the longer of the Forward
        // and Delete texts plus the padding that is left.
        for (FlatButton* action : {forward_, delete_, remoteDestroy_, moveToCategory_, cleanFile_}) {
            action->setWidth(actionTextWidth_ + actionW);
        }
        clearSelection_->setWidth(clearW);
        // Half of Cancel's padding, made positive, so the count text moves left along with the
        // squeeze.
        selectionTextLeft_ = -(clearW / 2);
        // Remote destroy is counted without a gap and the others with one, which leaves one gap
        // fewer than buttons when it is shown. Three actions of 100 with a gap of 10 give 100 +
        // 110 + 110 = 320.
        int total = remoteDestroy_->isHidden() ? 0 : remoteDestroy_->width();
        for (FlatButton* action : {forward_, delete_, moveToCategory_, cleanFile_}) {
            if (!action->isHidden()) {
                total += action->width() + skip;
            }
        }
        // Centres the actions between Cancel's width less its padding on the left and the full
        // width on the right. With w 800, Cancel 100 wide, clearW -40 and total 320, the left
        // bound is 60 and x is 60 + (800 - 60 - 320) / 2 = 270.
        int x = clearW + clearSelection_->width() + (w - clearSelection_->width() - total - clearW) / 2;
        for (FlatButton* action : {forward_, delete_, remoteDestroy_, moveToCategory_, cleanFile_}) {
            if (!action->isHidden()) {
                action->move(x, int((barHeight - action->height()) * 0.5));
                x += action->width() + skip;
            }
        }
        clearSelection_->move(w - clearSelection_->width(), 0);
        right = w - clearSelection_->width();
    }
    // Added for info_ and scanType_, which updateControls() does not show together: one is for
    // other chats, the other for the chat with oneself. The margin is therefore taken once.
    const int wideMargin = App::wideMode() ? int(windowTopBarWideMargin) : 0;
    if (!info_->isHidden()) {
        right = right - (info_->width() + baseSkip + wideMargin);
        info_->move(right, 0);
    }
    // The list order is the order from right to left. For a group owner with w 800, Disband 120
    // wide and Transfer 140 wide, they land at 680 and 540, with no extra gap between them.
    for (FlatButton* button : {deleteContact_, unsubscribeChannel_, unsubscribeBot_, leave_, disband_, changeOwner_}) {
        if (!button->isHidden()) {
            right -= button->width();
            button->move(right, 0);
        }
    }
    if (!files_->isHidden()) {
        right -= files_->width() + baseSkip;
        files_->move(right, 0);
    }
    FlatButton* attention = !showAttention_->isHidden()   ? showAttention_
                            : !hideAttention_->isHidden() ? hideAttention_
                                                          : nullptr;
    if (attention) {
        right -= attention->width() + baseSkip;
        // Both are moved, although one is hidden, so the toggle keeps its place when they trade
        // visibility.
        showAttention_->move(right, 0);
        hideAttention_->move(right, 0);
    }
    // Stands at the left and takes nothing from right. It is placed by its distance from the
    // bottom of the bar, so a taller font grows upwards.
    members_->move(App::wideMode() ? int(windowTopBarMembersLeftWide) : int(windowTopBarMembersLeft),
                   barHeight - int(windowTopBarMembersBottom) - windowTopBarMembersLink.font->height);
    if (!scanType_->isHidden()) {
        right -= scanType_->width() + baseSkip + wideMargin;
        scanType_->move(right, 0);
    }
    const int shadowWidth = int(windowTopBarShadowWidth);
    // The shadow lies along the left edge, or along the right one in a right-to-left layout.
    sideShadow_->setGeometry(rtlFlag ? w - shadowWidth : 0, 0, shadowWidth, barHeight);
    // What the bar paints itself (the page title or the selection's count)
    // follows the controls shown: it is painted again whenever they change.
    update();
}

void TopBarWidget::paintEvent(QPaintEvent* e) {
    const int barHeight = int(baseTopBarHeight);
    // Nothing is drawn below the bar's height, so a repaint that starts there can stop at once.
    if (e->rect().top() >= barHeight) {
        return;
    }
    QPainter p(this);
    p.fillRect(0, 0, width(), barHeight, windowTopBarBg.brush());
    // Cancel's visibility tells the two pictures apart. While a slide has hidden it, the page
    // header is painted even if messages are selected.
    if (clearSelection_->isHidden()) {
        if (MainWidget* widget = main()) {
            const int reserved = files_->width() + (info_->isHidden() ? 0 : info_->width()) + int(windowTopBarSkip);
            widget->paintHeader(p, width(), barHeight, hover_.current, reserved);
        }
    } else {
        p.setFont(windowTopBarMembersLink.font->font);
        p.setPen(windowTopBarMembersLink.color->pen);
        // drawText() takes the baseline, so the font's ascent is added to the top of the text.
        p.drawText(selectionTextLeft_, int(windowTopBarButtonStyle.textTop) + windowTopBarMembersLink.font->ascent,
                   selectionText_);
    }
}

// With messages selected and no profile open, a press on the bar does nothing. An open profile
// makes it count again, whatever the selection.
void TopBarWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && e->pos().y() < int(baseTopBarHeight) &&
        (profilePeer() || selectedCount_ == 0)) {
        emit clicked();
    }
}

// Starts from wherever the fade stands now, so leaving halfway through turns it back without a
// jump.
void TopBarWidget::hoverTo(double value) {
    hover_.start(value);
    animationStart(this);
}

void TopBarWidget::enterEvent(QEvent*) {
    hoverTo(1.);
}

void TopBarWidget::leaveEvent(QEvent*) {
    hoverTo(0.);
}

// Repaints on each step because paintHeader() draws with the current hover value. The result says
// whether the fade needs more steps.
bool TopBarWidget::step(double ms) {
    const bool running = stepValues(ms, windowTopBarHoverDuration, easeLinear, hover_);
    update();
    return running;
}

// An open overview takes the action instead of the chat page below it. If the action is not meant
// for overviews it is dropped there, so it never reaches a chat selection the user cannot see in
// front.
void TopBarWidget::selectionAction(SelectionAction action, bool overviewToo) {
    MainWidget* widget = main();
    if (!widget) {
        return;
    }
    if (App::OverviewPagePart* overview = widget->overviewPage()) {
        if (overviewToo) {
            overview->selectionAction(action);
        }
    } else if (widget->historyWidget()) {
        widget->historyWidget()->selectionAction(action);
    }
}

void TopBarWidget::onForwardSelection() {
    selectionAction(SelectionAction::Forward, true);
}

void TopBarWidget::onDeleteSelection() {
    selectionAction(SelectionAction::Delete, true);
}

void TopBarWidget::onRemoteDestroySelection() {
    selectionAction(SelectionAction::RemoteDestroy, false);
}

void TopBarWidget::onMoveToCategorySelection() {
    selectionAction(SelectionAction::MoveToCategory, true);
}

void TopBarWidget::onClearSelection() {
    selectionAction(SelectionAction::Clear, true);
}

// Does not go through selectionAction(), which would hand the action to the chat page when no
// overview is open.
void TopBarWidget::onCleanFileSelection() {
    MainWidget* widget = main();
    if (App::OverviewPagePart* overview = widget ? widget->overviewPage() : nullptr) {
        overview->selectionAction(SelectionAction::CleanFile);
    }
}

void TopBarWidget::onInfoClicked() {
    Xmpp::Peer* chat = chatPeer();
    if (chat && !chat->isSelf()) {
        main()->showPeerProfile(chat, false);
    }
}

// Takes the kind test as a member pointer, so one helper serves users, groups, channels and bots.
// Null covers both no profile and a profile of another kind.
Xmpp::Peer* TopBarWidget::profilePeerOf(bool (Xmpp::Peer::*isKind)() const) const {
    Xmpp::Peer* peer = profilePeer();
    return peer && (peer->*isKind)() ? peer : nullptr;
}

// Used by the Sure slots, as the second half of askThen(). It also gives null when the profile was
// closed in the meantime.
Xmpp::Peer* TopBarWidget::askedProfilePeerOf(bool (Xmpp::Peer::*isKind)() const) const {
    // A link or the channel browser's late answer may show another profile
    // under the open box: the answer is about the peer the box named.
    Xmpp::Peer* peer = profilePeerOf(isKind);
    return peer && peer->name() == askedPeer_ ? peer : nullptr;
}

// Opens a confirmation about the peer. sureSlot must come from SLOT() and name a declared slot:
// this string form of connect is checked at run time, so a misspelt name compiles and the
// confirmation then does nothing.
void TopBarWidget::askThen(const Xmpp::Peer* peer, const QString& text, const QString& confirmText, bool secondStyle,
                           const char* sureSlot) {
    auto* window = main() ? qobject_cast<KWindow*>(main()->parentWidget()) : nullptr;
    if (!window) {
        return;
    }
    // Keeps the name and not the pointer, so nothing depends on the peer object living as long as
    // the box. A later question overwrites it.
    askedPeer_ = peer->name();
    auto* box = new ConfirmBox(text, confirmText, secondStyle ? baseBoxAttentionButton : baseBoxButton);
    connect(box, SIGNAL(confirmed()), this, sureSlot);
    window->showLayer(box);
}

void TopBarWidget::closeLayer() {
    auto* window = main() ? qobject_cast<KWindow*>(main()->parentWidget()) : nullptr;
    if (window) {
        window->hideLayer();
    }
}

void TopBarWidget::onDeleteContact() {
    if (Xmpp::Peer* user = profilePeerOf(&Xmpp::Peer::isUser)) {
        askThen(user, langFillTag(langText(lng_sure_delete_contact__tagged), lt_contact, user->nickname()),
                langText(lng_box_delete), false, SLOT(onDeleteContactSure()));
    }
}

// Shared by removing a contact, leaving a group and disbanding one. The name is copied first, then
// the page is left and the box closed, and the request goes out last, so peer is not used once the
// navigation has begun.
void TopBarWidget::leaveProfilePeer(bool (Xmpp::Peer::*isKind)() const,
                                    const std::function<void(Xmpp::XmppManager*, const QString&)>& request) {
    Xmpp::Peer* peer = askedProfilePeerOf(isKind);
    if (!peer) {
        return;
    }
    const QString name = peer->name();
    main()->showPeerHistory(QString(), QString());
    closeLayer();
    request(Xmpp::XmppManager::instance(), name);
}

void TopBarWidget::onDeleteContactSure() {
    leaveProfilePeer(&Xmpp::Peer::isUser,
                     [](Xmpp::XmppManager* manager, const QString& name) { manager->removeContact(name, QString()); });
}

void TopBarWidget::onUnsubscribeChannel() {
    if (Xmpp::Peer* channel = profilePeerOf(&Xmpp::Peer::isChannel)) {
        askThen(channel, langFillTag(langText(lng_channel_sure_unsubscribe__tagged), lt_channel, channel->nickname()),
                langText(lng_channel_unsubscribe_btn), false, SLOT(onUnsubscribeChannelSure()));
    }
}

void TopBarWidget::onUnsubscribeChannelSure() {
    if (Xmpp::Peer* channel = askedProfilePeerOf(&Xmpp::Peer::isChannel)) {
        Xmpp::XmppManager::instance()->unsubscribeChannel(channel->name());
    }
    // Runs whether or not a request was sent: the box closes and the page goes back even if the
    // profile has changed since the question.
    closeAndGoBack();
}

void TopBarWidget::closeAndGoBack() {
    closeLayer();
    if (MainWidget* widget = main()) {
        widget->showBackFromStack();
    }
}

void TopBarWidget::onUnsubscribeBot() {
    Xmpp::Peer* bot = profilePeerOf(&Xmpp::Peer::isBot);
    if (bot && bot->asBot()->isPublic()) {
        askThen(bot, langFillTag(langText(lng_bot_sure_unsubscribe__tagged), lt_bot, bot->nickname()),
                langText(lng_bot_unsubscribe_btn), false, SLOT(onUnsubscribeBotSure()));
    }
}

void TopBarWidget::onUnsubscribeBotSure() {
    Xmpp::Peer* bot = askedProfilePeerOf(&Xmpp::Peer::isBot);
    // Asked again here, because the bot may have stopped being public while the box was open.
    if (bot && bot->asBot()->isPublic()) {
        Xmpp::XmppManager::instance()->unsubscribeBot(bot->name());
    }
    closeAndGoBack();
}

void TopBarWidget::onDeleteAndExit() {
    if (Xmpp::Peer* group = profilePeerOf(&Xmpp::Peer::isGroup)) {
        askThen(group, langFillTag(langText(lng_sure_delete_and_exit__tagged), lt_group, group->nickname()),
                langText(lng_box_leave), true, SLOT(onDeleteAndExitSure()));
    }
}

void TopBarWidget::onDeleteAndExitSure() {
    leaveProfilePeer(&Xmpp::Peer::isGroup,
                     [](Xmpp::XmppManager* manager, const QString& name) { manager->leaveGroup(name, {}); });
}

void TopBarWidget::onDisbandGroup() {
    if (Xmpp::Peer* group = profilePeerOf(&Xmpp::Peer::isGroup)) {
        askThen(group, langFillTag(langText(lng_sure_disband_group__tagged), lt_group, group->nickname()),
                langText(lng_box_disband), true, SLOT(onDisbandGroupSure()));
    }
}

void TopBarWidget::onDisbandGroupSure() {
    leaveProfilePeer(&Xmpp::Peer::isGroup,
                     [](Xmpp::XmppManager* manager, const QString& name) { manager->disbandGroup(name, {}); });
}

// Needs no askThen(), as the choice of a new owner is made in the box itself. Ownership is not
// tested here; updateControls() offers the button to the owner alone.
void TopBarWidget::onTransferGroupOwner() {
    Xmpp::Peer* peer = profilePeerOf(&Xmpp::Peer::isGroup);
    // The factory may be unset and may also return null. In either case no box opens.
    const auto& create = Boxes::menuBoxes().createOwnerListBox;
    auto* window = main() ? qobject_cast<KWindow*>(main()->parentWidget()) : nullptr;
    if (!peer || !create || !window) {
        return;
    }
    const Xmpp::Group* group = peer->asGroup();
    QStringList members = group->members();
    // Works on a copy of the list, so dropping the present owner from the choices leaves the group
    // itself as it was.
    members.removeAll(group->owner());
    if (LayeredWidget* box = create(group->name(), members)) {
        window->showLayer(box);
    }
}

void TopBarWidget::onGroupMembers() {
    MainWidget* widget = main();
    if (widget && widget->historyWidget()) {
        widget->historyWidget()->toggleGroupMembers();
    }
}

// Serves both files_ and scanType_. A channel opens its history category, any other chat the files
// category.
void TopBarWidget::onScanFiles() {
    Xmpp::Peer* chat = chatPeer();
    if (chat) {
        main()->showOverview(chat, kFilesOverview, chat->isChannel() ? kChannelHistoryCategory : kChatFilesCategory,
                             false);
    }
}

void TopBarWidget::onShowAttention() {
    MainWidget* widget = main();
    if (widget && widget->historyWidget()) {
        widget->historyWidget()->setAttentionPanelShown(true);
    }
    // Reads the panel's state back from the chat page, which swaps the two attention buttons.
    // Without this call the pressed one would stay.
    updateControls();
}

void TopBarWidget::onHideAttention() {
    MainWidget* widget = main();
    if (widget && widget->historyWidget()) {
        widget->historyWidget()->setAttentionPanelShown(false);
    }
    updateControls();
}

// Runs for an update of any group, so it first finds the peer the bar is about: the profile, else
// the overview, else the chat. The bar is refreshed if that is the same group by name, which
// covers the member count as well as the owner's buttons.
void TopBarWidget::onGroupOwnerChange(Xmpp::Group* group) {
    if (!group) {
        return;
    }
    Xmpp::Peer* current = profilePeer();
    if (!current) {
        current = overviewShown() ? overviewPeer() : chatPeer();
    }
    if (current && current->isGroup() && current->name() == group->name()) {
        updateControls();
    }
}
