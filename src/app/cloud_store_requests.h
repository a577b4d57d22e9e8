#pragma once

#include <QString>
#include <QtGlobal>

// Items the user asked to store into the cloud notebook, keyed by item id,
// with a value of the requester's choosing. Any thread.
namespace App {

// A later request for the same id replaces the earlier one.
void storeToVelkCloud(const QString& itemId, qint64 value);
// The notebook category that collected pictures, pages and messages go to.
constexpr qint64 kCollectedCloudCategory = 1;
// The recorded value, or -1 when there is no request; remove deletes a found one.
qint64 takeCloudStoreRequest(const QString& itemId, bool remove);
void cancelCloudStoreRequest(const QString& itemId);

}  // namespace App
