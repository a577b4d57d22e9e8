// How the user acts on the chat list: the hover that follows the mouse, a
// press that opens, the column's key moves, choosing, and the steps from
// the open chat to the previous or next one.
#include "dialogs/dialogs_inner.h"

#include "dialogs/dialogs_host.h"
#include "history/history.h"
#include "history/history_item.h"
#include "style/style_constants.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"

#include <QCursor>
#include <QMouseEvent>

namespace {

// The values index the arrays built by sections(), resultSelection() and selectedSection(), so the
// order must be the same in all of them. Messages has to stay last: loops written as s < Messages
// cover just the sections that hold peers.
enum SectionIndex { LocalResults = 0, People = 1, Channels = 2, Bots = 3, Messages = 4 };
constexpr int kSectionCount = 5;

int rowHeight() {
    return int(baseRowHeight);
}

}  // namespace

// Built afresh at each call, so a copy kept across a change of the results has stale tops and
// counts. The selected pointers lead to the members themselves, and writing through them changes
// the real selection. Local results start at y 0.
std::array<DialogsInner::Section, 5> DialogsInner::sections() {
    return {{{0, int(peerResults.size()), &peerResultsSelected},
             {globalResultsTop(), int(globalResults.size()), &globalResultsSelected},
             {channelResultsTop(), int(channelResults.size()), &channelResultsSelected},
             {botResultsTop(), int(botResults.size()), &botResultsSelected},
             {messageResultsTop(), int(messageResults.size()), &messageResultsSelected}}};
}

std::array<int, 5> DialogsInner::resultSelection() const {
    return {peerResultsSelected, globalResultsSelected, channelResultsSelected, botResultsSelected,
            messageResultsSelected};
}

// The index is not checked here, so it must lie inside the section. A found message reaches its
// peer through its item and history, and gives null when either is missing.
Xmpp::Peer* DialogsInner::sectionPeer(int section, int index) const {
    switch (section) {
    case LocalResults: return peerResults[index];
    case People: return globalResults[index];
    case Channels: return channelResults[index];
    case Bots: return botResults[index];
    default: {
        const HistoryItem* item = messageResults[index]->item;
        return item && item->history() ? item->history()->peer() : nullptr;
    }
    }
}

QString DialogsInner::sectionMsgId(int section, int index) const {
    const HistoryItem* item = section == Messages ? messageResults[index]->item : nullptr;
    return item ? item->id() : QString();
}

// An index counts only while it lies inside its list, because results can be cleared while the old
// index is still stored. With index 4 left over and 3 results present, the section is taken as
// unselected. Of two valid indices the earlier section's wins.
int DialogsInner::selectedSection() const {
    const std::array<int, 5> selection = resultSelection();
    const std::array<size_t, 5> sizes = {peerResults.size(), globalResults.size(), channelResults.size(),
                                         botResults.size(), messageResults.size()};
    for (int s = 0; s < kSectionCount; ++s) {
        if (selection[s] >= 0 && size_t(selection[s]) < sizes[s]) {
            return s;
        }
    }
    return -1;
}

void DialogsInner::clearResultSelection() {
    peerResultsSelected = globalResultsSelected = channelResultsSelected = botResultsSelected =
        messageResultsSelected = -1;
}

void DialogsInner::selectResult(int section, int index) {
    for (const Section& s : sections()) {
        *s.selected = -1;
    }
    *sections()[section].selected = index;
}

// Peers are compared by name, not by object. The found message is tried first, and when it is not
// among the results the chat's row in the earliest section that shows it is the answer.
bool DialogsInner::findResult(const Xmpp::Peer* peer, const QString& msgId, int& section, int& index) {
    if (!peer) {
        return false;
    }
    if (!msgId.isEmpty()) {
        for (int i = 0; i < int(messageResults.size()); ++i) {
            const HistoryItem* item = messageResults[i]->item;
            if (item && item->history() && item->history()->peerName() == peer->name() && item->id() == msgId) {
                section = Messages;
                index = i;
                return true;
            }
        }
    }
    for (int s = LocalResults; s < Messages; ++s) {
        const int count = sections()[s].count;
        for (int i = 0; i < count; ++i) {
            if (sectionPeer(s, i)->name() == peer->name()) {
                section = s;
                index = i;
                return true;
            }
        }
    }
    return false;
}

// One flat order over the five sections serves the keys and both steps, so
// that stepping back undoes stepping forward.
bool DialogsInner::stepResult(int& section, int& index, int delta) {
    // Example: with counts 2, 0, 3, 0, 4, section 2 index 0 is flat row 2. A delta of -1 gives
    // target 1, and section 0 has 2 rows, so the answer is section 0 index 1. An empty section is
    // passed over because no rest is below a count of 0.
    const std::array<Section, 5> all = sections();
    int flat = index;
    int total = 0;
    for (int s = 0; s < kSectionCount; ++s) {
        if (s < section) {
            flat += all[s].count;
        }
        total += all[s].count;
    }
    const int target = flat + delta;
    // Refusing here leaves section and index as the caller passed them; moveSelection() depends on
    // that to stay on the end row.
    if (target < 0 || target >= total) {
        return false;
    }
    int rest = target;
    for (int s = 0; s < kSectionCount; ++s) {
        if (rest < all[s].count) {
            section = s;
            index = rest;
            return true;
        }
        rest -= all[s].count;
    }
    return false;
}

void DialogsInner::scrollToResult(int section, int index, bool showHeader) {
    const int R = rowHeight();
    const int top = sections()[section].top + index * R;
    // Selecting the first row of a later section brings its header into view as well, by moving
    // the upper edge of the range up.
    const int headerShown = showHeader && section != LocalResults && index == 0 ? int(dialogsSectionHeight) : 0;
    emit mustScrollTo(top - headerShown, top + R);
}

void DialogsInner::repaintAll() {
    updateRtlAware(0, 0, width() + otherPartWidth(), height());
}

void DialogsInner::repaintY(int y) {
    updateRtlAware(0, y, width() + otherPartWidth(), rowHeight());
}

void DialogsInner::onUpdateSelected(bool force) {
    const QPoint p = mapFromGlobal(lastMousePos);
    // force skips just the test that the pointer is inside the list. While selectedByMouse is off
    // even a forced call returns, so a scroll or resize does not select the row under a resting
    // pointer.
    if ((!force && !rect().contains(p)) || !selectedByMouse) {
        return;
    }
    const int R = rowHeight();
    if (state_ == Plain) {
        DialogRow* row = dialogs.main.rowAtY(p.y(), R);
        rowlessHover = row == nullptr;
        if (row != selected) {
            // repaintPeerRow(nullptr) works on whatever is selected at that moment, so it runs
            // before the change for the row losing the highlight and again after it for the row
            // gaining it.
            repaintPeerRow(nullptr);
            selected = row;
            repaintPeerRow(nullptr);
            setCursor(selected ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
        return;
    }
    for (int s = 0; s < kSectionCount; ++s) {
        if (s == Messages && state_ != Searched) {
            continue;
        }
        const Section section = sections()[s];
        if (section.count == 0) {
            continue;
        }
        // The test against top is needed because integer division rounds toward zero: with top 100
        // and rows of 60, y 99 would give (99 - 100) / 60 = 0 and pick the first row. As written,
        // y 99 gives -1 and y 219 gives row 1.
        int index = p.y() >= section.top ? (p.y() - section.top) / R : -1;
        if (index >= section.count) {
            index = -1;
        }
        if (index != *section.selected) {
            repaintPeerRow(nullptr);
            *section.selected = index;
            repaintPeerRow(nullptr);
            setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    }
}

// The pointer is kept in screen coordinates, so that a scroll or a resize can
// find the row under it again. It is taken from the event's own position:
// the window's place on the screen as Qt knows it may lag behind where the
// window manager put it, and a click must hit the row drawn under it.
void DialogsInner::mouseMoveEvent(QMouseEvent* e) {
    lastMousePos = mapToGlobal(e->pos());
    selectedByMouse = true;
    onUpdateSelected(true);
}

void DialogsInner::mousePressEvent(QMouseEvent* e) {
    lastMousePos = mapToGlobal(e->pos());
    selectedByMouse = true;
    // Brings the selection under the press first, so that chooseSelected() opens the pressed row
    // and not one left selected by the keys.
    onUpdateSelected(true);
    if (e->button() == Qt::LeftButton) {
        chooseSelected();
    }
}

void DialogsInner::enterEvent(QEvent*) {
    setMouseTracking(true);
    lastMousePos = QCursor::pos();
    onUpdateSelected(true);
}

void DialogsInner::leaveEvent(QEvent*) {
    clearHover();
}

// Drops the selection whether the mouse or the keys made it. The repaint is asked for before the
// selection is cleared, since the row's y is found through it.
void DialogsInner::clearHover() {
    setMouseTracking(false);
    selectedByMouse = false;
    if (selected || selectedSection() >= 0) {
        repaintPeerRow(nullptr);
        selected = nullptr;
        clearResultSelection();
        setCursor(Qt::ArrowCursor);
    }
}

void DialogsInner::onParentGeometryChanged() {
    lastMousePos = QCursor::pos();
    if (rect().contains(mapFromGlobal(lastMousePos))) {
        setMouseTracking(true);
        onUpdateSelected(true);
    }
}

// Works by really moving the hover, so the selection, the mouse flag and the stored pointer
// position change as well. The answer is null when no row is selected at that point.
Xmpp::Peer* DialogsInner::peerAtGlobalPoint(const QPoint& globalPos) {
    lastMousePos = globalPos;
    selectedByMouse = true;
    onUpdateSelected(true);
    if (state_ == Plain) {
        return selected && selected->history ? selected->history->peer() : nullptr;
    }
    const int section = selectedSection();
    return section >= 0 ? sectionPeer(section, *sections()[section].selected) : nullptr;
}

// A null peer stands for the current selection, whichever section holds it. A given peer is looked
// up in the chat list in the Plain state, and among the local results alone in the search states.
void DialogsInner::repaintPeerRow(const Xmpp::Peer* peer) {
    const int R = rowHeight();
    if (state_ == Plain) {
        const DialogRow* row = selected;
        if (peer) {
            const History* history = Histories::find(peer->name());
            row = history ? history->rows.value(QChar(0)) : nullptr;
        }
        if (row) {
            repaintY(row->pos * R);
        }
        return;
    }
    if (peer) {
        for (int i = 0; i < int(peerResults.size()); ++i) {
            if (peerResults[i]->name() == peer->name()) {
                repaintY(i * R);
            }
        }
        return;
    }
    const int section = selectedSection();
    if (section >= 0) {
        repaintY(sections()[section].top + *sections()[section].selected * R);
    }
}

void DialogsInner::repaintDialogByName(const QString& name) {
    if (name.isEmpty()) {
        return;
    }
    const History* history = Histories::find(name);
    if (const DialogRow* row = history ? history->rows.value(QChar(0)) : nullptr) {
        repaintY(row->pos * rowHeight());
    }
}

void DialogsInner::repaintRow(DialogRow* row) {
    if (!row || !row->history) {
        return;
    }
    if (state_ == Plain) {
        repaintY(row->pos * rowHeight());
    } else if (Xmpp::Peer* peer = row->history->peer()) {
        repaintPeerRow(peer);
    }
}

void DialogsInner::repaintHistoryRows(History* history, const QString& msgId) {
    if (!history) {
        return;
    }
    if (state_ == Plain) {
        repaintDialogByName(history->peerName());
        return;
    }
    const Xmpp::Peer* peer = history->peer();
    const int R = rowHeight();
    // The loops go on after a match, because the same chat can be shown in more than one section.
    for (int s = LocalResults; s < Messages; ++s) {
        const Section section = sections()[s];
        for (int i = 0; i < section.count; ++i) {
            const Xmpp::Peer* shown = sectionPeer(s, i);
            if (s == LocalResults ? shown->name() == history->peerName() : shown == peer) {
                repaintY(section.top + i * R);
            }
        }
    }
    if (!msgId.isEmpty()) {
        for (int i = 0; i < int(messageResults.size()); ++i) {
            const HistoryItem* item = messageResults[i]->item;
            if (item && item->history() == history && item->id() == msgId) {
                repaintY(messageResultsTop() + i * R);
            }
        }
    }
}

// In the Plain state delta gives just the direction and the move is one row; in the search states
// it is a number of rows. With nothing selected in the Plain state, a backward move does nothing.
void DialogsInner::moveSelection(int delta) {
    const int R = rowHeight();
    if (state_ == Plain) {
        if (!selected) {
            if (dialogs.main.isEmpty() || delta <= 0) {
                return;
            }
            selected = dialogs.main.begin();
        } else if (delta > 0) {
            // The list ends in a marker, end(), that is not a chat, so the last chat's next must
            // not become the selection.
            if (selected->next != dialogs.main.end()) {
                selected = selected->next;
            }
        } else if (selected->prev) {
            selected = selected->prev;
        }
        emit mustScrollTo(selected->pos * R, selected->pos * R + R);
        repaintAll();
        return;
    }
    const std::array<Section, 5> all = sections();
    int total = 0;
    for (const Section& s : all) {
        total += s.count;
    }
    if (total == 0) {
        return;
    }
    int section = selectedSection();
    int index = 0;
    // With no selection the first row of the first non-empty section is taken, whatever the
    // direction, and delta is not applied. The loop ends because total is above 0 here.
    if (section < 0) {
        section = 0;
        while (all[section].count == 0) {
            ++section;
        }
    } else {
        index = *all[section].selected;
        // Past either end the selection stays on the first or last row.
        const int step = delta > 0 ? 1 : -1;
        // Single steps let a long move stop at the edge instead of being refused as a whole: from
        // flat row 1 a delta of -3 reaches row 0, where the next stepResult() fails.
        for (int moved = 0; moved != delta; moved += step) {
            if (!stepResult(section, index, step)) {
                break;
            }
        }
    }
    selectResult(section, index);
    scrollToResult(section, index, true);
    repaintAll();
}

void DialogsInner::moveSelectionByPage(int pixels, int direction) {
    // Whole rows count: 500 pixels with rows of 60 give 8. Less than one row gives 0, which keeps
    // an existing selection and still scrolls to it.
    const int count = pixels / rowHeight();
    if (state_ != Plain) {
        moveSelection(direction * count);
        return;
    }
    if (!selected) {
        if (direction <= 0 || dialogs.main.isEmpty()) {
            return;
        }
        // Paging goes on from this row, so a count of 8 in a long list ends on the ninth chat. In
        // the search states moveSelection() stops at the first row instead.
        selected = dialogs.main.begin();
    }
    for (int i = 0; i < count; ++i) {
        if (direction > 0 && selected->next != dialogs.main.end()) {
            selected = selected->next;
        } else if (direction <= 0 && selected->prev) {
            selected = selected->prev;
        }
    }
    rowlessHover = false;
    const int R = rowHeight();
    emit mustScrollTo(selected->pos * R, selected->pos * R + R);
    repaintAll();
}

bool DialogsInner::chooseSelected() {
    History* history = nullptr;
    Xmpp::Peer* resultPeer = nullptr;
    QString msgId;
    int section = -1;
    if (state_ == Plain) {
        history = selected ? selected->history : nullptr;
    } else if ((section = selectedSection()) >= 0) {
        const int index = *sections()[section].selected;
        if (section == Messages) {
            HistoryItem* item = messageResults[index]->item;
            history = item ? item->history() : nullptr;
            msgId = item ? item->id() : QString();
        } else {
            resultPeer = sectionPeer(section, index);
            // A result may have no history yet, so one is made with an unread count of 0. A null
            // history further down then means there is nothing to open.
            history = Histories::findOrInsert(resultPeer->name(), 0);
        }
    }
    if (!history) {
        return false;
    }
    if (section == People || section == Channels || section == Bots) {
        host_->showBackFromStack();
        host_->showPeerProfile(resultPeer);
    } else {
        host_->choosePeer(history->peerName(), msgId);
        if (history->peerName() == Xmpp::Session::currentUsername()) {
            if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
                manager->querySessionCapacity(history->peerName());
            }
        }
        // Chats of the Plain list and found messages do not send this signal, nor does a local
        // result picked while the forward chooser is shown.
        if (section == LocalResults && !host_->forwardChooserShown()) {
            emit searchResultChosen();
        }
    }
    repaintPeerRow(nullptr);
    selected = nullptr;
    clearResultSelection();
    return true;
}

void DialogsInner::scrollToPeer(const QString& peerName, const QString& msgId) {
    const int R = rowHeight();
    if (state_ == Plain) {
        if (const DialogRow* row = dialogs.main.rowByPeer(peerName)) {
            emit mustScrollTo(row->pos * R, row->pos * R + R);
        }
        return;
    }
    // -1 stands for not found, and both loops stop once y is set. The found message goes before
    // the chat's local result; people, channels and bots are not looked through, and without a
    // match no signal is sent.
    int y = -1;
    if (!msgId.isEmpty()) {
        for (int i = 0; i < int(messageResults.size()) && y < 0; ++i) {
            const HistoryItem* item = messageResults[i]->item;
            if (item && item->history() && item->history()->peerName() == peerName && item->id() == msgId) {
                y = messageResultsTop() + i * R;
            }
        }
    }
    for (int i = 0; i < int(peerResults.size()) && y < 0; ++i) {
        if (peerResults[i]->name() == peerName) {
            y = i * R;
        }
    }
    if (y >= 0) {
        emit mustScrollTo(y, y + R);
    }
}

void DialogsInner::stepChat(Xmpp::Peer* inPeer, const QString& inMsgId, int delta, Xmpp::Peer*& outPeer,
                            QString& outMsgId) {
    outPeer = nullptr;
    outMsgId.clear();
    if (!inPeer) {
        return;
    }
    bool foundMessage = false;
    if (state_ == Plain) {
        const DialogRow* row = dialogs.main.rowByPeer(inPeer->name());
        // At the last chat next is the end() marker and at the first prev is null. The check that
        // follows turns both away, which leaves outPeer null.
        const DialogRow* to = !row ? nullptr : delta > 0 ? row->next : row->prev;
        if (to && to != dialogs.main.end() && to->history) {
            outPeer = to->history->peer();
        }
    } else {
        int section = 0;
        int index = 0;
        if (findResult(inPeer, inMsgId, section, index) && stepResult(section, index, delta)) {
            outPeer = sectionPeer(section, index);
            foundMessage = section == Messages;
            outMsgId = sectionMsgId(section, index);
        }
    }
    // A found message without a history has no peer, and its id must not be handed out without
    // one.
    if (!outPeer) {
        outMsgId.clear();
    } else if (!foundMessage) {
        outMsgId = Xmpp::XmppMessageStorage::instance()->firstCountedUnread(outPeer->name());
    }
}

void DialogsInner::previousChat(Xmpp::Peer* inPeer, const QString& inMsgId, Xmpp::Peer*& outPeer,
                                QString& outMsgId) {
    stepChat(inPeer, inMsgId, -1, outPeer, outMsgId);
}

void DialogsInner::nextChat(Xmpp::Peer* inPeer, const QString& inMsgId, Xmpp::Peer*& outPeer, QString& outMsgId) {
    stepChat(inPeer, inMsgId, 1, outPeer, outMsgId);
}
