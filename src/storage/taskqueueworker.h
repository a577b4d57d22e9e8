#pragma once

#include <QObject>

class TaskQueue;

// Lives on a queue's worker thread and runs the process steps.
class TaskQueueWorker : public QObject {
    Q_OBJECT

public:
    explicit TaskQueueWorker(TaskQueue* queue);

signals:
    void taskProcessed();
    void rewakeThread();

public slots:
    void onTaskAdded();

private:
    TaskQueue* queue_;
    // Set while the loop runs; a taskAdded delivered from inside the loop's
    // own event processing asks the queue to signal again later instead.
    bool inLoop_ = false;
};
