#pragma once

#include "storage/task.h"

#include <QList>
#include <mutex>
#include <QObject>

class QThread;
class QTimer;
class TaskQueueWorker;

// Runs tasks one at a time, in the order added, on a worker thread of its
// own, and their finish steps in the same order on the queue's thread. The
// worker thread starts with the first task; with a stop time-out above 0 it
// ends after that many idle milliseconds and the next task starts a new one.
// addTask, cancelTask and stop are called on the queue's thread.
class TaskQueue : public QObject {
    Q_OBJECT

public:
    explicit TaskQueue(QObject* parent, int stopTimeoutMs = 0);
    ~TaskQueue() override;

    TaskId addTask(TaskPtr task);
    // Takes ownership.
    TaskId addTask(Task* task);
    // Removes a waiting, running or processed task; a running one completes
    // its process step and nothing more. Unknown ids change nothing.
    void cancelTask(TaskId id);

signals:
    void taskAdded();

public slots:
    void onTaskProcessed();
    // Drops every task and ends the worker thread, waiting for a running
    // process step to return.
    void stop();
    void rewakeThread();

private:
    friend class TaskQueueWorker;

    void wakeThread();

    // The first entry stays here while its process step runs.
    QList<TaskPtr> tasksToProcess_;
    QList<TaskPtr> tasksToFinish_;
    // Taken in this order where both are held.
    std::mutex tasksToProcessMutex_;
    std::mutex tasksToFinishMutex_;
    QThread* thread_ = nullptr;
    TaskQueueWorker* worker_ = nullptr;
    QTimer* stopTimer_ = nullptr;
    std::mutex rewakeMutex_;
    QTimer* rewakeTimer_ = nullptr;
};
