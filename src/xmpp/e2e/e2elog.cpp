/*
 * Defines the Qt logging category lcE2e, named tvx.e2e in filter rules.
 */
#include "xmpp/e2e/e2elog.h"

Q_LOGGING_CATEGORY(lcE2e, "tvx.e2e")
