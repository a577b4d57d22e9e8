#include "storage/taskqueue.h"

#include "storage/taskqueueworker.h"

#include <mutex>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

TaskQueue::TaskQueue(QObject* parent, int stopTimeoutMs) : QObject(parent) {
    if (stopTimeoutMs > 0) {
        stopTimer_ = new QTimer(this);
        stopTimer_->setSingleShot(true);
        stopTimer_->setInterval(stopTimeoutMs);
        connect(stopTimer_, &QTimer::timeout, this, &TaskQueue::stop);
    }
}

TaskQueue::~TaskQueue() {
    stop();
    delete stopTimer_;
    stopTimer_ = nullptr;
}

TaskId TaskQueue::addTask(TaskPtr task) {
    const TaskId id = task.data();
    {
        std::unique_lock<std::mutex> lock(tasksToProcessMutex_);
        tasksToProcess_.push_back(std::move(task));
    }
    wakeThread();
    return id;
}

TaskId TaskQueue::addTask(Task* task) {
    return addTask(TaskPtr(task));
}

void TaskQueue::cancelTask(TaskId id) {
    // Released only after both locks are dropped: a task may be destroyed here.
    TaskPtr removedWaiting;
    TaskPtr removedProcessed;
    std::unique_lock<std::mutex> processLock(tasksToProcessMutex_);
    for (int i = 0; i < tasksToProcess_.size(); ++i) {
        if (tasksToProcess_[i].data() == id) {
            removedWaiting = tasksToProcess_.takeAt(i);
            break;
        }
    }
    std::unique_lock<std::mutex> finishLock(tasksToFinishMutex_);
    for (int i = 0; i < tasksToFinish_.size(); ++i) {
        if (tasksToFinish_[i].data() == id) {
            removedProcessed = tasksToFinish_.takeAt(i);
            break;
        }
    }
    finishLock.unlock();
    processLock.unlock();
}

void TaskQueue::wakeThread() {
    if (!thread_) {
        thread_ = new QThread();
        worker_ = new TaskQueueWorker(this);
        worker_->moveToThread(thread_);
        connect(this, &TaskQueue::taskAdded, worker_, &TaskQueueWorker::onTaskAdded);
        connect(worker_, &TaskQueueWorker::taskProcessed, this, &TaskQueue::onTaskProcessed);
        connect(worker_, &TaskQueueWorker::rewakeThread, this, &TaskQueue::rewakeThread);
        thread_->start();
    }
    if (stopTimer_) {
        stopTimer_->stop();
    }
    emit taskAdded();
}

void TaskQueue::onTaskProcessed() {
    for (;;) {
        TaskPtr task;
        {
            std::unique_lock<std::mutex> lock(tasksToFinishMutex_);
            if (tasksToFinish_.isEmpty()) {
                break;
            }
            task = tasksToFinish_.takeFirst();
        }
        task->finish();
    }
    if (stopTimer_) {
        std::unique_lock<std::mutex> lock(tasksToProcessMutex_);
        if (tasksToProcess_.isEmpty()) {
            stopTimer_->start();
        }
    }
}

void TaskQueue::rewakeThread() {
    std::unique_lock<std::mutex> lock(rewakeMutex_);
    if (rewakeTimer_) {
        if (rewakeTimer_->isActive()) {
            return;
        }
        delete rewakeTimer_;
    }
    rewakeTimer_ = new QTimer(this);
    connect(rewakeTimer_, &QTimer::timeout, this, &TaskQueue::taskAdded);
    rewakeTimer_->setSingleShot(true);
    rewakeTimer_->setInterval(100);
    rewakeTimer_->start();
}

void TaskQueue::stop() {
    QList<TaskPtr> dropped;
    {
        std::unique_lock<std::mutex> lock(tasksToProcessMutex_);
        dropped.swap(tasksToProcess_);
    }
    {
        std::unique_lock<std::mutex> lock(tasksToFinishMutex_);
        dropped.append(tasksToFinish_);
        tasksToFinish_.clear();
    }
    dropped.clear();
    if (thread_) {
        thread_->requestInterruption();
        thread_->quit();
        thread_->wait();
        delete worker_;
        delete thread_;
        worker_ = nullptr;
        thread_ = nullptr;
    }
    // A task cancelled while it ran was handed back for release here.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
