// The application server's answer to a phone lookup, on any bytes: it never
// crashes, and an account it accepts can stand in an address.
#include <cstdint>
#include <cstdlib>

#include "intro/phone_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PhoneLookupAnswer answer = readPhoneLookupAnswer(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    if (answer.returnCode == 0) {
        const QString& account = answer.account;
        if (account.isEmpty() || account.size() > 64 || account.contains(QLatin1Char('@')) ||
            account.contains(QLatin1Char('/'))) {
            std::abort();
        }
    } else if (!answer.account.isEmpty()) {
        std::abort();
    }
    return 0;
}
