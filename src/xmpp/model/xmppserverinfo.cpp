/*
 * Keeps one heap-allocated settings record behind a once flag, so the first caller creates it and
 * later ones share the pointer.
 */
#include "xmpp/model/xmppserverinfo.h"

#include "core/logs.h"

#include <QRegularExpression>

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
    // The assignment below overwrites every member, so a newly added field is reset without a
    // change here.
    const QString platform = quorbPlatform;
    *this = XmppServerInfo();
    quorbPlatform = platform;
}

bool XmppServerInfo::isIpv4Address(const QString &text)
{
    // The look-ahead refuses a dot at the end: "10.0.0.1." does not match.
    static const QRegularExpression literal(
        QStringLiteral("^((25[0-5]|2[0-4]\\d|[01]?\\d\\d?)($|(?!\\.$)\\.)){4}$"));
    return literal.match(text).hasMatch();
}

bool XmppServerInfo::isPartnerPlatform() const
{
    return tokenLogin == QLatin1String("korvandis") || tokenLogin == QLatin1String("mersalo")
           || tokenLogin == QLatin1String("quorb");
}
