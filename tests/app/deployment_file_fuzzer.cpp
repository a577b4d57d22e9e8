// The deployment file reader on any bytes: it never crashes, and every
// value it keeps has the form it checks.
#include <QCoreApplication>
#include <QDir>

#include <cstdint>
#include <cstdlib>

#include "app/deployment_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const App::Deployment d =
        App::readDeployment(QByteArray(reinterpret_cast<const char*>(data), int(size)), QDir::tempPath());
    if (d.blockKey.isEmpty() != d.blockIv.isEmpty()) {
        std::abort();
    }
    if (!d.blockKey.isEmpty() && (d.blockKey.size() != 32 || d.blockIv.size() != 16)) {
        std::abort();
    }
    if (d.discoveryHost.contains(QLatin1Char('/')) || d.discoveryHost.contains(QLatin1Char('@'))) {
        std::abort();
    }
    if (!d.storeKind.isEmpty() && d.storeKind != QLatin1String("bucket") && d.storeKind != QLatin1String("chunk")) {
        std::abort();
    }
    return 0;
}
