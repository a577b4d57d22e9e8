#include "xmpp/iq/groupiqs.h"
#include "xmpp/iq/searchiqs.h"
#include "xmpp/session/xmppmanager.h"

#include <algorithm>

// Join applications: sending one, answering those for groups the user
// manages, and the records the server keeps of both.

namespace Xmpp {

namespace {

constexpr int applicationTimeoutSeconds = 10;
constexpr int applicationRetries = 6;

}  // namespace

QString XmppManager::applyToJoinGroup(const QString &group, const QString &reason,
                                      const QSharedPointer<XmppAbstractResultHandler> &handler)
{
    return sendRequest(new GroupJoinApplicationIq(group, reason), applicationTimeoutSeconds, applicationRetries,
                       handler);
}

QString XmppManager::acceptJoinRequest(const QMap<QString, QString> &record,
                                       const QSharedPointer<XmppAbstractResultHandler> &handler)
{
    // Answered, as a reject is: the server tells the one who admitted no
    // more of it, and the badge and the box must not offer it again.
    dropGroupApplications(record);
    return sendRequest(new GroupJoinAcceptIq(record), applicationTimeoutSeconds, applicationRetries, handler);
}

QString XmppManager::rejectJoinRequest(const QMap<QString, QString> &record,
                                       const QSharedPointer<XmppAbstractResultHandler> &handler)
{
    // Gone from the list at once, whatever the server answers later.
    dropGroupApplications(record);
    return sendRequest(new GroupJoinRejectIq(record), applicationTimeoutSeconds, applicationRetries, handler);
}

QString XmppManager::fetchGroupApplicationRecords()
{
    return sendRequest(new GroupApplicationRecordsIq, applicationTimeoutSeconds, applicationRetries,
                       &XmppManager::onGroupApplicationRecordsFetched);
}

void XmppManager::refetchGroupApplicationRecords()
{
    if (!m_applicationRefetch.isEmpty()) {
        m_applicationRefetchAgain = true;
        return;
    }
    m_applicationRefetchAgain = false;
    m_applicationRefetch = fetchGroupApplicationRecords();
}

void XmppManager::resetGroupApplicationRecords()
{
    m_sentGroupApplications.clear();
    m_groupApplications.clear();
}

void XmppManager::removeGroupApplicationRecord(const QString &group)
{
    const bool held = m_groupApplications.remove(group) + m_groupApplicationLists.remove(group)
                          + m_groupApplicationCounts.remove(group)
                      > 0;
    if (held)
        emit userAndGroupInform();
}

void XmppManager::dropGroupApplications(const QMap<QString, QString> &record)
{
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        auto group = m_groupApplications.find(it.key());
        if (group == m_groupApplications.end())
            continue;
        group->remove(it.value());
        if (group->isEmpty())
            m_groupApplications.erase(group);
        // The applications box and the unread badge read the lists and
        // counts: an answered application must not be offered or counted
        // again until the next records answer.
        auto listed = m_groupApplicationLists.find(it.key());
        if (listed != m_groupApplicationLists.end()) {
            const QString requester = it.value();
            listed->erase(std::remove_if(listed->begin(), listed->end(),
                                         [&](const QMap<QString, QString> &entry) { return entry.contains(requester); }),
                          listed->end());
            if (listed->isEmpty()) {
                m_groupApplicationLists.erase(listed);
                m_groupApplicationCounts.remove(it.key());
            } else {
                m_groupApplicationCounts.insert(it.key(), listed->size());
            }
        }
        emit userAndGroupInform();
    }
}

void XmppManager::onGroupApplicationRecordsFetched(Xmpp::XmppResult result, KXmppStanza *iq)
{
    const auto *reply = dynamic_cast<GroupApplicationRecordsIq *>(iq);
    if (reply && !m_applicationRefetch.isEmpty() && reply->id() == m_applicationRefetch) {
        m_applicationRefetch.clear();
        // A notice came while this one was on its way: what it changed may
        // be missing from this answer, whatever the outcome.
        if (m_applicationRefetchAgain)
            refetchGroupApplicationRecords();
    }
    if (result != XmppResultSuccess || !reply)
        return;
    resetGroupApplicationRecords();
    const ApplicationRecords &records = reply->records();
    m_sentGroupApplications = records.sent;
    m_groupApplications = records.received;
    m_groupApplicationCounts = records.receivedCounts;
    m_groupApplicationLists = records.receivedLists;
    // The application box shows the applicants' names and pictures.
    for (const QMap<QString, QString> &applicants : qAsConst(m_groupApplications)) {
        for (auto it = applicants.constBegin(); it != applicants.constEnd(); ++it)
            searchUsers(it.key());
    }
    emit groupApplicationRecordsFetched();
    emit userAndGroupInform();
}

QString XmppManager::searchUsers(const QString &key)
{
    return sendRequest(new UsersSearchIq(key), applicationTimeoutSeconds, applicationRetries,
                       &XmppManager::onUsersSearched);
}

void XmppManager::onUsersSearched(Xmpp::XmppResult result, KXmppStanza *iq)
{
    const auto *search = dynamic_cast<UsersSearchIq *>(iq);
    emit usersSearched(iq ? iq->id() : QString(), result, search ? search->peers() : QVector<Peer *>());
}

}  // namespace Xmpp
