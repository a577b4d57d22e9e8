// Spread All on a tree of 2,000 departments, then a page of 300 people for
// each of 100 departments through the tree's result slot with their row
// inserts, beside one reload of the tree's list with the same final rows;
// Fold All on that tree; and, to show how little of the first the tree's
// own handling of the people may take, the parts it cannot do without.
//
// The session makes a page's users from the server's answer just before its
// signal hands them to the tree, so the tree meets people it has only just
// made. Each page is therefore made right before it goes in, untimed, rather
// than all of them before the run: people made long before would be cold in
// the cache when the tree reads them, which never happens in the client. The
// pauses around the making cost something of their own, which counts against
// the tree; the pause entry shows how much.
#include "boxes/directory_peers.h"
#include "boxes/organization_tree_inner.h"
#include "gui/list_view.h"
#include "styles_at_200.h"
#include "xmpp/model/user.h"
#include "xmpp/velkmanager/departmentmanager.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int kTop = 20, kMiddle = 9, kLeaves = 10;  // 20 + 180 + 1,800 departments
constexpr int kDepartments = kTop + kTop * kMiddle + kTop * kMiddle * kLeaves;
constexpr int kPagedDepartments = 100;
constexpr int kWidth = 364, kHeight = 600;

// Ids from 1: the top level, then each top department's middle ones, then
// each middle department's leaves.
QByteArray departmentsJson() {
    QJsonArray records;
    int id = 0;
    const auto add = [&](int parent, const QString &name) {
        records.append(QJsonObject{{"department_id", ++id}, {"parent_department_id", parent}, {"name", name},
                                   {"priority", id}, {"count", 300}});
        return id;
    };
    QVector<int> tops, middles;
    for (int i = 0; i < kTop; ++i) {
        tops << add(0, QStringLiteral("Division %1").arg(i));
    }
    for (int top : tops) {
        for (int i = 0; i < kMiddle; ++i) {
            middles << add(top, QStringLiteral("Group %1-%2").arg(top).arg(i));
        }
    }
    for (int middle : middles) {
        for (int i = 0; i < kLeaves; ++i) {
            add(middle, QStringLiteral("Team %1-%2").arg(middle).arg(i));
        }
    }
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

QVector<Xmpp::User *> pageOf(qint64 department) {
    QVector<Xmpp::User *> users;
    users.reserve(OrganizationTreeInner::pageSize);
    for (int i = 0; i < OrganizationTreeInner::pageSize; ++i) {
        auto *user = new Xmpp::User(QStringLiteral("u%1_%2").arg(department).arg(i));
        user->persist = false;
        user->setNickname(QStringLiteral("Person %1-%2").arg(department).arg(i));
        user->setDepartmentID(quint64(department));
        users << user;
    }
    return users;
}

// A tree that has its root answer, its queries recorded by department.
struct Tree {
    Tree() {
        tree.resize(kWidth, kHeight);
        tree.queryDepartmentPage = [this](quint64 department, quint64, quint64) {
            const QString id = QString::number(++sent);
            requests.insert(department, id);
            return id;
        };
        tree.onRefresh();
        QVector<Xmpp::User *> none;
        tree.onQueryDepartmentPublicUserResult(true, 0, none, 0, QString(), requests.value(0));
    }
    OrganizationTreeInner tree;
    QHash<quint64, QString> requests;
    int sent = 0;
};

void prepare() {
    startStylesAt100();
    static const bool loaded = [] {
        DepartmentManager::instance()->loadFromJson(departmentsJson());
        return true;
    }();
    Q_UNUSED(loaded);
}

// The leaves paged: the last 100 departments.
QVector<qint64> pagedDepartments() {
    QVector<qint64> ids;
    for (int id = kDepartments - kPagedDepartments + 1; id <= kDepartments; ++id) {
        ids << id;
    }
    return ids;
}

// The pages arrive through the result slot, each made just before it, as
// the session hands them on. With a state, the making is left out of the
// time.
void receivePages(Tree &tree, benchmark::State *state = nullptr) {
    for (qint64 id : pagedDepartments()) {
        if (state) {
            state->PauseTiming();
        }
        QVector<Xmpp::User *> page = pageOf(id);
        if (state) {
            state->ResumeTiming();
        }
        tree.tree.onQueryDepartmentPublicUserResult(true, quint64(id), page, 0, QString(),
                                                    tree.requests.value(quint64(id)));
    }
}

// Times what timed does to a fresh tree after untimed has; the tree is built
// and torn down untimed.
using TreeStep = std::function<void(Tree &, benchmark::State &)>;

void timeOnFreshTrees(benchmark::State &state, const TreeStep &untimed, const TreeStep &timed) {
    prepare();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<Tree>();
        untimed(*tree, state);
        state.ResumeTiming();
        timed(*tree, state);
        state.PauseTiming();
        rows = tree->tree.rowKeys().size();
        tree.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void BM_SpreadAllThenPages(benchmark::State &state) {
    timeOnFreshTrees(
        state, [](Tree &, benchmark::State &) {},
        [](Tree &tree, benchmark::State &timing) {
            tree.tree.onSpreadAll();
            receivePages(tree, &timing);
        });
}
BENCHMARK(BM_SpreadAllThenPages)->Unit(benchmark::kMillisecond);

// What the pauses around the pages' making add to the entry above: as many
// pauses with nothing in them.
void BM_PausesAroundThePages(benchmark::State &state) {
    for (auto _ : state) {
        for (int i = 0; i < kPagedDepartments; ++i) {
            state.PauseTiming();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PausesAroundThePages)->Unit(benchmark::kMillisecond);

// Fold All on the spread and paged tree, which leaves the top level.
void BM_FoldAllAfterPages(benchmark::State &state) {
    timeOnFreshTrees(
        state,
        [](Tree &tree, benchmark::State &) {
            tree.tree.onSpreadAll();
            receivePages(tree);
        },
        [](Tree &tree, benchmark::State &) { tree.tree.onFoldAll(); });
}
BENCHMARK(BM_FoldAllAfterPages)->Unit(benchmark::kMillisecond);

// What the entry above takes at the least, measured in parts: Spread All
// alone, the pauses, the list's own inserts of the pages' rows without any
// tree, and the keeping of the pages' people by name. What is left is the
// tree's placing of the people.

void BM_SpreadAllAlone(benchmark::State &state) {
    timeOnFreshTrees(
        state, [](Tree &, benchmark::State &) {}, [](Tree &tree, benchmark::State &) { tree.tree.onSpreadAll(); });
}
BENCHMARK(BM_SpreadAllAlone)->Unit(benchmark::kMillisecond);

// Rows of one height and nothing else, for a list that does nothing but
// take rows.
struct BareRows : ListViewDelegate, ListViewDataSource {
    void paintItem(QPainter &, ListView *, int, int) override {}
    int itemCount(ListView *) override { return count; }
    void setupItem(ListView *view, int index, int) override { view->inner().item(index)->height = 40; }
    int count = 0;
};

// The pages' row inserts alone, into a bare list of the spread tree's
// departments, each page's block right below its department, the last 100.
void BM_ListInsertsOfThePages(benchmark::State &state) {
    prepare();
    const int firstPaged = kDepartments - kPagedDepartments;
    for (auto _ : state) {
        state.PauseTiming();
        BareRows rows;
        auto view = std::make_unique<ListView>(nullptr, &rows, &rows);
        view->resize(kWidth, kHeight);
        rows.count = kDepartments;
        view->reload();
        state.ResumeTiming();
        for (int k = 0; k < kPagedDepartments; ++k) {
            rows.count += OrganizationTreeInner::pageSize;
            view->inner().insertItems(firstPaged + k * (OrganizationTreeInner::pageSize + 1) + 1,
                                      OrganizationTreeInner::pageSize);
        }
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListInsertsOfThePages)->Unit(benchmark::kMillisecond);

// The pages' people kept by name and nothing else, as the tree must keep
// them to drop later copies, and in the tree's way: a page's hashes first,
// then each name kept while the table's place of a name a few ahead is
// already asked for. The same pages, made the same way.
void BM_KeepingThePeopleOfThePages(benchmark::State &state) {
    prepare();
    constexpr int readAhead = 8;
    for (auto _ : state) {
        state.PauseTiming();
        auto kept = std::make_unique<DirectoryPeers>();
        state.ResumeTiming();
        for (qint64 id : pagedDepartments()) {
            state.PauseTiming();
            const QVector<Xmpp::User *> page = pageOf(id);
            state.ResumeTiming();
            const int size = page.size();
            std::vector<uint> hashes(static_cast<size_t>(size));
            for (int i = 0; i < size; ++i) {
                hashes[size_t(i)] = DirectoryPeers::hashOf(page[i]->name());
            }
            kept->reserve(size_t(size));
            bool added = false;
            for (int i = 0; i < size; ++i) {
                if (i + readAhead < size) {
                    kept->prefetch(hashes[size_t(i + readAhead)]);
                }
                kept->keep(page[i], hashes[size_t(i)], &added);
            }
        }
        state.PauseTiming();
        kept.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeepingThePeopleOfThePages)->Unit(benchmark::kMillisecond);

// The same final rows, laid out again by one reload of the tree's list.
void BM_BaselineListViewReload(benchmark::State &state) {
    prepare();
    Tree tree;
    tree.tree.onSpreadAll();
    receivePages(tree);
    ListView *view = tree.tree.listView();
    for (auto _ : state) {
        view->reload();
        benchmark::DoNotOptimize(view->inner().height());
    }
    state.counters["rows"] = view->inner().count();
}
BENCHMARK(BM_BaselineListViewReload)->Unit(benchmark::kMillisecond);

}  // namespace
