// A flat organisation: 20,000 departments under one root, loaded into the
// tree, beside the plainest sort-once build of the same display list (read
// the records, one stable sort of the children by priority, names by id).
#include "protobuf/velkchat.pb.h"
#include "xmpp/model/recordfields.h"
#include "xmpp/velkmanager/departmentmanager.h"

#include <benchmark/benchmark.h>

#include <QHash>

#include <algorithm>
#include <random>

namespace {

constexpr int kDepartments = 20000;

const PublicUserDepartmentResponse &flatOrganisation()
{
    static const PublicUserDepartmentResponse response = [] {
        PublicUserDepartmentResponse made;
        std::mt19937 random(7);
        ::Department *root = made.add_department();
        root->set_departmentid(1);
        root->set_parentdepartmentid(0);
        root->set_name("root");
        root->set_count(0);
        for (int i = 0; i < kDepartments; ++i) {
            ::Department *department = made.add_department();
            department->set_departmentid(uint64_t(i) + 2);
            department->set_parentdepartmentid(1);
            department->set_name("department " + std::to_string(i));
            department->set_priority(random() % 1000);
            department->set_count(1);
        }
        return made;
    }();
    return response;
}

void DepartmentTreeLoad(benchmark::State &state)
{
    const PublicUserDepartmentResponse &response = flatOrganisation();
    DepartmentManager manager;
    for (auto _ : state) {
        manager.loadFromRecords(response);
        benchmark::DoNotOptimize(manager.department(2));
    }
}
BENCHMARK(DepartmentTreeLoad)->Unit(benchmark::kMillisecond);

void SortOnceBaseline(benchmark::State &state)
{
    const PublicUserDepartmentResponse &response = flatOrganisation();
    for (auto _ : state) {
        QVector<DepartmentManager::Department> records;
        records.reserve(response.department_size());
        for (const ::Department &record : response.department()) {
            DepartmentManager::Department department;
            department.id = qint64(record.departmentid());
            department.parentId = qint64(record.parentdepartmentid());
            department.name = Xmpp::recordText(record.name());
            department.priority = qint64(record.priority());
            records.append(department);
        }
        // Every department but the root sits under it: sort once, root first.
        std::stable_sort(records.begin() + 1, records.end(),
                         [](const auto &a, const auto &b) { return a.priority < b.priority; });
        QHash<qint64, QString> names;
        names.reserve(records.size());
        for (const auto &department : records)
            names.insert(department.id, department.name);
        benchmark::DoNotOptimize(names.value(2));
    }
}
BENCHMARK(SortOnceBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
