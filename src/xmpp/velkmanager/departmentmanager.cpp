/*
 * Builds the department tree from the application server's JSON or from the records of a member
 * query, and answers look-ups on it. Both sources end in load, which drops duplicates, sorts,
 * swaps the new tree in under the mutex and then signals. Departments sit in one list in display
 * order, with a table from id to list index that must be rebuilt together with it. Member counts
 * are kept apart from the tree, so they outlive a reload and are put back into it. An epoch number
 * ties each request to the server it was sent to.
 */
#include "xmpp/velkmanager/departmentmanager.h"

#include "core/logs.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/model/recordfields.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/velknetwork.h"
#include "xmpp/velkmanager/departmentorder.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QSet>

#include <limits>

namespace {

// Going through QVariant accepts a number as well as a number written as text: 12 and "12" both
// give 12. A missing value gives 0.
qint64 integerOf(const QJsonValue &value) { return value.toVariant().toLongLong(); }

// Missing fields become 0, empty or false. A record without an id thus gets id 0, which load
// drops. The children are left for load to fill in.
DepartmentManager::Department departmentFromJson(const QJsonObject &object)
{
    DepartmentManager::Department department;
    department.id = integerOf(object.value(QLatin1String("department_id")));
    department.parentId = integerOf(object.value(QLatin1String("parent_department_id")));
    department.name = object.value(QLatin1String("name")).toString();
    department.priority = integerOf(object.value(QLatin1String("priority")));
    department.count = integerOf(object.value(QLatin1String("count")));
    department.isVirtual = object.value(QLatin1String("is_virtual")).toBool();
    department.canShow = object.value(QLatin1String("can_show")).toBool();
    return department;
}

}  // namespace

DepartmentManager *DepartmentManager::instance()
{
    // The initialiser runs once, even if several threads ask at the same time, and registers the
    // manager before anyone receives it.
    static DepartmentManager *const manager = [] {
        auto *made = new DepartmentManager;
        Xmpp::setDepartmentNames(made);
        return made;
    }();
    return manager;
}

DepartmentManager::DepartmentManager() = default;

DepartmentManager::~DepartmentManager() = default;

void DepartmentManager::requestDepartments()
{
    const XmppServerInfo *server = XmppServerInfo::instance();
    const QString host = server->appServerIp;
    const QString url = QStringLiteral("https://%1:%2/app/getdepartments").arg(host).arg(server->appServerPort);
    // A host name does not parse as an address, so it takes the same branch as an IPv6 address.
    const bool ipv4 = QHostAddress(host).protocol() == QAbstractSocket::IPv4Protocol;
    // Copied into the callback, so that the answer brings back the epoch of its request.
    const int epoch = m_serverEpoch;
    VelkNetWork::httpsGet(url, VelkNetWork::Parameters(),
                          [this, epoch](QNetworkReply *reply) { onAnswer(reply, epoch); }, ipv4 ? 2 : 4);
}

void DepartmentManager::onAnswer(QNetworkReply *reply, int serverEpoch)
{
    // For example, a request sent at epoch 0 and answered after one clear finds epoch 1 here and
    // is ignored. Tested first, so a late answer cannot touch the tree or the failure count.
    if (serverEpoch != m_serverEpoch)
        return;
    if (!reply || reply->error() != QNetworkReply::NoError) {
        LOG_ERROR(QStringLiteral("DepartmentManager requestDepartment failed:%1")
                      .arg(reply ? int(reply->error()) : -1));
        return;
    }
    const QByteArray body = reply->readAll();
    if (body.isEmpty()) {
        // Counts empty answers since the last load: two in a row report 1 and 2, and after a load
        // the next one reports 1 again.
        const int failures = ++m_failures;
        emit loadedDepartmentsFailed(failures);
        LOG_ERROR(QStringLiteral("DepartmentManager requestDepartment :result.size() <= 0"));
        return;
    }
    loadFromJson(body);
}

void DepartmentManager::loadFromJson(const QByteArray &body)
{
    QVector<Department> records;
    const QJsonArray array = QJsonDocument::fromJson(body).array();
    records.reserve(array.size());
    for (const QJsonValue &value : array)
        records.append(departmentFromJson(value.toObject()));
    load(std::move(records));
}

void DepartmentManager::loadFromRecords(const PublicUserDepartmentResponse &response)
{
    // A member page carries the queried department's sub-departments, not
    // the tree: its records go into the tree the manager holds, each in the
    // place of the one of its id.
    QVector<Department> records;
    // Remembers which held departments are shown, because the records of a member page do not
    // decide that.
    QHash<qint64, bool> shown;
    {
        // The copy is made in its own block because load takes the same mutex later, and a thread
        // that locks it twice would wait for itself.
        QMutexLocker lock(&m_mutex);
        records = m_departments;
    }
    records.reserve(records.size() + response.department_size());
    for (Department &department : records) {
        // load appends the children afresh; the old entries would otherwise appear twice.
        department.children.clear();
        shown.insert(department.id, department.canShow);
    }
    for (const ::Department &record : response.department()) {
        Department department;
        department.id = qint64(record.departmentid());
        department.parentId = qint64(record.parentdepartmentid());
        department.name = Xmpp::recordText(record.name());
        department.priority = qint64(record.priority());
        department.count = qint64(record.count());
        department.isVirtual = record.is_virtual();
        // Whether it is shown is the application server's to say.
        department.canShow = shown.value(department.id, false);
        // New records go behind the held ones, so load sees them as the later ones: held 1, 2, 3
        // and a page with 2 give 1, 2, 3, 2, and the last record takes the second place.
        records.append(department);
    }
    load(std::move(records));
}

// Replaces the whole tree, so the input must hold every department that is to stay.
void DepartmentManager::load(QVector<Department> input)
{
    m_failures = 0;
    // Id 0 names no department; a later record of an id replaces the
    // earlier one in its place.
    QVector<Department> records;
    // Maps each id to its index in records. The ordering below uses the same table to find
    // parents, so the two must agree.
    QHash<qint64, int> seen;
    seen.reserve(input.size());
    records.reserve(input.size());
    for (Department &department : input) {
        if (department.id == 0)
            continue;
        const auto earlier = seen.constFind(department.id);
        if (earlier != seen.constEnd()) {
            // Overwriting in place keeps the index in seen right and leaves the other records
            // where they are.
            records[*earlier] = std::move(department);
            continue;
        }
        seen.insert(department.id, records.size());
        records.append(std::move(department));
    }

    QVector<DepartmentLink> links;
    links.reserve(records.size());
    for (const Department &department : records)
        links.append({department.id, department.parentId, department.priority});
    // Sorted before the lock is taken, so readers wait only for the swap.
    const DepartmentOrder order = orderDepartments(links, seen);

    bool first = false;
    {
        QMutexLocker lock(&m_mutex);
        m_departments.clear();
        m_positions.clear();
        m_departments.reserve(records.size());
        m_positions.reserve(records.size());
        for (int position : order.order) {
            Department &department = records[position];
            // Parents come before their children in this order, so the child records have not been
            // moved away yet.
            for (int child : order.children[position])
                department.children.append(records[child].id);
            // A count given through setMemberCount wins over the one in the record.
            const auto counted = m_memberCounts.constFind(department.id);
            if (counted != m_memberCounts.constEnd())
                department.count = *counted;
            // The size before the append is the index the department is about to get.
            m_positions.insert(department.id, m_departments.size());
            m_departments.append(std::move(department));
        }
        // Read and reset under the lock, so the first-load signal goes out once. clear does not
        // set it again.
        first = m_firstLoad;
        m_firstLoad = false;
    }
    // Announced outside the lock: listeners read the tree at once.
    if (first)
        emit firstLoadedDepartments();
    emit loadedDepartments();
}

void DepartmentManager::clear()
{
    // Makes answers still on their way from the previous server count as outdated.
    ++m_serverEpoch;
    QMutexLocker lock(&m_mutex);
    m_departments.clear();
    m_positions.clear();
}

QString DepartmentManager::department(qint64 id)
{
    QMutexLocker lock(&m_mutex);
    const auto position = m_positions.constFind(id);
    return position != m_positions.constEnd() ? m_departments[*position].name : QString();
}

QVector<DepartmentManager::Department> DepartmentManager::departments() const
{
    QMutexLocker lock(&m_mutex);
    // The caller gets its own copy, which a later load does not change.
    return m_departments;
}

// With 1 shown, 2 below it and 3 below 2, asking for 3 gives 1, 2, 3 and found is true. If 1 were
// hidden and had no known parent, the list would be the same but found false.
QList<qint64> DepartmentManager::visibleChain(qint64 id, bool *found) const
{
    QMutexLocker lock(&m_mutex);
    QList<qint64> chain;
    QSet<qint64> visited;
    bool shown = false;
    // A parent cycle from the server must not walk for ever.
    while (!visited.contains(id)) {
        const auto position = m_positions.constFind(id);
        if (position == m_positions.constEnd())
            break;
        visited.insert(id);
        chain.prepend(id);
        const Department &department = m_departments[*position];
        if (department.canShow) {
            shown = true;
            break;
        }
        id = department.parentId;
    }
    // found may be null for callers that need only the chain.
    if (found)
        *found = shown;
    return chain;
}

void DepartmentManager::setMemberCount(qint64 id, qint64 count)
{
    QMutexLocker lock(&m_mutex);
    // Adds only the change: going from 10 to 15 adds 5. The old count has to be read before the
    // insert below overwrites it, and widening count first keeps the subtraction from overflowing.
    m_memberTotal += __int128(count) - m_memberCounts.value(id, 0);
    // Kept even when the id is not in the tree, so that a later load can apply it.
    m_memberCounts.insert(id, count);
    const auto position = m_positions.constFind(id);
    if (position != m_positions.constEnd())
        m_departments[*position].count = count;
}

// A department in the tree answers with its own count, which may come from its record. Otherwise
// the separately kept count is used, or 0.
qint64 DepartmentManager::memberCount(qint64 id) const
{
    QMutexLocker lock(&m_mutex);
    const auto position = m_positions.constFind(id);
    return position != m_positions.constEnd() ? m_departments[*position].count : m_memberCounts.value(id, 0);
}

qint64 DepartmentManager::totalMemberCount() const
{
    QMutexLocker lock(&m_mutex);
    // The wide total is limited to the range of qint64, so an extreme sum gives the nearest end
    // instead of wrapping round. It covers the counts from setMemberCount, not those that came
    // only with records.
    return qint64(qBound<__int128>(std::numeric_limits<qint64>::min(), m_memberTotal,
                                   std::numeric_limits<qint64>::max()));
}
