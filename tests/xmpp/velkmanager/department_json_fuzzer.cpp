// Department lists of any bytes as the application server could send them:
// loading, walking every chain and reading the tree never crash or hang.
#include "xmpp/velkmanager/departmentmanager.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static DepartmentManager manager;
    manager.loadFromJson(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    for (const DepartmentManager::Department &department : manager.departments()) {
        bool found = false;
        manager.visibleChain(department.id, &found);
        manager.visibleChain(department.parentId, &found);
        (void)manager.department(department.id);
    }
    return 0;
}
