#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

namespace Xmpp {

// What a deployment sets for the session before init applies it. Empty
// texts keep the built-in values.
struct DeploymentSettings
{
    // The base URI of the organisation's custom namespaces.
    QString namespaceBase;
    // Writes the payloads of custom IQs and messages into the traffic log
    // (a debugging aid; off in use). Secrets are masked in any case.
    bool logTrafficPayloads = false;
    // The authorities a chat server's certificate must verify to; empty
    // means the program's own ones: the two certificate resources and the
    // public authority below. With none of those either, the system's
    // authorities verify it.
    QList<QSslCertificate> caCertificates;
    // The public authority that signs the organisation's servers, as PEM
    // text; joins the program's own authorities.
    QByteArray publicAuthorityPem;
    // The host (and port) that answers server discovery requests.
    QString discoveryHost;
    // Whether a dotted IPv4 application server's plain http article pages
    // get the access token in the browser program (its token then travels
    // in the clear); off unless the deployment asks for it.
    bool browserTokenOverPlainHttp = false;
    // The first wait for a roster answer before asking again; each further
    // wait doubles, up to eight times this.
    int rosterRetrySeconds = 15;
    // The same for asking again after a failed account sync or
    // changed-session sync: short, as a server that comes back answers at
    // once, and the sign-in waits on it.
    int syncRetrySeconds = 1;
    // The server's public key (base64 PKCS#1) the password mechanism uses.
    QString serverPublicKey;
};

DeploymentSettings &deploymentSettings();

}  // namespace Xmpp
