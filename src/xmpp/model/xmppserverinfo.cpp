#include "xmpp/model/xmppserverinfo.h"

#include "core/logs.h"

#include <mutex>

namespace {
std::once_flag createOnce;
XmppServerInfo *record = nullptr;
}  // namespace

void XmppServerInfo::ensureCreated()
{
    std::call_once(createOnce, [] {
        LOG_INFO(QStringLiteral("server init"));
        record = new XmppServerInfo;
        record->reset();
    });
}

XmppServerInfo *XmppServerInfo::instance()
{
    ensureCreated();
    return record;
}

void XmppServerInfo::reset()
{
    const QString platform = quorbPlatform;
    *this = XmppServerInfo();
    quorbPlatform = platform;
}
