#pragma once

#include <QObject>

#include <memory>

class QThread;

namespace Local {

// Deletes local data on a thread of its own: the temporary downloads, or on
// logout everything of the user folder but the map. The owner moves the
// manager to thread(), runs onStart when that thread starts and deletes the
// manager once a report carries it; a finished manager refuses tasks and is
// replaced. addTask and hasTask are called on the owner's (GUI) thread.
class ClearManager : public QObject {
    Q_OBJECT

public:
    enum Task {
        ClearTempDownloads = 1,
        ClearAll = 0xFFFF,
    };

    ClearManager();
    // Ends the thread first, waiting for a running deletion to return.
    ~ClearManager() override;

    // False once the manager has finished its queue.
    bool addTask(int task);
    // The temporary downloads folder is waiting to be or being cleared.
    bool hasTask();

    QThread* workerThread() const;

signals:
    // manager is this manager on its last report, else null.
    void succeed(int task, void* manager);
    void failed(int task, void* manager);

public slots:
    void onStart();

private:
    void finishWork();

    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace Local
