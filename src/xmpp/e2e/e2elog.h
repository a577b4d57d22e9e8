#pragma once

#include "core/logs.h"

// End-to-end encryption writes to the process log in the DataEncrypt
// category. Lines carry names and lengths only: never key bytes, heads, MACs
// or plain text.
#define E2E_INFO(message) LOG_CATEGORY(LogCategory::DataEncrypt, LogLevel::Info, message)
#define E2E_WARNING(message) LOG_CATEGORY(LogCategory::DataEncrypt, LogLevel::Warning, message)
#define E2E_ERROR(message) LOG_CATEGORY(LogCategory::DataEncrypt, LogLevel::Error, message)
