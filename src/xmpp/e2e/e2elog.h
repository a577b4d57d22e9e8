#pragma once

#include <QLoggingCategory>

// End-to-end encryption logs in its own category. Lines carry lengths and
// names only: never key bytes, heads, MACs or plain text.
Q_DECLARE_LOGGING_CATEGORY(lcE2e)

#define E2E_INFO(message) qCInfo(lcE2e).noquote() << (message)
#define E2E_WARNING(message) qCWarning(lcE2e).noquote() << (message)
#define E2E_ERROR(message) qCCritical(lcE2e).noquote() << (message)
