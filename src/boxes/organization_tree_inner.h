#pragma once

#include "boxes/directory_peers.h"
#include "boxes/organization_department_rows.h"
#include "boxes/organization_node_tree.h"
#include "boxes/organization_nodes.h"
#include "boxes/organization_people_rows.h"
#include "gui/kwidget.h"
#include "gui/list_view.h"
#include "xmpp/iq/xmppresult.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>

namespace Xmpp {
class Peer;
class User;
}  // namespace Xmpp

// The organisation's department tree with the public users of each
// department, paged from the server 300 at a time under a status row, and,
// while a filter text is set, the users and groups a public search finds.
// A click on a person emits choose, a double-click doubleSelect; the owner
// (the chat list's address book, the organisation box) opens the profile
// or the chat. Nothing is asked of the server until onRefresh.
//
// Rows are inserted and removed where the walk of the tree puts them
// (departments first at the top level, users and the status row before the
// sub-departments further down), a page's people in one block; the list
// reloads only at the root answer, at onRefresh, on mode changes and on
// search answers.
//
// The users of the answers this tree asked for are its own: kept by name
// (first arrival) until onRefresh or the end, the later copies dropped.
// GUI thread.
class OrganizationTreeInner : public KWidget, public ListViewDelegate, public ListViewDataSource {
    Q_OBJECT

public:
    static constexpr int pageSize = 300;
    static constexpr int autoSearchDelayMs = 900;
    // Clicks this close to the last accepted double-click are dropped.
    static constexpr qint64 actionGapMs = 300;

    explicit OrganizationTreeInner(QWidget *parent = nullptr);
    ~OrganizationTreeInner() override;

    // The filter text changed: a text starts the search 900 ms after the
    // last change, an empty one shows the tree again.
    void onFilterUpdate(const QString &text);
    // Drops the search under way and its results.
    void cancelAutoSearch();
    // Milliseconds of the process clock; tests give their own.
    void setClock(std::function<qint64()> clock);
    // Sends a department's page (department 0: the root) and returns the
    // request's id, empty when it was not sent; the session's by default.
    std::function<QString(quint64 department, quint64 start, quint64 length)> queryDepartmentPage;

    bool searchMode() const { return !filterText_.isEmpty(); }
    bool allSpread() const { return allSpread_; }
    QVector<OrganizationNodeKey> rowKeys() const { return rowKeys_; }
    const OrganizationInnerNode *node(const OrganizationNodeKey &key) const;
    OrganizationInnerOrgnization *department(qint64 id) const;
    QStringList searchResultNames() const { return searchResultNames_; }
    QString chosenName() const { return chosenName_; }
    // The public search under way, empty for none.
    QString searchRequestId() const { return searchRequestId_; }
    // The department queries under way, by department id.
    QList<qulonglong> pendingDepartments() const { return departmentRequests_.keys(); }
    // What the widget writes in its top band beneath the list; empty for
    // nothing.
    QString statusText() const;
    ListView *listView() const { return listView_; }
    // The row of a key in tree mode, -1 when it is not shown.
    int rowOf(const OrganizationNodeKey &key) const { return rowKeys_.indexOf(key); }

    // The list's delegate and data source.
    void paintItem(QPainter &p, ListView *view, int index, int state) override;
    void itemEvent(ListView *view, int index, int kind) override;
    void itemCursor(ListView *view, int index, int kind, int &cursorShape) override;
    int itemCount(ListView *view) override;
    void setupItem(ListView *view, int index, int width) override;

signals:
    void doubleSelect(const QString &peerName);
    void choose(const QString &peerName);
    // Search mode or the last header action changed: the owner shows its
    // Spread All, Fold All and Refresh links accordingly.
    void headerChanged();

public slots:
    void onAutoSearchPeer();
    void onPublicPeerSearchReceived(const QString &id, Xmpp::XmppResult result, const QVector<Xmpp::Peer *> &users);
    void onQueryDepartmentPublicUserResult(bool flag, qulonglong departmentid, QVector<Xmpp::User *> &users,
                                           qulonglong total, const QString &filter, const QString &info);
    void onSpreadAll();
    void onFoldAll();
    void onRefresh();

protected:
    // The strip the owner keeps above the list in tree mode.
    virtual int headerHeight() const { return 0; }
    void layoutList();

    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void deleteNodes();
    void resetRoot();
    void queryRoot();
    void buildDepartmentTree();
    void insertDepartmentNode(qint64 parentId, qint64 id, const QString &name, qint64 count);
    // The person's row under the department, which the caller adds to the
    // tree; the index of the row among people_.
    int placePerson(const QString &name, OrganizationInnerOrgnization *home);
    // A person's row, null for other keys or a name without a row.
    const OrganizationInnerPeer *personRow(const OrganizationNodeKey &key) const;
    // A row hint says where the status row is or goes (-1: looked up).
    void setDepartmentTip(qint64 departmentId, const QString &text, int rowHint = -1);
    // The walk's index of a new child of a shown department.
    int positionOfNewChild(const OrganizationNodeKey &parent, const OrganizationNodeKey &child) const;
    void setRows(QVector<OrganizationNodeKey> rows);
    bool insertRow(int index, const OrganizationNodeKey &key);
    // New rows that follow each other in the walk, none of them shown yet.
    void insertRows(int index, QVector<OrganizationNodeKey> keys);
    void removeRow(int index);
    int visibleRowsUnder(const OrganizationNodeKey &key) const;
    void spreadDepartment(qint64 id);
    void foldDepartment(qint64 id);
    void spreadAllUnder(const OrganizationNodeKey &key);
    void foldAllUnder(const OrganizationNodeKey &key);
    // The rows the open departments show, made in one walk and laid out
    // once; expected: about how many there are.
    void layOutShownRows(int expected);
    // The first page of a department just opened, unless it has one or it
    // is asked already.
    void queryFirstPageOf(OrganizationInnerOrgnization *opened);
    // The rows under an open key, in the order the list shows them.
    void appendShownRows(const OrganizationNodeKey &key, QVector<OrganizationNodeKey> &rows) const;
    // Sends the department's next page from start; false when not sent.
    bool queryDepartment(qint64 id, int start);
    // The kept peer of the name, finished first when a page brought it.
    Xmpp::Peer *keptPeer(const QString &name);
    void chooseRow(const QString &name, bool doubleClick);
    const OrganizationInnerNode *shownNode(int index) const;
    // The department of a department's key, null for the other keys.
    OrganizationInnerOrgnization *departmentAt(const OrganizationNodeKey &key) const;

    // The lookup of the people's and the search's rows; declared before
    // them, it outlives them.
    const OrganizationPeerLookup keptPeerLookup_ = [this](const QString &name) { return keptPeer(name); };
    ListView *listView_;
    bool allSpread_ = false;
    QVector<OrganizationNodeKey> rowKeys_;
    // Kept in step with rowKeys_ by the operations that change them.
    mutable OrganizationDepartmentRows departmentRows_;
    // The root, the departments and the status rows; people's rows are in
    // people_, found through usersByName_.
    QHash<OrganizationNodeKey, OrganizationInnerNode *> nodes_;
    OrganizationPeopleRows people_;
    OrganizationNodeTree nodeTree_;
    DirectoryPeers usersByName_;
    QHash<qulonglong, QString> departmentRequests_;
    QString rootRequestId_;
    bool needRootQuery_ = true;
    qint64 lastActionTime_ = 0;
    QString chosenName_;
    QHash<QString, OrganizationInnerNode *> searchNodes_;
    QString filterText_;
    QString searchRequestId_;
    QStringList searchResultNames_;
    QTimer autoSearchTimer_;
    std::function<qint64()> clock_;
};
