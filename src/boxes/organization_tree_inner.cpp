/*
 * Loads departments and people page by page and shows them as one flat list, or shows search
 * results in its place. nodes_ and people_ own the row objects, nodeTree_ knows all children, and
 * rowKeys_ lists just the keys not folded away. A change therefore goes into nodeTree_ first and
 * into rowKeys_ only where its department is open. Page answers are matched against
 * departmentRequests_, sorted by department and put in as blocks. During a search the tree keeps
 * changing, but the list view is not told of single rows.
 */
#include "boxes/organization_tree_inner.h"

#include "core/clock.h"
#include "core/logs.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/velkmanager/departmentmanager.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// The empty name marks a department; with id 0 this is the root's key.
OrganizationNodeKey departmentKey(qint64 id) {
    return OrganizationNodeKey{id, QString()};
}

// Shares the department's id, but its name keeps it apart from the department's own key.
OrganizationNodeKey statusKeyOf(qint64 departmentId) {
    return OrganizationNodeKey{departmentId, organizationStatusRowName};
}

// A person's key has id 0 whatever the department, so the name alone finds the row.
OrganizationNodeKey userKey(QString name) {
    return OrganizationNodeKey{0, std::move(name)};
}

}  // namespace

OrganizationTreeInner::OrganizationTreeInner(QWidget *parent)
    : KWidget(parent), listView_(new ListView(this, this, this)), clock_([] { return qint64(elapsedMs()); }) {
    // The root has to exist before a page arrives, since the top departments are attached to it.
    resetRoot();
    lastActionTime_ = clock_();
    autoSearchTimer_.setSingleShot(true);
    autoSearchTimer_.setTimerType(Qt::PreciseTimer);
    autoSearchTimer_.setInterval(autoSearchDelayMs);
    // An empty id means that nothing was sent, as here without a manager; queryRoot() and
    // queryDepartment() both test for it.
    queryDepartmentPage = [](quint64 department, quint64 start, quint64 length) {
        Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
        return manager ? manager->queryDepartmentPublicUsers(department, start, length, QString()) : QString();
    };
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::queryDepartmentPublicUserResult, this,
                &OrganizationTreeInner::onQueryDepartmentPublicUserResult);
        connect(manager, &Xmpp::XmppManager::publicUsersSearchReceived, this,
                &OrganizationTreeInner::onPublicPeerSearchReceived);
    }
    connect(&autoSearchTimer_, &QTimer::timeout, this, &OrganizationTreeInner::onAutoSearchPeer);
}

OrganizationTreeInner::~OrganizationTreeInner() {
    // The list asks its delegate while it goes.
    delete listView_;
    listView_ = nullptr;
    deleteNodes();
    qDeleteAll(searchNodes_);
}

void OrganizationTreeInner::setClock(std::function<qint64()> clock) {
    clock_ = std::move(clock);
    // Times of two clocks cannot be compared, so the last action is taken anew from the new one.
    lastActionTime_ = clock_();
}

// Departments and status rows are single objects owned by nodes_, while people live inside
// people_. Row numbers kept in usersByName_ point into people_, so onRefresh() clears that as
// well.
void OrganizationTreeInner::deleteNodes() {
    qDeleteAll(nodes_);
    nodes_.clear();
    people_.clear();
}

void OrganizationTreeInner::resetRoot() {
    deleteNodes();
    auto *root = new OrganizationInnerOrgnization(0, 0, QString(), 0);
    // A child gets its parent's level plus one, so -1 here puts the top departments at level 0.
    root->setLevel(-1);
    nodes_.insert(OrganizationNodeTree::rootKey(), root);
}

OrganizationInnerOrgnization *OrganizationTreeInner::department(qint64 id) const {
    OrganizationInnerNode *found = nodes_.value(departmentKey(id));
    return found && found->kind() == OrganizationInnerNode::Department
               ? static_cast<OrganizationInnerOrgnization *>(found)
               : nullptr;
}

OrganizationInnerOrgnization *OrganizationTreeInner::departmentAt(const OrganizationNodeKey &key) const {
    // The status key of department 5 also has id 5, so the name decides before the id is looked
    // up.
    return key.name.isEmpty() ? department(key.id) : nullptr;
}

// Loading

void OrganizationTreeInner::onRefresh() {
    allSpread_ = false;
    setRows({});
    resetRoot();
    nodeTree_.clear();
    usersByName_.clear();
    // Successful answers to queries sent before the refresh no longer match a recorded id and are
    // passed over.
    departmentRequests_.clear();
    rootRequestId_.clear();
    needRootQuery_ = true;
    chosenName_.clear();
    searchResultNames_.clear();
    // The filter is emptied without onFilterUpdate(), so the reload, the layout and the header
    // signal follow here.
    filterText_.clear();
    qDeleteAll(searchNodes_);
    searchNodes_.clear();
    searchRequestId_.clear();
    listView_->reload();
    layoutList();
    emit headerChanged();
    update();
    queryRoot();
}

void OrganizationTreeInner::queryRoot() {
    if (!needRootQuery_) {
        return;
    }
    allSpread_ = false;
    emit headerChanged();
    rootRequestId_ = queryDepartmentPage ? queryDepartmentPage(0, 0, pageSize) : QString();
    // With an empty id needRootQuery_ stays true, so that a later call can try again.
    if (!rootRequestId_.isEmpty()) {
        needRootQuery_ = false;
        departmentRequests_.insert(0, rootRequestId_);
    }
    update();
}

bool OrganizationTreeInner::queryDepartment(qint64 id, int start) {
    const QString requestId = queryDepartmentPage ? queryDepartmentPage(quint64(id), quint64(start), pageSize) : QString();
    if (requestId.isEmpty()) {
        return false;
    }
    // One id is recorded for each department; a newer query takes the place of an older one.
    departmentRequests_.insert(qulonglong(id), requestId);
    update();
    return true;
}

void OrganizationTreeInner::onQueryDepartmentPublicUserResult(bool flag, qulonglong departmentid,
                                                              QVector<Xmpp::User *> &users, qulonglong total,
                                                              const QString &filter, const QString &info) {
    Q_UNUSED(total);
    Q_UNUSED(filter);
    const auto recorded = departmentRequests_.constFind(departmentid);
    // A failure carries the server's description, not the request id: it is
    // this tree's when a query of that department is under way.
    const bool ours = recorded != departmentRequests_.constEnd() && (flag ? *recorded == info : true);
    // The manager frees the pages the tree no longer waits for.
    if (!ours) {
        return;
    }
    // Copied because recorded points into the hash and is no longer valid after the erase.
    const QString requestId = *recorded;
    departmentRequests_.erase(recorded);
    if (!flag) {
        LOG_WARNING(QStringLiteral("query dialog address failed! %1, %2").arg(departmentid).arg(requestId));
        // A failed root query is sent again at once, unless the widget is hidden; then only
        // needRootQuery_ remembers it.
        if (requestId == rootRequestId_) {
            rootRequestId_.clear();
            needRootQuery_ = true;
            if (!isHidden()) {
                queryRoot();
            }
        }
        update();
        return;
    }
    if (requestId == rootRequestId_) {
        // Departments come before the page's people, because a person can only be placed under a
        // department that has its node. The rows start again with the top level alone.
        buildDepartmentTree();
        setRows(nodeTree_.children(OrganizationNodeTree::rootKey()));
        listView_->reload();
        layoutList();
        rootRequestId_.clear();
    }
    // What a page's people share with the others of their department, worked
    // out once for each: its node and its new people, who go into the tree
    // and into the rows as one block.
    struct Home {
        quint64 id;
        // Null when the tree does not know the department; its people are kept by name but get no
        // row.
        OrganizationInnerOrgnization *node;
        QVector<OrganizationNodeKey> people;
    };
    std::vector<Home> homes;
    // Holds indices rather than pointers, since a growing homes may move its elements.
    QHash<quint64, size_t> homeOf;
    size_t current = 0;
    // Counts the whole page, with nameless and repeated people, as the paging below needs; users
    // is emptied before that.
    const int taken = users.size();
    // A page's people lie apart from each other in memory. Their departments
    // and names are read in a loop of their own first, which asks a few
    // people ahead for the part of each that holds the name, so that those
    // reads overlap instead of each one waiting for the one before.
    struct Arrival {
        quint64 departmentId;
        // Worked out once and used twice, for the prefetch and for keep().
        uint nameHash;
    };
    constexpr int readAhead = 8;
    std::vector<Arrival> arrivals(static_cast<size_t>(taken));
    for (int i = 0; i < taken; ++i) {
        if (i + readAhead < taken) {
            __builtin_prefetch(&users.at(i + readAhead)->name());
        }
        arrivals[size_t(i)] = {users.at(i)->departmentID(), DirectoryPeers::hashOf(users.at(i)->name())};
    }
    usersByName_.reserve(size_t(taken));
    int nameless = 0;
    for (int i = 0; i < taken; ++i) {
        if (i + readAhead < taken) {
            usersByName_.prefetch(arrivals[size_t(i + readAhead)].nameHash);
        }
        const quint64 departmentId = arrivals[size_t(i)].departmentId;
        // A page's people mostly come one department after the other.
        if (homes.empty() || homes[current].id != departmentId) {
            auto found = homeOf.constFind(departmentId);
            if (found == homeOf.constEnd()) {
                homes.push_back(Home{departmentId, department(qint64(departmentId)), {}});
                if (departmentId == departmentid) {
                    // Where most of the page goes.
                    homes.back().people.reserve(taken);
                }
                found = homeOf.insert(departmentId, homes.size() - 1);
            }
            current = *found;
        }
        Home &home = homes[current];
        // A later copy of a name is freed here; the name is still placed
        // when it has no row yet (a search may have brought it first).
        bool added = false;
        DirectoryPeers::Kept &kept = usersByName_.keep(users.at(i), arrivals[size_t(i)].nameHash, &added);
        // Its department name is set when the tree first hands it out.
        if (added) {
            kept.unfinished = true;
        }
        // A row number of 0 or more means that the person was placed before; placing them again
        // would give one key two rows.
        if (kept.row >= 0 || !home.node) {
            continue;
        }
        const QString &name = kept.peer->name();
        // Without a name a person would take the root's key, and the root
        // would become its own descendant.
        if (name.isEmpty()) {
            ++nameless;
            continue;
        }
        // A person of this name would have the very key of the root's status row, (0,
        // organizationStatusRowName).
        if (name == organizationStatusRowName) {
            continue;
        }
        // From here on personRow() finds the person through this number.
        kept.row = placePerson(name, home.node);
        home.people << userKey(name);
    }
    // The people now belong to usersByName_, so the caller's list goes back empty.
    users.clear();
    if (nameless > 0) {
        LOG_WARNING(QStringLiteral("department %1 page: people without a name left out: %2")
                        .arg(departmentid)
                        .arg(nameless));
    }
    // The queried department's status row follows its people's rows: where
    // their block went tells where it is, without looking it up.
    int queriedStatusRow = -1;
    for (Home &home : homes) {
        if (home.people.isEmpty()) {
            continue;
        }
        const OrganizationNodeKey parent = departmentKey(qint64(home.id));
        // Has to come before positionOfNewChild(), which looks for the first new person among the
        // tree's children.
        nodeTree_.appendNewChildren(parent, home.people);
        // The root is tested by its id because its children show without its spread flag being
        // set.
        if (home.id == 0 || home.node->spread) {
            const int at = positionOfNewChild(parent, home.people.first());
            if (home.id == departmentid && at >= 0) {
                // A block of 40 people put in at row 12 fills rows 12 to 51, so the status row is
                // at 52.
                queriedStatusRow = at + home.people.size();
            } else if (at >= 0 && at <= queriedStatusRow) {
                // People of a department shown above the queried one's
                // block push its status row down.
                queriedStatusRow += home.people.size();
            }
            // Comes last, since the move takes the people whose number was needed above.
            insertRows(at, std::move(home.people));
        }
    }
    if (OrganizationInnerOrgnization *queried = department(qint64(departmentid))) {
        // Only a short page ends the paging. When the people fill their pages exactly, one more
        // query is needed, which brings an empty page.
        queried->canLoadMore = taken >= pageSize;
        queried->pagedCount += taken;
        // A department that fits into one short page gets no status row; after a full page and a
        // short one it gets the text for finished.
        if (queried->canLoadMore || queried->pagedCount >= pageSize) {
            setDepartmentTip(queried->id,
                             langText(queried->canLoadMore ? lng_public_load_more : lng_public_load_finished),
                             queriedStatusRow);
        }
    }
    update();
}

void OrganizationTreeInner::buildDepartmentTree() {
    // A parent's record has to come before those of its children, because insertDepartmentNode()
    // leaves out a department whose parent has no node yet.
    for (const DepartmentManager::Department &record : DepartmentManager::instance()->departments()) {
        // A repeated id is passed over; inserting it again would replace the pointer in nodes_
        // without deleting the first node.
        if (!nodes_.contains(departmentKey(record.id))) {
            insertDepartmentNode(record.parentId, record.id, record.name, record.count);
        }
    }
}

void OrganizationTreeInner::insertDepartmentNode(qint64 parentId, qint64 id, const QString &name, qint64 count) {
    OrganizationInnerOrgnization *parent = department(parentId);
    // The root's id names no department of its own.
    if (!parent || id == 0) {
        return;
    }
    parent->hasChildren = true;
    auto *node = new OrganizationInnerOrgnization(parentId, id, name, count);
    node->setLevel(parent->level() + 1);
    nodes_.insert(departmentKey(id), node);
    nodeTree_.insertChild(departmentKey(parentId), departmentKey(id));
}

// Gives back the person's number in people_, counted from 0. The caller must have checked that the
// name has no row yet, or loadedNames would hold it twice.
int OrganizationTreeInner::placePerson(const QString &name, OrganizationInnerOrgnization *home) {
    people_.add(name, &keptPeerLookup_).setLevel(home->level() + 1);
    home->loadedNames << name;
    return int(people_.size()) - 1;
}

const OrganizationInnerPeer *OrganizationTreeInner::personRow(const OrganizationNodeKey &key) const {
    // Sorts out departments and the status rows of all departments but the root. The root's status
    // key gets past this test and finds no row, because no person of that name is given one.
    if (key.id != 0 || key.name.isEmpty()) {
        return nullptr;
    }
    const int row = usersByName_.row(key.name);
    return row >= 0 ? &people_[size_t(row)] : nullptr;
}

const OrganizationInnerNode *OrganizationTreeInner::node(const OrganizationNodeKey &key) const {
    if (const OrganizationInnerPeer *person = personRow(key)) {
        return person;
    }
    // Null for a key without a node, so the result has to be tested.
    return nodes_.value(key);
}

void OrganizationTreeInner::setDepartmentTip(qint64 departmentId, const QString &text, int rowHint) {
    OrganizationInnerOrgnization *home = department(departmentId);
    if (!home) {
        return;
    }
    const OrganizationNodeKey key = statusKeyOf(departmentId);
    // A tip's text cannot be changed, so a new text needs a new node under the same key.
    auto *node = new OrganizationInnerTips(departmentId, text);
    node->setLevel(home->level() + 1);
    // take() gives null when there was no tip yet, and deleting null does nothing.
    delete nodes_.take(key);
    nodes_.insert(key, node);
    const OrganizationNodeKey parent = departmentKey(departmentId);
    nodeTree_.setStatusKey(parent, key);
    // The tip of a folded department waits in nodeTree_ and gets its row when the department is
    // opened.
    if (departmentId != 0 && !home->spread) {
        return;
    }
    // A shown status row stays in its place, after the department's people.
    const bool hinted = rowHint >= 0 && rowHint <= rowKeys_.size();
    // With a hint only that one row is looked at. When it holds another key, the tip is taken to
    // have no row yet and goes in there, so the hint must be exact. Without a hint the rows are
    // searched.
    const int old = !hinted ? rowKeys_.indexOf(key) : rowKeys_.value(rowHint) == key ? rowHint : -1;
    if (old >= 0) {
        // During a search the view's items are results, and a row number of the tree would hit the
        // wrong one.
        if (!searchMode()) {
            listView_->inner().updateItem(old);
        }
    } else if (hinted) {
        insertRows(rowHint, {key});
    } else {
        insertRow(positionOfNewChild(parent, key), key);
    }
}

// Rows

int OrganizationTreeInner::positionOfNewChild(const OrganizationNodeKey &parent,
                                              const OrganizationNodeKey &child) const {
    // The child has to be in nodeTree_ already; otherwise the loops run through and give the place
    // after the last child.
    const QVector<OrganizationNodeKey> children = nodeTree_.children(parent);
    int index = 0;
    // Each earlier child counts as itself plus the rows open under it: after a folded department
    // and one with four rows showing, the next place is 1 + 5 = 6.
    if (parent == OrganizationNodeTree::rootKey()) {
        for (const OrganizationNodeKey &before : children) {
            if (before == child) {
                break;
            }
            index += 1 + visibleRowsUnder(before);
        }
        return index;
    }
    // People and status rows stand before the subdepartments, which are therefore not counted.
    // With the department at row 10 and the children a, sub and b, the place of b is 11 + 1 = 12.
    index = departmentRows_.rowOf(parent.id, rowKeys_) + 1;
    for (const OrganizationNodeKey &before : children) {
        if (before == child) {
            break;
        }
        if (!departmentAt(before)) {
            ++index;
        }
    }
    return index;
}

// Replaces the whole row list and makes departmentRows_ read it again at its next look-up. The
// list view is not told here; that is left to the callers.
void OrganizationTreeInner::setRows(QVector<OrganizationNodeKey> rows) {
    rowKeys_ = std::move(rows);
    departmentRows_.invalidate();
}

bool OrganizationTreeInner::insertRow(int index, const OrganizationNodeKey &key) {
    // An index equal to the size appends. The search for a duplicate goes through the rows, which
    // is bearable for single rows; insertRows() makes no such search and relies on its callers.
    if (index < 0 || index > rowKeys_.size() || rowKeys_.contains(key)) {
        return false;
    }
    rowKeys_.insert(index, key);
    departmentRows_.inserted(rowKeys_, index, 1);
    if (!searchMode()) {
        listView_->inner().insertItem(index);
    }
    return true;
}

void OrganizationTreeInner::insertRows(int index, QVector<OrganizationNodeKey> keys) {
    if (index < 0 || index > rowKeys_.size() || keys.isEmpty()) {
        return;
    }
    // One gap for the whole block moves the rows behind it once instead of once for each key.
    rowKeys_.insert(index, keys.size(), OrganizationNodeKey());
    std::move(keys.begin(), keys.end(), rowKeys_.begin() + index);
    departmentRows_.inserted(rowKeys_, index, keys.size());
    if (!searchMode()) {
        listView_->inner().insertItems(index, keys.size());
    }
}

void OrganizationTreeInner::removeRow(int index) {
    // Also catches the -1 that indexOf() gives for a key without a row.
    if (index < 0 || index >= rowKeys_.size()) {
        return;
    }
    // The key is a reference into rowKeys_, so this has to run before the row is removed.
    departmentRows_.removed(index, rowKeys_.at(index));
    rowKeys_.remove(index);
    if (!searchMode()) {
        listView_->inner().removeItem(index);
    }
}

int OrganizationTreeInner::visibleRowsUnder(const OrganizationNodeKey &key) const {
    // The server nests its departments as deep as it likes: the walks of
    // the tree keep their way down in a list of their own, not on the stack.
    int rows = 0;
    std::vector<OrganizationNodeKey> open{key};
    while (!open.empty()) {
        const OrganizationNodeKey shown = std::move(open.back());
        open.pop_back();
        const OrganizationInnerOrgnization *nested = departmentAt(shown);
        if (!nested || !nested->spread) {
            continue;
        }
        const QVector<OrganizationNodeKey> children = nodeTree_.children(shown);
        // Each child is one row, and open subdepartments add theirs in later rounds. Two people, a
        // tip and an open subdepartment with three people give 4 + 3 = 7; the department asked
        // about is not counted.
        rows += children.size();
        open.insert(open.end(), children.cbegin(), children.cend());
    }
    return rows;
}

void OrganizationTreeInner::spreadDepartment(qint64 id) {
    // Puts in the rows but leaves the spread flag to the caller, as foldDepartment() does for the
    // department it is given.
    OrganizationInnerOrgnization *spread = department(id);
    if (!spread) {
        return;
    }
    const OrganizationNodeKey key = departmentKey(id);
    const QVector<OrganizationNodeKey> children = nodeTree_.children(key);
    if (id == 0) {
        int index = 0;
        for (const OrganizationNodeKey &child : children) {
            insertRow(index++, child);
        }
    } else {
        // A department that is not shown gives -1 + 1 = 0, and nothing is put in.
        int index = departmentRows_.rowOf(id, rowKeys_) + 1;
        if (index > 0) {
            // Two passes, people and status first and subdepartments after them, give the same
            // order as appendShownRows(). index moves on only when a row really went in.
            for (const OrganizationNodeKey &child : children) {
                if (!departmentAt(child) && insertRow(index, child)) {
                    ++index;
                }
            }
            // A subdepartment needs a single row here, because folding closed it along with its
            // parent.
            for (const OrganizationNodeKey &child : children) {
                if (departmentAt(child) && insertRow(index, child)) {
                    ++index;
                }
            }
        }
    }
    queryFirstPageOf(spread);
}

void OrganizationTreeInner::queryFirstPageOf(OrganizationInnerOrgnization *opened) {
    // Nothing is asked when the department has people already, even if the root's pages brought
    // them, or while a query of it is under way. canLoadMore goes false with the query, and the
    // page's arrival sets it anew.
    if (opened->loadedNames.isEmpty() && opened->canLoadMore &&
        !departmentRequests_.contains(qulonglong(opened->id))) {
        opened->canLoadMore = false;
        queryDepartment(opened->id, 0);
    }
}

void OrganizationTreeInner::foldDepartment(qint64 id) {
    QVector<OrganizationNodeKey> shown;
    // Collected while the flags below are still set, since appendShownRows() enters only open
    // subdepartments.
    appendShownRows(departmentKey(id), shown);
    // The departments below are closed too, so that opening this one again shows a single level.
    for (const OrganizationNodeKey &row : shown) {
        if (OrganizationInnerOrgnization *nested = departmentAt(row)) {
            nested->spread = false;
        }
    }
    // The rows go from the last one up, so that each one taken leaves the
    // places of those above as they were, and only the rows below the
    // department's move.
    const int first = departmentRows_.rowOf(id, rowKeys_) + 1;
    for (int i = shown.size() - 1; i >= 0; --i) {
        // With the department at row 4 and three rows under it, rows 7, 6 and 5 go in that order.
        // Where another key stands at the expected row, the right one is searched for.
        const int expected = first > 0 ? first + i : -1;
        removeRow(rowKeys_.value(expected) == shown.at(i) ? expected : rowKeys_.indexOf(shown.at(i)));
    }
}

void OrganizationTreeInner::onSpreadAll() {
    allSpread_ = true;
    emit headerChanged();
    // With every department open the rows are the whole tree in order: made
    // in one walk and laid out once instead of opening one department at a
    // time.
    spreadAllUnder(OrganizationNodeTree::rootKey());
    // Nodes and people together are at least as many as the rows, so the list is reserved in one
    // go.
    layOutShownRows(nodes_.size() + int(people_.size()));
}

// Makes rowKeys_ anew from the spread flags; expected only sizes the reservation. During a search
// the view is left alone, and onFilterUpdate() reloads it once the filter is emptied.
void OrganizationTreeInner::layOutShownRows(int expected) {
    QVector<OrganizationNodeKey> rows;
    rows.reserve(expected);
    appendShownRows(OrganizationNodeTree::rootKey(), rows);
    setRows(std::move(rows));
    if (!searchMode()) {
        listView_->reload();
    }
    update();
}

void OrganizationTreeInner::spreadAllUnder(const OrganizationNodeKey &key) {
    // Depth first in tree order, so that the first pages are asked for in
    // the order the departments show; taken from the end, each one's
    // children go in last to first.
    std::vector<OrganizationNodeKey> open;
    const auto openChildren = [&](const OrganizationNodeKey &parent) {
        const QVector<OrganizationNodeKey> children = nodeTree_.children(parent);
        open.insert(open.end(), children.crbegin(), children.crend());
    };
    openChildren(key);
    while (!open.empty()) {
        const OrganizationNodeKey child = std::move(open.back());
        open.pop_back();
        OrganizationInnerOrgnization *nested = departmentAt(child);
        if (!nested) {
            continue;
        }
        // A department that is open already asks for nothing, but its subdepartments are still
        // visited.
        if (!nested->spread) {
            nested->spread = true;
            queryFirstPageOf(nested);
        }
        // Only departments are spread below.
        if (nested->hasChildren) {
            openChildren(child);
        }
    }
}

void OrganizationTreeInner::appendShownRows(const OrganizationNodeKey &key, QVector<OrganizationNodeKey> &rows) const {
    // The rows still to write, the next one last: each open department's
    // rows go in its place when it is written.
    std::vector<OrganizationNodeKey> pending;
    const auto openChildren = [&](const OrganizationNodeKey &parent) {
        const QVector<OrganizationNodeKey> children = nodeTree_.children(parent);
        // The root lists its children as they came; an open department its
        // people and status first, then its departments (as opening one
        // does).
        const bool root = parent == OrganizationNodeTree::rootKey();
        // What is pushed first comes out last, so departments go in before people and both in
        // reverse. The children sub1, a, sub2 and b are written as a, b, sub1, sub2.
        for (auto child = children.crbegin(); child != children.crend(); ++child) {
            if (!root && departmentAt(*child)) {
                pending.push_back(*child);
            }
        }
        for (auto child = children.crbegin(); child != children.crend(); ++child) {
            if (root || !departmentAt(*child)) {
                pending.push_back(*child);
            }
        }
    };
    openChildren(key);
    while (!pending.empty()) {
        const OrganizationNodeKey child = std::move(pending.back());
        pending.pop_back();
        rows << child;
        const OrganizationInnerOrgnization *nested = departmentAt(child);
        if (nested && nested->spread) {
            openChildren(child);
        }
    }
}

void OrganizationTreeInner::onFoldAll() {
    allSpread_ = false;
    emit headerChanged();
    // As with Spread All, the rows left (the top level) are made in one walk
    // and laid out once: taking the tree's tens of thousands of rows out one
    // at a time froze the box for over a second.
    foldAllUnder(OrganizationNodeTree::rootKey());
    // With all departments closed only the top level is left, so this is the exact number of rows.
    layOutShownRows(nodeTree_.children(OrganizationNodeTree::rootKey()).size());
}

void OrganizationTreeInner::foldAllUnder(const OrganizationNodeKey &key) {
    std::vector<OrganizationNodeKey> open{key};
    while (!open.empty()) {
        // Read before the pop, which destroys the key it is looked up by.
        const QVector<OrganizationNodeKey> children = nodeTree_.children(open.back());
        open.pop_back();
        for (const OrganizationNodeKey &child : children) {
            OrganizationInnerOrgnization *nested = departmentAt(child);
            // Closed departments need no visit, because foldDepartment() leaves none open below
            // the one it folds.
            if (nested && nested->spread) {
                nested->spread = false;
                open.push_back(child);
            }
        }
    }
}

// Search

void OrganizationTreeInner::onFilterUpdate(const QString &text) {
    if (text == filterText_) {
        return;
    }
    // Only a step between empty and non-empty text changes layout and header; going from "a" to
    // "ab" just starts the timer again.
    const bool begins = filterText_.isEmpty() && !text.isEmpty();
    const bool ends = !filterText_.isEmpty() && text.isEmpty();
    filterText_ = text;
    if (begins) {
        // Drops the names found by the last search, which would otherwise show until the timer
        // runs out.
        cancelAutoSearch();
    }
    if (!text.isEmpty()) {
        autoSearchTimer_.start();
    } else {
        listView_->reload();
    }
    if (begins || ends) {
        layoutList();
        emit headerChanged();
    }
    update();
}

void OrganizationTreeInner::cancelAutoSearch() {
    // Forgetting the id is what cancels a search: its answer no longer matches when it arrives.
    searchRequestId_.clear();
    searchResultNames_.clear();
    listView_->reload();
    update();
}

void OrganizationTreeInner::onAutoSearchPeer() {
    cancelAutoSearch();
    // The text may have been emptied while the timer ran, since emptying it does not stop the
    // timer.
    if (filterText_.isEmpty()) {
        return;
    }
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    searchRequestId_ = manager ? manager->searchPublicUsers(filterText_) : QString();
    update();
}

void OrganizationTreeInner::onPublicPeerSearchReceived(const QString &id, Xmpp::XmppResult result,
                                                       const QVector<Xmpp::Peer *> &users) {
    // The manager frees the answers the tree no longer waits for, and those
    // of a failed search.
    if (id.isEmpty() || id != searchRequestId_) {
        return;
    }
    searchRequestId_.clear();
    if (result != Xmpp::XmppResultSuccess) {
        update();
        return;
    }
    if (Xmpp::XmppManager *manager = Xmpp::XmppManager::instance()) {
        // Tells the manager that this answer's peers are taken over, as usersByName_ keeps them
        // below.
        manager->keepSearchAnswer();
    }
    searchResultNames_.clear();
    for (Xmpp::Peer *peer : users) {
        // Name and kind are read before keep(), which frees a peer whose name is kept already.
        const QString name = peer->name();
        const bool user = peer->isUser(), group = peer->isGroup();
        usersByName_.keep(peer);
        // Row objects stay from one search to the next until a refresh, so a name found again uses
        // the one it has.
        if (!searchNodes_.contains(name) && (user || group)) {
            searchNodes_.insert(name, user ? new OrganizationInnerPeer(name, &keptPeerLookup_)
                                           : new OrganizationInnerGroup(name, &keptPeerLookup_));
        }
        // A peer of another kind keeps an empty row.
        searchResultNames_ << name;
    }
    listView_->reload();
    update();
}

// Clicks

Xmpp::Peer *OrganizationTreeInner::keptPeer(const QString &name) {
    DirectoryPeers::Kept *kept = usersByName_.kept(name);
    if (!kept) {
        return nullptr;
    }
    // The mark is taken off at the first call, so the department's name is looked up once for each
    // kept person.
    Xmpp::User *user = kept->unfinished ? kept->peer->asUser() : nullptr;
    kept->unfinished = false;
    // Set here rather than for each person of every page, most of whom are
    // never painted nor chosen.
    if (user) {
        user->setDepartment(DepartmentManager::instance()->department(qint64(user->departmentID())));
    }
    return kept->peer;
}

void OrganizationTreeInner::chooseRow(const QString &name, bool doubleClick) {
    // The store takes the finished copy.
    keptPeer(name);
    if (!usersByName_.storedPeer(name)) {
        return;
    }
    if (doubleClick) {
        // Starts the time in which itemEvent() drops clicks. A single click does not start it, or
        // the double-click that follows would be dropped.
        lastActionTime_ = clock_();
        emit doubleSelect(name);
    } else {
        // paintItem() compares names with this one, so a repaint is enough to move the highlight.
        chosenName_ = name;
        listView_->inner().update();
        emit choose(name);
    }
}

void OrganizationTreeInner::itemEvent(ListView *view, int index, int kind) {
    Q_UNUSED(view);
    // Drops other kinds of events, and clicks that come too soon after a double-click or after the
    // tree was made.
    if ((kind != Click && kind != DoubleClick) || clock_() - lastActionTime_ < actionGapMs) {
        return;
    }
    // Null for an index outside the list and for a found peer that is neither user nor group.
    const OrganizationInnerNode *row = shownNode(index);
    if (!row) {
        return;
    }
    const bool doubleClick = kind == DoubleClick;
    if (searchMode()) {
        chooseRow(searchResultNames_.at(index), doubleClick);
        return;
    }
    switch (row->kind()) {
    case OrganizationInnerNode::Department: {
        // The click before it has opened or closed the department already; acting again would undo
        // that.
        if (doubleClick) {
            return;
        }
        // shownNode() gives only a const row, so the node is fetched again to change it. It cannot
        // be null, as the row was just found to be a department.
        auto *clicked = department(rowKeys_.at(index).id);
        // Both calls leave the clicked department's own flag as it was, so it is set here.
        if (clicked->spread) {
            foldDepartment(clicked->id);
            clicked->spread = false;
        } else {
            spreadDepartment(clicked->id);
            clicked->spread = true;
        }
        listView_->inner().update();
        update();
        return;
    }
    case OrganizationInnerNode::User:
    case OrganizationInnerNode::Group:
        chooseRow(rowKeys_.at(index).name, doubleClick);
        return;
    case OrganizationInnerNode::Status: {
        // Copied out because setDepartmentTip() below deletes the node that row points to.
        const qint64 id = static_cast<const OrganizationInnerTips *>(row)->departmentId;
        OrganizationInnerOrgnization *home = department(id);
        if (doubleClick || !home || !home->canLoadMore) {
            return;
        }
        // Further clicks on the row do nothing until a page sets this again.
        home->canLoadMore = false;
        // Starts after all people paged so far, not after the rows shown: with two pages of 50
        // taken the next one starts at 100, even if some people had no name.
        queryDepartment(id, int(home->pagedCount));
        setDepartmentTip(id, langText(lng_public_load_excute));
        return;
    }
    }
}

void OrganizationTreeInner::itemCursor(ListView *view, int index, int kind, int &cursorShape) {
    Q_UNUSED(view);
    Q_UNUSED(kind);
    const OrganizationInnerNode *row = shownNode(index);
    if (!row) {
        return;
    }
    // Found rows take clicks, and so do the tree's rows except a status row, which does so only
    // while its department can load more.
    bool hand = searchMode() || row->kind() != OrganizationInnerNode::Status;
    if (!hand) {
        const OrganizationInnerOrgnization *home =
            department(static_cast<const OrganizationInnerTips *>(row)->departmentId);
        hand = home && home->canLoadMore;
    }
    if (hand) {
        cursorShape = Qt::PointingHandCursor;
    }
}

// Painting and layout

const OrganizationInnerNode *OrganizationTreeInner::shownNode(int index) const {
    if (searchMode()) {
        // A found name without a row object gives null here and stays an empty row.
        return index >= 0 && index < searchResultNames_.size() ? searchNodes_.value(searchResultNames_.at(index))
                                                                : nullptr;
    }
    return index >= 0 && index < rowKeys_.size() ? node(rowKeys_.at(index)) : nullptr;
}

int OrganizationTreeInner::itemCount(ListView *view) {
    Q_UNUSED(view);
    // Has to count the same list that shownNode() reads, or the view would ask for rows that are
    // not there.
    return searchMode() ? searchResultNames_.size() : rowKeys_.size();
}

void OrganizationTreeInner::setupItem(ListView *view, int index, int width) {
    Q_UNUSED(width);
    if (ListViewItem *item = view->inner().item(index)) {
        item->height = int(orgRowHeight);
    }
}

void OrganizationTreeInner::paintItem(QPainter &p, ListView *view, int index, int state) {
    const OrganizationInnerNode *row = shownNode(index);
    const ListViewItem *item = view->inner().item(index);
    if (!row || !item) {
        return;
    }
    const QSize size(item->width, item->height);
    if (state & ItemStateHover) {
        if (row->selectable()) {
            // Starts one pixel down, so the row's top line stays unfilled.
            p.fillRect(0, 1, size.width(), size.height() - 1, baseRowOverBgColor.brush());
        } else if (row->kind() == OrganizationInnerNode::Status) {
            const OrganizationInnerOrgnization *home =
                department(static_cast<const OrganizationInnerTips *>(row)->departmentId);
            if (home && home->canLoadMore) {
                p.fillRect(0, 1, size.width(), size.height() - 1, orgRowOverBg.brush());
            }
        }
    }
    // The kinds are tested first because the cast holds only for users and groups.
    const bool chosen = row->kind() != OrganizationInnerNode::Department &&
                        row->kind() != OrganizationInnerNode::Status &&
                        static_cast<const OrganizationInnerPeer *>(row)->name == chosenName_;
    // paint() changes font, pen and brush, which must not reach the next row.
    p.save();
    // With an indent of 16 and a left margin of 10, a row of level 2 starts at 42. Found rows keep
    // level 0.
    row->paint(p, row->level() * int(orgTreeIndent) + int(orgTreeLeft), size, chosen, searchMode());
    p.restore();
}

QString OrganizationTreeInner::statusText() const {
    if (searchMode()) {
        if (!searchResultNames_.isEmpty()) {
            return QString();
        }
        // A running timer counts as searching, so the text for no results does not show before the
        // request is sent.
        return langText(!searchRequestId_.isEmpty() || autoSearchTimer_.isActive() ? lng_public_load_excute
                                                                                   : lng_public_load_empty);
    }
    // A query of any department shows this text; its record is erased when the answer comes,
    // failed or not.
    if (!rootRequestId_.isEmpty() || !departmentRequests_.isEmpty()) {
        return langText(lng_channel_filtering);
    }
    return rowKeys_.size() <= 1 ? langText(lng_public_load_finished) : QString();
}

void OrganizationTreeInner::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    p.fillRect(e->rect(), dialogsEmptyBg.brush());
    const QString text = statusText();
    if (!text.isEmpty()) {
        p.setFont(dialogsEmptyFont->font);
        p.setPen(dialogsEmptyColor.pen());
        p.drawText(QRect(0, 0, width(), int(dialogsEmptyHeight)), Qt::AlignCenter, text);
    }
}

void OrganizationTreeInner::layoutList() {
    // The header goes with the tree only, so found rows start at the very top. onFilterUpdate()
    // calls this when a search begins or ends.
    const int top = searchMode() ? 0 : headerHeight();
    // Keeps the height at 0 when the widget is lower than the header.
    listView_->setGeometry(0, top, width(), qMax(0, height() - top));
}

void OrganizationTreeInner::resizeEvent(QResizeEvent *e) {
    KWidget::resizeEvent(e);
    layoutList();
}
