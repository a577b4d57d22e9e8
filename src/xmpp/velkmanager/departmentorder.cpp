#include "xmpp/velkmanager/departmentorder.h"

#include <algorithm>

DepartmentOrder orderDepartments(const QVector<DepartmentLink> &links, const QHash<qint64, int> &positions)
{
    const int n = links.size();

    // The parent of each node within the input, -1 for a root.
    QVector<int> parent(n, -1);
    for (int i = 0; i < n; ++i)
        parent[i] = positions.value(links[i].parentId, -1);

    // Nodes on a parent cycle would be reachable from no root: cut the
    // cycle so its members become roots. 0 unseen, 1 on the walk, 2 settled.
    QVector<char> state(n, 0);
    QVector<int> path;
    for (int start = 0; start < n; ++start) {
        path.clear();
        int node = start;
        while (node >= 0 && state[node] == 0) {
            state[node] = 1;
            path.append(node);
            node = parent[node];
        }
        if (node >= 0 && state[node] == 1) {
            const int cycleStart = int(path.indexOf(node));
            for (int k = cycleStart; k < path.size(); ++k)
                parent[path[k]] = -1;
        }
        for (int member : path)
            state[member] = 2;
    }

    DepartmentOrder result;
    result.children.resize(n);
    QVector<int> roots;
    for (int i = 0; i < n; ++i)
        (parent[i] < 0 ? roots : result.children[parent[i]]).append(i);
    const auto byPriority = [&](int a, int b) { return links[a].priority < links[b].priority; };
    std::stable_sort(roots.begin(), roots.end(), byPriority);
    for (QVector<int> &siblings : result.children)
        if (siblings.size() > 1)
            std::stable_sort(siblings.begin(), siblings.end(), byPriority);

    // Pre-order walk without recursion: a deep chain must not exhaust the stack.
    result.order.reserve(n);
    QVector<int> stack;
    for (auto root = roots.crbegin(); root != roots.crend(); ++root)
        stack.append(*root);
    while (!stack.isEmpty()) {
        const int node = stack.takeLast();
        result.order.append(node);
        const QVector<int> &kids = result.children[node];
        for (auto kid = kids.crbegin(); kid != kids.crend(); ++kid)
            stack.append(*kid);
    }
    return result;
}
