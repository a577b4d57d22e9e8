/*
 * Forwards each read of the data model to the one installed SessionContext and answers with a
 * fallback while none is installed. The functions share a single atomic pointer, which
 * setSessionContext replaces and nothing here deletes. The pointer is looked up again on each
 * call, so a replacement takes effect at the next one.
 */
#include "xmpp/model/sessioncontext.h"

#include "xmpp/e2e/smkeysstore.h"

#include <atomic>

namespace Xmpp {

namespace {
// The atomic protects the pointer, not the object behind it: a context has to outlive the calls
// already running on it.
std::atomic<SessionContext *> installed{nullptr};
}

void setSessionContext(SessionContext *context) { installed.store(context); }

SessionContext *sessionContext() { return installed.load(); }

namespace Session {

QString currentUsername()
{
    // Loaded once into a local, so the null test and the call see the same context even if another
    // thread replaces it in between.
    SessionContext *context = installed.load();
    return context ? context->currentUsername() : QString();
}

QString configurationUser()
{
    SessionContext *context = installed.load();
    return context ? context->configurationUser() : QString();
}

QString customerServiceName()
{
    SessionContext *context = installed.load();
    return context ? context->customerServiceName() : QStringLiteral("customerservice");
}

bool securityMode()
{
    SessionContext *context = installed.load();
    return context && context->securityMode();
}

QString deviceResource()
{
    SessionContext *context = installed.load();
    return context ? context->deviceResource() : QString();
}

QString ownBindingId()
{
    SessionContext *context = installed.load();
    return context ? context->ownBindingId() : QString();
}

QString sourceDeviceOf(const QString &messageId)
{
    SessionContext *context = installed.load();
    return context ? context->sourceDeviceOf(messageId) : QString();
}

bool mayDestroyRoomHistory(const QString &room, const QString &member)
{
    SessionContext *context = installed.load();
    // Without a context the answer is a refusal.
    return context && context->mayDestroyRoomHistory(room, member);
}

SMKeysStore &keyStore()
{
    SessionContext *context = installed.load();
    if (context)
        return context->keyStore();
    // A reference cannot be null, so the process-wide store is created before instance() is
    // dereferenced.
    SMKeysStore::ensureCreated();
    return *SMKeysStore::instance();
}

QString accessToken()
{
    SessionContext *context = installed.load();
    return context ? context->accessToken() : QString();
}

void loadLocalData()
{
    if (SessionContext *context = installed.load())
        context->loadLocalData();
}

void fetchAllData()
{
    if (SessionContext *context = installed.load())
        context->fetchAllData();
}

}  // namespace Session
}  // namespace Xmpp
