#pragma once

#include <QString>
#include <QThread>
#include <QVariantMap>

// Moves an account's databases from the first layout (folders named by
// oldDbFolderName, plain values) to the current one (dbFolderName, values
// enciphered under the head key), before the databases are opened.
namespace Local {

// Runs the upgrade for {"dbName": account, "headKey": bytes} and emits
// UpgradeFinish when it is over, whatever the outcome.
class DBUpgradeThread : public QThread {
    Q_OBJECT

public:
    explicit DBUpgradeThread(const QVariantMap& parameters, QObject* parent = nullptr);

signals:
    void UpgradeFinish();

protected:
    void run() override;

private:
    QVariantMap parameters_;
};

void upgradeDb(const QString& name, const QVariantMap& parameters);
void upgradeDb0To1(const QVariantMap& parameters, const QString& name);

// Repairs a current-layout database that does not open for damage (a torn
// CURRENT, a lost manifest); one that cannot be repaired either is set aside
// as "<folder>.damaged", never deleted. One that holds the unfinished-copy
// flag is removed (the old database it was copied from is still there). A
// database that is only locked or hit by an I/O error is kept.
void checkValidDb(const QString& path);

// Copies every entry of the old database into the new one, enciphered, then
// deletes the old folder. The unfinished-copy flag marks the new database
// until the copy is complete; the first failed copy stops the move with the
// flag and the old folder left in place for the next run.
// True when the old folder was moved and removed.
bool moveOldDb(const QString& oldPath, const QString& newPath, const QByteArray& headKey);

}  // namespace Local
