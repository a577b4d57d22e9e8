#pragma once

#include "xmpp/model/peerseams.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

class PublicUserDepartmentResponse;
class QNetworkReply;

// The organisation's department tree, loaded whole from the application
// server or taken from the department records of a member query, kept in
// display order (parents before children, siblings by ascending priority)
// with each department's name for look-up by id.
//
// Loads run on the GUI thread; the mutex lets other threads read (a user
// restored on a worker thread asks for its department's name).
class DepartmentManager : public QObject, public Xmpp::DepartmentNames
{
    Q_OBJECT

public:
    struct Department {
        qint64 id = 0;
        qint64 parentId = 0;
        QString name;
        qint64 priority = 0;
        QList<qint64> children;  // ascending priority
        qint64 count = 0;
        bool isVirtual = false;
        bool canShow = false;
    };

    // The process-wide manager, made on first use; it names the users'
    // departments from then on.
    static DepartmentManager *instance();

    DepartmentManager();
    ~DepartmentManager() override;

    // Asks the application server for the whole tree.
    void requestDepartments();
    // The server's answer: a JSON array of departments.
    void loadFromJson(const QByteArray &body);
    // The departments that came with a member query, merged into the tree:
    // each replaces the department of its id, the others stay.
    void loadFromRecords(const PublicUserDepartmentResponse &response);
    // Frees the tree (the server changed); member counts stay.
    void clear();

    // Empty for an unknown id.
    QString department(qint64 id) override;
    QVector<Department> departments() const;
    // The department's ids from its nearest shown ancestor down to itself;
    // found is false when the walk reached an unknown id or went round.
    QList<qint64> visibleChain(qint64 id, bool *found) const;

    void setMemberCount(qint64 id, qint64 count);
    qint64 memberCount(qint64 id) const;
    qint64 totalMemberCount() const;

signals:
    void loadedDepartments();
    void firstLoadedDepartments();
    void loadedDepartmentsFailed(int times);

private:
    // serverEpoch is the value of m_serverEpoch when the request went out.
    void onAnswer(QNetworkReply *reply, int serverEpoch);
    void load(QVector<Department> records);

    mutable QMutex m_mutex;
    bool m_firstLoad = true;
    QVector<Department> m_departments;
    QHash<qint64, int> m_positions;  // id -> index in m_departments, for names and chains
    QHash<qint64, qint64> m_memberCounts;
    // Summed wider than the counts: they are the server's, and a few near
    // the ends of their range would overflow a sum of their own width.
    __int128 m_memberTotal = 0;
    int m_failures = 0;
    // Counts the server changes (clear): an answer to a request sent before
    // the latest one came from the server left behind.
    int m_serverEpoch = 0;
};
