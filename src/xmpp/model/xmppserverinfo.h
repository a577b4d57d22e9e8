#pragma once

#include <QString>

// The process-wide record of the organisation's server settings. Only the
// server-information logic writes it (on the GUI thread); everyone else reads
// the fields as they stand. Creation is thread-safe; the record lives until
// the process ends.
class XmppServerInfo
{
public:
    // The global-parameter switch that lets the user leave the security mode.
    static constexpr int kAllowLeaveSecurityMode = 2;

    // Never null: creates the record on first use.
    static XmppServerInfo *instance();
    // Creates the record once per process (logging "server init"); callers
    // that arrive during creation wait for it.
    static void ensureCreated();

    // Whether a text is / is not a dotted IPv4 literal such as "10.0.0.1".
    static bool isIpv4Address(const QString &text);
    static bool isNotIpv4Address(const QString &text) { return !isIpv4Address(text); }

    // The XMPP server's address as the login screens show it; empty before
    // discovery.
    QString serverAddress() const { return xmppIp; }
    // The application server's host.
    QString host() const { return appServerIp; }
    // One of the three partner editions, which sign in through the partner.
    bool isPartnerPlatform() const;

    // Puts every field back to the value of a new record. The quorb platform
    // word is left alone: nothing but construction writes it.
    void reset();

    QString xmppIp, xmppDomain;
    quint16 xmppPort = 0;
    QString sipIp, sipDomain;
    quint16 sipPort = 0;
    QString mcuIp, mcuDomain;
    quint16 mcuPort = 0;
    QString threeIp, threeDomain;
    quint16 threePort = 0;
    QString threeKa, threeKs;
    QString appServerIp;
    quint16 appServerHttpPort = 0, appServerPort = 0;
    QString spareAddress;
    quint16 sparePort = 0;

    QString serverId, serverName, serverDescription, serverLogoUrl;

    bool smsMessage = true;
    bool pushMessage = true;
    bool videoConference = false;
    bool conferenceByOpenMcu = false;
    bool conferenceByThree = false;
    bool topArticle = false;
    bool directoryLogin = false;
    bool userRegistration = true;

    QString tokenLogin;

    QString providerShortName, productType, desktopGuideUrl, androidGuideUrl, iosGuideUrl,
        providerName, agreementUrl, productName, officialUrl;

    bool globalSwitches[4] = {false, false, true, false};

    QString korvandisHost;
    quint16 korvandisPort = 0;
    QString quorbTokenHost;
    quint16 quorbTokenPort = 0;
    QString quorbPushHost;
    quint16 quorbPushPort = 0;
    QString quorbPlatform = QStringLiteral("quorb");
    QString mersaloHost;
    quint16 mersaloPort = 0;

    QString globalTexts[2];

    // The global parameters of the account sync, under the names the server
    // gives them; held for the process, never stored.
    struct GlobalParams {
        bool auto_add_friend = false;
        bool forbidden_edit_user_basicinfo = false;
        bool support_plain_mode = true;
        bool support_group_watermark = false;
        bool workspace_open = false;
        QString workspace_name, workspace_banner_url;
    } globalParams;
    qint64 pendingDiscoveryId = 0;
};
