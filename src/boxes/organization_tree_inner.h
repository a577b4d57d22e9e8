#pragma once

#include "boxes/directory_peers.h"
#include "boxes/organization_nodes.h"
#include "gui/kwidget.h"
#include "gui/list_view.h"
#include "xmpp/iq/xmppresult.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <vector>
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
// The rows are not kept as a list: each department counts the rows shown
// under it, so a row's place is found from the counts along its path, and
// a page's people stay one block under their department, a person's row
// being (department, index). Rows are inserted and removed where the walk
// of the tree puts them (departments first at the top level, users and the
// status row before the sub-departments further down), a page's people in
// one run; the list reloads only at the root answer, at onRefresh, on mode
// changes, on search answers and on Spread All and Fold All.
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
    // The rows of tree mode in order, made from the tree.
    QVector<OrganizationNodeKey> rowKeys() const;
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
    int rowOf(const OrganizationNodeKey &key) const;
    // What the list shows at a row, in either mode; null past the end.
    const OrganizationInnerNode *shownNode(int index) const;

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
    // What tree mode shows at a row: a department (index -1), a person
    // (the index among its department's people) or a status row.
    struct ShownRow {
        OrganizationInnerNode::Kind kind = OrganizationInnerNode::Department;
        OrganizationInnerOrgnization *home = nullptr;
        int index = -1;
    };

    void deleteNodes();
    void resetRoot();
    void queryRoot();
    void buildDepartmentTree();
    void insertDepartmentNode(qint64 parentId, qint64 id, const QString &name, qint64 count);
    void setDepartmentTip(qint64 departmentId, const QString &text);
    // A person's row made the first time it is asked for.
    const OrganizationInnerPeer *personNode(const OrganizationInnerOrgnization *home, int index) const;
    ShownRow rowAt(int index) const;
    // -1 when the department is not shown (the root never is).
    int rowOfDepartment(const OrganizationInnerOrgnization *department) const;
    // The row of the department's first person, -1 when its rows are not
    // shown.
    int firstPersonRow(const OrganizationInnerOrgnization *department) const;
    // The department shows that many more rows: so do the spread ones
    // above it.
    void addShownRows(OrganizationInnerOrgnization *from, int delta);
    // Counts every department's rows again from its children.
    int recountRows(OrganizationInnerOrgnization *department);
    // Folds the departments under it; its count is then its own rows.
    void foldNested(OrganizationInnerOrgnization *department);
    // The list view follows the rows outside search mode.
    void insertListRows(int index, int count);
    void removeListRows(int index, int count);
    void spreadDepartment(OrganizationInnerOrgnization *department);
    void foldDepartment(OrganizationInnerOrgnization *department);
    void spreadAllUnder(OrganizationInnerOrgnization *department);
    // The first page of a department just opened, unless it has one or it
    // is asked already.
    void queryFirstPageOf(OrganizationInnerOrgnization *opened);
    // The rows under an open department, in the order the list shows them.
    void appendShownRows(const OrganizationInnerOrgnization *department, QVector<OrganizationNodeKey> &rows) const;
    // Sends the department's next page from start; false when not sent.
    bool queryDepartment(qint64 id, int start);
    // The first copy of a name, a user with its department's name set.
    Xmpp::Peer *keptPeer(const QString &name) const;
    void chooseRow(const QString &name, bool doubleClick);

    ListView *listView_;
    bool allSpread_ = false;
    // The root, the departments and the status rows.
    QHash<OrganizationNodeKey, OrganizationInnerNode *> nodes_;
    OrganizationInnerOrgnization *root_ = nullptr;
    // The departments by their block, the root first.
    std::vector<OrganizationInnerOrgnization *> blocks_;
    // People's rows asked for (painted or looked up), by name.
    mutable QHash<QString, OrganizationInnerPeer *> personNodes_;
    // The first copy of each name and where its row is.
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
