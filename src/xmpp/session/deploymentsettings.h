#pragma once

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
};

DeploymentSettings &deploymentSettings();

}  // namespace Xmpp
