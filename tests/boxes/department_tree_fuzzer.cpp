// The department tree fed what a server may send, in any order: department
// records with any ids and parents (itself, a cycle, 0, one missing),
// pages for any department with people of any department under a few names
// (none, the status row's, repeats, full pages of new ones), failures and
// answers to no request, with the user's Spread All, Fold All, Refresh and
// clicks between them. The list keeps a row for each of the tree's rows,
// and no row is the root's.
#include "boxes/organization_nodes.h"
#include "boxes/organization_tree_inner.h"
#include "fuzz_widget_app.h"
#include "gui/list_view.h"
#include "support/fuzz_choices.h"
#include "xmpp/model/user.h"
#include "xmpp/velkmanager/departmentmanager.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

// Department ids and parents are drawn from these few, so that they meet.
constexpr int kIds = 12;

QByteArray departmentRecords(FuzzChoices &bytes) {
    QJsonArray records;
    const int count = bytes.next(10);
    for (int i = 0; i < count; ++i) {
        const int id = bytes.next(kIds);
        records.append(QJsonObject{{"department_id", id},
                                   {"parent_department_id", bytes.next(kIds)},
                                   {"name", QStringLiteral("D%1").arg(id)},
                                   {"priority", bytes.next(4)},
                                   {"count", bytes.next(3) * OrganizationTreeInner::pageSize}});
    }
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

Xmpp::User *person(const QString &name, int department) {
    auto *user = new Xmpp::User(name);
    user->persist = false;
    user->setDepartmentID(quint64(department));
    return user;
}

class Run {
public:
    Run() {
        tree_.resize(364, 600);
        tree_.setClock([this] { return now_; });
        tree_.queryDepartmentPage = [this](quint64 department, quint64, quint64) {
            const QString id = QString::number(++sent_);
            requests_.insert(department, id);
            return id;
        };
    }

    void step(FuzzChoices &bytes) {
        now_ += OrganizationTreeInner::actionGapMs;
        const int rows = tree_.rowKeys().size();
        switch (bytes.next(7)) {
        case 0:
            answer(bytes);
            break;
        case 1:
            tree_.onSpreadAll();
            break;
        case 2:
            tree_.onFoldAll();
            break;
        case 3:
            tree_.onRefresh();
            break;
        case 4:
            tree_.itemEvent(tree_.listView(), bytes.next(rows + 1), Click);
            break;
        case 5:
            tree_.itemEvent(tree_.listView(), bytes.next(rows + 1), DoubleClick);
            break;
        default:
            DepartmentManager::instance()->loadFromJson(departmentRecords(bytes));
            break;
        }
        check(tree_.listView()->inner().count() == tree_.rowKeys().size());
        for (const OrganizationNodeKey &row : tree_.rowKeys()) {
            check(!(row.id == 0 && row.name.isEmpty()));
        }
    }

    void paint() { tree_.grab(); }

private:
    // A page of a department: a full one of new names, or a few people of
    // any department under names that repeat; answering its request, an
    // old one, or failing.
    void answer(FuzzChoices &bytes) {
        const int department = bytes.next(kIds);
        QVector<Xmpp::User *> users;
        if (bytes.next(4) == 0) {
            for (int i = 0; i < OrganizationTreeInner::pageSize; ++i) {
                users << person(QStringLiteral("p%1").arg(++serial_), department);
            }
        } else {
            for (int i = bytes.next(6); i > 0; --i) {
                const int pick = bytes.next(6);
                const QString name = pick == 0   ? QString()
                                     : pick == 1 ? organizationStatusRowName
                                                 : QStringLiteral("u%1").arg(pick);
                users << person(name, bytes.next(3) == 0 ? bytes.next(kIds) : department);
            }
        }
        const int kind = bytes.next(6);
        const bool failed = kind == 0;
        const QString id = kind == 1 ? QStringLiteral("old") : requests_.value(quint64(department));
        tree_.onQueryDepartmentPublicUserResult(!failed, quint64(department), users, 0, QString(),
                                                failed ? QStringLiteral("refused") : id);
        // Whatever the tree did not take is the caller's.
        qDeleteAll(users);
    }

    qint64 now_ = 0;
    int sent_ = 0;
    int serial_ = 0;
    QHash<quint64, QString> requests_;
    OrganizationTreeInner tree_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    startFuzzWidgetApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzChoices bytes(data, size);
    DepartmentManager::instance()->loadFromJson(departmentRecords(bytes));
    {
        Run run;
        while (bytes.more()) {
            run.step(bytes);
        }
        run.paint();
    }
    DepartmentManager::instance()->clear();
    return 0;
}
