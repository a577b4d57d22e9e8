#include "boxes/organization_tree_inner.h"

#include "core/clock.h"
#include "core/logs.h"
#include "core/pinyin.h"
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

OrganizationNodeKey departmentKey(qint64 id) {
    return OrganizationNodeKey{id, QString()};
}

OrganizationNodeKey statusKeyOf(qint64 departmentId) {
    return OrganizationNodeKey{departmentId, organizationStatusRowName};
}

OrganizationNodeKey userKey(QString name) {
    return OrganizationNodeKey{0, std::move(name)};
}

}  // namespace

OrganizationTreeInner::OrganizationTreeInner(QWidget *parent)
    : KWidget(parent), listView_(new ListView(this, this, this)), clock_([] { return qint64(elapsedMs()); }) {
    resetRoot();
    lastActionTime_ = clock_();
    autoSearchTimer_.setSingleShot(true);
    autoSearchTimer_.setTimerType(Qt::PreciseTimer);
    autoSearchTimer_.setInterval(autoSearchDelayMs);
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
    lastActionTime_ = clock_();
}

void OrganizationTreeInner::deleteNodes() {
    qDeleteAll(nodes_);
    nodes_.clear();
    qDeleteAll(personNodes_);
    personNodes_.clear();
    blocks_.clear();
    root_ = nullptr;
}

void OrganizationTreeInner::resetRoot() {
    deleteNodes();
    root_ = new OrganizationInnerOrgnization(0, 0, QString(), 0);
    root_->setLevel(-1);
    // Its rows are always shown.
    root_->spread = true;
    root_->block = 0;
    blocks_.push_back(root_);
    nodes_.insert(departmentKey(0), root_);
}

OrganizationInnerOrgnization *OrganizationTreeInner::department(qint64 id) const {
    OrganizationInnerNode *found = nodes_.value(departmentKey(id));
    return found && found->kind() == OrganizationInnerNode::Department
               ? static_cast<OrganizationInnerOrgnization *>(found)
               : nullptr;
}

// Loading

void OrganizationTreeInner::onRefresh() {
    allSpread_ = false;
    resetRoot();
    usersByName_.clear();
    for (const QString &id : qAsConst(departmentRequests_)) {
        usersByName_.forget(id);
    }
    departmentRequests_.clear();
    rootRequestId_.clear();
    needRootQuery_ = true;
    chosenName_.clear();
    searchResultNames_.clear();
    filterText_.clear();
    qDeleteAll(searchNodes_);
    searchNodes_.clear();
    usersByName_.forget(searchRequestId_);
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
    if (!ours) {
        if (flag && usersByName_.takeForgotten(info)) {
            qDeleteAll(users);
            users.clear();
        }
        return;
    }
    const QString requestId = *recorded;
    departmentRequests_.erase(recorded);
    if (!flag) {
        LOG_WARNING(QStringLiteral("query dialog address failed! %1, %2").arg(departmentid).arg(requestId));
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
        buildDepartmentTree();
        listView_->reload();
        layoutList();
        rootRequestId_.clear();
    }
    // What a page's people share with the others of their department,
    // worked out once for each: its node and the names that join its block.
    // They join it one department at a time, so that each department's rows
    // are placed from blocks the list already shows. A person's department
    // name is set when the tree hands the person out (keptPeer).
    struct Home {
        quint64 id;
        OrganizationInnerOrgnization *node;
        QStringList placed;
    };
    std::vector<Home> homes;
    QHash<quint64, size_t> homeOf;
    size_t current = 0;
    const int taken = users.size();
    usersByName_.reserve(taken);
    for (Xmpp::User *user : qAsConst(users)) {
        const quint64 departmentId = user->departmentID();
        // A page's people mostly come one department after the other.
        if (homes.empty() || homes[current].id != departmentId) {
            auto found = homeOf.constFind(departmentId);
            if (found == homeOf.constEnd()) {
                homes.push_back(Home{departmentId, department(qint64(departmentId)), {}});
                if (departmentId == departmentid) {
                    // Where most of the page goes.
                    homes.back().placed.reserve(taken);
                }
                found = homeOf.insert(departmentId, homes.size() - 1);
            }
            current = *found;
        }
        Home &home = homes[current];
        // A later copy of a name is freed here; the name is still placed
        // when it has no row yet (a search may have brought it first).
        bool added = false;
        DirectoryPeers::Kept &kept = usersByName_.keep(user, &added);
        if (kept.block >= 0 || !home.node) {
            continue;
        }
        QString name = kept.peer->name();
        if (name == organizationStatusRowName) {
            continue;
        }
        kept.block = home.node->block;
        kept.row = home.node->loadedNames.size() + home.placed.size();
        // Swapped in: the list has no moving append, and a copy's count
        // change on every name is dearer than the rest of its placing.
        home.placed.append(QString());
        home.placed.last().swap(name);
    }
    users.clear();
    for (Home &home : homes) {
        const int placed = home.placed.size();
        if (placed == 0) {
            continue;
        }
        QStringList &names = home.node->loadedNames;
        const int at = names.size();
        if (names.isEmpty()) {
            names.swap(home.placed);
        } else {
            names += home.placed;
        }
        addShownRows(home.node, placed);
        const int first = firstPersonRow(home.node);
        if (first >= 0) {
            insertListRows(first + at, placed);
        }
    }
    if (OrganizationInnerOrgnization *queried = department(qint64(departmentid))) {
        queried->canLoadMore = taken >= pageSize;
        queried->pagedCount += taken;
        if (queried->canLoadMore || queried->pagedCount >= pageSize) {
            setDepartmentTip(queried->id,
                             langText(queried->canLoadMore ? lng_public_load_more : lng_public_load_finished));
        }
    }
    update();
}

void OrganizationTreeInner::buildDepartmentTree() {
    for (const DepartmentManager::Department &record : DepartmentManager::instance()->departments()) {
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
    node->parentNode = parent;
    node->block = int(blocks_.size());
    blocks_.push_back(node);
    nodes_.insert(departmentKey(id), node);
    parent->departments << node;
    addShownRows(parent, 1);
}

const OrganizationInnerPeer *OrganizationTreeInner::personNode(const OrganizationInnerOrgnization *home,
                                                               int index) const {
    const QString &name = home->loadedNames.at(index);
    OrganizationInnerPeer *&made = personNodes_[name];
    if (!made) {
        made = new OrganizationInnerPeer(name, [this](const QString &n) { return keptPeer(n); });
        made->setLevel(home->level() + 1);
    }
    return made;
}

const OrganizationInnerNode *OrganizationTreeInner::node(const OrganizationNodeKey &key) const {
    if (key.id == 0 && !key.name.isEmpty() && key.name != organizationStatusRowName) {
        const DirectoryPeers::Kept *kept = usersByName_.find(key.name);
        return kept && kept->block >= 0 ? personNode(blocks_[size_t(kept->block)], kept->row) : nullptr;
    }
    return nodes_.value(key);
}

void OrganizationTreeInner::setDepartmentTip(qint64 departmentId, const QString &text) {
    OrganizationInnerOrgnization *home = department(departmentId);
    if (!home) {
        return;
    }
    const OrganizationNodeKey key = statusKeyOf(departmentId);
    auto *node = new OrganizationInnerTips(departmentId, text);
    node->setLevel(home->level() + 1);
    delete nodes_.take(key);
    nodes_.insert(key, node);
    const bool had = home->hasStatusRow;
    if (!had) {
        home->hasStatusRow = true;
        addShownRows(home, 1);
    }
    // The status row follows the department's people.
    const int first = firstPersonRow(home);
    if (first < 0) {
        return;
    }
    const int row = first + home->loadedNames.size();
    if (!had) {
        insertListRows(row, 1);
    } else if (!searchMode()) {
        listView_->inner().updateItem(row);
    }
}

// Rows

int OrganizationTreeInner::rowOfDepartment(const OrganizationInnerOrgnization *shown) const {
    const OrganizationInnerOrgnization *parent = shown->parentNode;
    if (!parent || !parent->spread) {
        return -1;
    }
    int row = 0;
    if (parent != root_) {
        row = rowOfDepartment(parent);
        if (row < 0) {
            return -1;
        }
        row += 1 + parent->loadedNames.size() + (parent->hasStatusRow ? 1 : 0);
    }
    for (const OrganizationInnerOrgnization *before : parent->departments) {
        if (before == shown) {
            return row;
        }
        row += 1 + (before->spread ? before->rowsWhenSpread : 0);
    }
    return -1;
}

int OrganizationTreeInner::firstPersonRow(const OrganizationInnerOrgnization *home) const {
    if (!home->spread) {
        return -1;
    }
    if (home == root_) {
        // At the top level the departments come first.
        return home->rowsWhenSpread - home->loadedNames.size() - (home->hasStatusRow ? 1 : 0);
    }
    const int row = rowOfDepartment(home);
    return row < 0 ? -1 : row + 1;
}

int OrganizationTreeInner::rowOf(const OrganizationNodeKey &key) const {
    if (key.name.isEmpty()) {
        const OrganizationInnerOrgnization *shown = department(key.id);
        return shown ? rowOfDepartment(shown) : -1;
    }
    if (key.name == organizationStatusRowName) {
        const OrganizationInnerOrgnization *home = department(key.id);
        const int first = home && home->hasStatusRow ? firstPersonRow(home) : -1;
        return first < 0 ? -1 : first + home->loadedNames.size();
    }
    const DirectoryPeers::Kept *kept = key.id == 0 ? usersByName_.find(key.name) : nullptr;
    if (!kept || kept->block < 0) {
        return -1;
    }
    const int first = firstPersonRow(blocks_[size_t(kept->block)]);
    return first < 0 ? -1 : first + kept->row;
}

OrganizationTreeInner::ShownRow OrganizationTreeInner::rowAt(int index) const {
    if (index < 0 || index >= root_->rowsWhenSpread) {
        return {};
    }
    OrganizationInnerOrgnization *open = root_;
    int left = index;
    // Each turn goes down into the spread department that holds the row.
    for (;;) {
        const int people = open->loadedNames.size();
        if (open != root_) {
            if (left < people) {
                return {OrganizationInnerNode::User, open, left};
            }
            left -= people;
            if (open->hasStatusRow) {
                if (left == 0) {
                    return {OrganizationInnerNode::Status, open, -1};
                }
                --left;
            }
        }
        OrganizationInnerOrgnization *inside = nullptr;
        for (OrganizationInnerOrgnization *child : qAsConst(open->departments)) {
            if (left == 0) {
                return {OrganizationInnerNode::Department, child, -1};
            }
            --left;
            const int under = child->spread ? child->rowsWhenSpread : 0;
            if (left < under) {
                inside = child;
                break;
            }
            left -= under;
        }
        if (inside) {
            open = inside;
            continue;
        }
        if (open == root_ && left < people) {
            return {OrganizationInnerNode::User, open, left};
        }
        if (open == root_ && open->hasStatusRow && left == people) {
            return {OrganizationInnerNode::Status, open, -1};
        }
        return {};
    }
}

void OrganizationTreeInner::addShownRows(OrganizationInnerOrgnization *from, int delta) {
    for (OrganizationInnerOrgnization *at = from; at; at = at->parentNode) {
        at->rowsWhenSpread += delta;
        // A folded department's rows do not reach the rows above it.
        if (!at->spread) {
            return;
        }
    }
}

int OrganizationTreeInner::recountRows(OrganizationInnerOrgnization *counted) {
    int rows = counted->loadedNames.size() + (counted->hasStatusRow ? 1 : 0);
    for (OrganizationInnerOrgnization *child : qAsConst(counted->departments)) {
        const int under = recountRows(child);
        rows += 1 + (child->spread ? under : 0);
    }
    counted->rowsWhenSpread = rows;
    return rows;
}

void OrganizationTreeInner::foldNested(OrganizationInnerOrgnization *folded) {
    for (OrganizationInnerOrgnization *child : qAsConst(folded->departments)) {
        if (child->spread) {
            foldNested(child);
            child->spread = false;
        }
    }
    folded->rowsWhenSpread =
        folded->loadedNames.size() + (folded->hasStatusRow ? 1 : 0) + folded->departments.size();
}

void OrganizationTreeInner::insertListRows(int index, int count) {
    if (!searchMode() && count > 0) {
        listView_->inner().insertItems(index, count);
    }
}

void OrganizationTreeInner::removeListRows(int index, int count) {
    if (searchMode()) {
        return;
    }
    // From the last, so that each removal leaves the fewest rows to move.
    for (int row = index + count - 1; row >= index; --row) {
        listView_->inner().removeItem(row);
    }
}

QVector<OrganizationNodeKey> OrganizationTreeInner::rowKeys() const {
    QVector<OrganizationNodeKey> rows;
    rows.reserve(root_->rowsWhenSpread);
    appendShownRows(root_, rows);
    return rows;
}

void OrganizationTreeInner::appendShownRows(const OrganizationInnerOrgnization *open,
                                            QVector<OrganizationNodeKey> &rows) const {
    // An open department shows its people and status first, then its
    // departments; the root its departments first.
    const auto appendOwn = [&] {
        for (const QString &name : open->loadedNames) {
            rows << userKey(name);
        }
        if (open->hasStatusRow) {
            rows << statusKeyOf(open->id);
        }
    };
    if (open != root_) {
        appendOwn();
    }
    for (const OrganizationInnerOrgnization *child : open->departments) {
        rows << departmentKey(child->id);
        if (child->spread) {
            appendShownRows(child, rows);
        }
    }
    if (open == root_) {
        appendOwn();
    }
}

void OrganizationTreeInner::spreadDepartment(OrganizationInnerOrgnization *spread) {
    spread->spread = true;
    addShownRows(spread->parentNode, spread->rowsWhenSpread);
    const int first = firstPersonRow(spread);
    if (first >= 0) {
        insertListRows(first, spread->rowsWhenSpread);
    }
    queryFirstPageOf(spread);
}

void OrganizationTreeInner::queryFirstPageOf(OrganizationInnerOrgnization *opened) {
    if (opened->loadedNames.isEmpty() && opened->canLoadMore &&
        !departmentRequests_.contains(qulonglong(opened->id))) {
        opened->canLoadMore = false;
        queryDepartment(opened->id, 0);
    }
}

void OrganizationTreeInner::foldDepartment(OrganizationInnerOrgnization *folded) {
    const int rows = folded->rowsWhenSpread;
    const int first = firstPersonRow(folded);
    foldNested(folded);
    folded->spread = false;
    addShownRows(folded->parentNode, -rows);
    if (first >= 0) {
        removeListRows(first, rows);
    }
}

void OrganizationTreeInner::onSpreadAll() {
    allSpread_ = true;
    emit headerChanged();
    // With every department open the rows are the whole tree: counted in
    // one walk and laid out once instead of opening one department at a
    // time.
    spreadAllUnder(root_);
    recountRows(root_);
    if (!searchMode()) {
        listView_->reload();
    }
    update();
}

void OrganizationTreeInner::spreadAllUnder(OrganizationInnerOrgnization *open) {
    for (OrganizationInnerOrgnization *nested : qAsConst(open->departments)) {
        if (!nested->spread) {
            nested->spread = true;
            queryFirstPageOf(nested);
        }
        spreadAllUnder(nested);
    }
}

void OrganizationTreeInner::onFoldAll() {
    allSpread_ = false;
    emit headerChanged();
    // Laid out once, as Spread All does: taking the rows out one at a time
    // moves every row after them each time.
    bool folded = false;
    for (OrganizationInnerOrgnization *nested : qAsConst(root_->departments)) {
        if (nested->spread) {
            foldNested(nested);
            nested->spread = false;
            folded = true;
        }
    }
    if (folded) {
        recountRows(root_);
        if (!searchMode()) {
            listView_->reload();
        }
    }
    update();
}

// Search

void OrganizationTreeInner::onFilterUpdate(const QString &text) {
    if (text == filterText_) {
        return;
    }
    const bool begins = filterText_.isEmpty() && !text.isEmpty();
    const bool ends = !filterText_.isEmpty() && text.isEmpty();
    filterText_ = text;
    if (begins) {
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
    usersByName_.forget(searchRequestId_);
    searchRequestId_.clear();
    searchResultNames_.clear();
    listView_->reload();
    update();
}

void OrganizationTreeInner::onAutoSearchPeer() {
    cancelAutoSearch();
    if (filterText_.isEmpty()) {
        return;
    }
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    searchRequestId_ = manager ? manager->searchPublicUsers(filterText_) : QString();
    update();
}

void OrganizationTreeInner::onPublicPeerSearchReceived(const QString &id, Xmpp::XmppResult result,
                                                       const QVector<Xmpp::Peer *> &users) {
    if (id.isEmpty() || id != searchRequestId_) {
        if (usersByName_.takeForgotten(id)) {
            qDeleteAll(users);
        }
        return;
    }
    searchRequestId_.clear();
    if (result != Xmpp::XmppResultSuccess) {
        qDeleteAll(users);
        update();
        return;
    }
    searchResultNames_.clear();
    for (Xmpp::Peer *peer : users) {
        const QString name = peer->name();
        const bool user = peer->isUser(), group = peer->isGroup();
        usersByName_.keep(peer);
        if (!searchNodes_.contains(name) && (user || group)) {
            const OrganizationPeerLookup lookup = [this](const QString &n) { return keptPeer(n); };
            searchNodes_.insert(name, user ? new OrganizationInnerPeer(name, lookup)
                                           : new OrganizationInnerGroup(name, lookup));
        }
        // A peer of another kind keeps an empty row.
        searchResultNames_ << name;
    }
    listView_->reload();
    update();
}

// Clicks

Xmpp::Peer *OrganizationTreeInner::keptPeer(const QString &name) const {
    Xmpp::Peer *kept = usersByName_.peer(name);
    Xmpp::User *user = kept ? kept->asUser() : nullptr;
    // Set here rather than for each person of every page: most are never
    // painted nor chosen.
    if (user && user->departmentID() != 0 && user->department().isEmpty()) {
        const QString department = DepartmentManager::instance()->department(qint64(user->departmentID()));
        if (!department.isEmpty()) {
            user->setDepartment(department, textToPinyin(department).toLower());
        }
    }
    return kept;
}

void OrganizationTreeInner::chooseRow(const QString &name, bool doubleClick) {
    // The store's copy is made from the kept one, its department set.
    keptPeer(name);
    if (!usersByName_.storedPeer(name)) {
        return;
    }
    if (doubleClick) {
        lastActionTime_ = clock_();
        emit doubleSelect(name);
    } else {
        chosenName_ = name;
        listView_->inner().update();
        emit choose(name);
    }
}

void OrganizationTreeInner::itemEvent(ListView *view, int index, int kind) {
    Q_UNUSED(view);
    if ((kind != Click && kind != DoubleClick) || clock_() - lastActionTime_ < actionGapMs) {
        return;
    }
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
        if (doubleClick) {
            return;
        }
        auto *clicked = department(static_cast<const OrganizationInnerOrgnization *>(row)->id);
        if (clicked->spread) {
            foldDepartment(clicked);
        } else {
            spreadDepartment(clicked);
        }
        listView_->inner().update();
        update();
        return;
    }
    case OrganizationInnerNode::User:
    case OrganizationInnerNode::Group:
        chooseRow(static_cast<const OrganizationInnerPeer *>(row)->name, doubleClick);
        return;
    case OrganizationInnerNode::Status: {
        const qint64 id = static_cast<const OrganizationInnerTips *>(row)->departmentId;
        OrganizationInnerOrgnization *home = department(id);
        if (doubleClick || !home || !home->canLoadMore) {
            return;
        }
        home->canLoadMore = false;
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
        return index >= 0 && index < searchResultNames_.size() ? searchNodes_.value(searchResultNames_.at(index))
                                                                : nullptr;
    }
    const ShownRow shown = rowAt(index);
    if (!shown.home) {
        return nullptr;
    }
    switch (shown.kind) {
    case OrganizationInnerNode::User:
        return personNode(shown.home, shown.index);
    case OrganizationInnerNode::Status:
        return nodes_.value(statusKeyOf(shown.home->id));
    default:
        return shown.home;
    }
}

int OrganizationTreeInner::itemCount(ListView *view) {
    Q_UNUSED(view);
    return searchMode() ? searchResultNames_.size() : root_->rowsWhenSpread;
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
            p.fillRect(0, 1, size.width(), size.height() - 1, baseRowOverBgColor.brush());
        } else if (row->kind() == OrganizationInnerNode::Status) {
            const OrganizationInnerOrgnization *home =
                department(static_cast<const OrganizationInnerTips *>(row)->departmentId);
            if (home && home->canLoadMore) {
                p.fillRect(0, 1, size.width(), size.height() - 1, orgRowOverBg.brush());
            }
        }
    }
    const bool chosen = row->kind() != OrganizationInnerNode::Department &&
                        row->kind() != OrganizationInnerNode::Status &&
                        static_cast<const OrganizationInnerPeer *>(row)->name == chosenName_;
    p.save();
    row->paint(p, row->level() * int(orgTreeIndent) + int(orgTreeLeft), size, chosen, searchMode());
    p.restore();
}

QString OrganizationTreeInner::statusText() const {
    if (searchMode()) {
        if (!searchResultNames_.isEmpty()) {
            return QString();
        }
        return langText(!searchRequestId_.isEmpty() || autoSearchTimer_.isActive() ? lng_public_load_excute
                                                                                   : lng_public_load_empty);
    }
    if (!rootRequestId_.isEmpty() || !departmentRequests_.isEmpty()) {
        return langText(lng_channel_filtering);
    }
    return root_->rowsWhenSpread <= 1 ? langText(lng_public_load_finished) : QString();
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
    const int top = searchMode() ? 0 : headerHeight();
    listView_->setGeometry(0, top, width(), qMax(0, height() - top));
}

void OrganizationTreeInner::resizeEvent(QResizeEvent *e) {
    KWidget::resizeEvent(e);
    layoutList();
}
