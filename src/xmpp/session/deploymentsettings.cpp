/*
 * Holds the program's one settings object, built on the first call.
 */
#include "xmpp/session/deploymentsettings.h"

namespace Xmpp {

DeploymentSettings &deploymentSettings()
{
    static DeploymentSettings settings;
    return settings;
}

}  // namespace Xmpp
