// The answers of the desktop login request and of the partner platforms as
// any host may send them: an account is named only with digits and a
// password, and a desktop login succeeds only with a session id.
#include "xmpp/session/partnerlogin.h"

#include "core/text_checks.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] == 0) {
        const Xmpp::DesktopLoginAnswer answer = Xmpp::readDesktopLoginAnswer(body);
        if (answer.returnCode == 0 && answer.text.isEmpty())
            __builtin_trap();
        return 0;
    }
    const auto format = Xmpp::PartnerFormat(1 + data[0] % 3);
    const Xmpp::PartnerAccount account = Xmpp::readPartnerAccount(format, body);
    if (account.valid && (!App::isDigitsOnly(account.name) || account.password.isEmpty()))
        __builtin_trap();
    return 0;
}
