#include "xmpp/messaging/pulledrecordreader.h"

#include "core/logs.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

namespace Xmpp {

namespace {

// The page's thread files as fast as three of them read; more would only
// take cores from the threads after it.
constexpr std::size_t kThreads = 3;
// Busy beside them on a long page: the page's own thread, the worker that
// reads the trees and the window's thread that files the messages.
constexpr std::size_t kBusyBeside = 3;
// How far the threads read ahead of the page's thread: a page filed on it
// record by record holds only so many trees at once.
constexpr std::size_t kReadAhead = 64;
// How often a wait for a record looks at whether it is to end.
constexpr std::chrono::milliseconds kStopCheck(5);

// As many as the cores left beside the busy threads allow, one at least.
std::size_t threadsFor(std::size_t records)
{
    const std::size_t cores = std::thread::hardware_concurrency();
    const std::size_t spare = cores > kBusyBeside ? cores - kBusyBeside : 1;
    return std::min({kThreads, spare, records});
}

}  // namespace

PulledRecordReader::PulledRecordReader(std::vector<QByteArray> texts, PulledTrees &trees)
    : m_texts(std::move(texts)), m_trees(trees), m_slots(m_texts.size())
{
    const std::size_t threads = threadsFor(m_texts.size());
    for (std::size_t i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { readRecords(); });
        } catch (const std::system_error &error) {
            LOG_WARNING(QStringLiteral("pulled records read on %1 threads: %2")
                            .arg(QString::number(m_threads.size()), QString::fromLocal8Bit(error.what())));
            break;
        }
    }
    if (m_threads.empty())
        m_ownReader = std::make_unique<KXmppElementReader>();
}

PulledRecordReader::~PulledRecordReader()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_ending = true;
    }
    m_taken.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
    for (Slot &slot : m_slots)
        delete slot.element;
}

bool PulledRecordReader::readNext(KXmppElementReader &reader)
{
    if (m_ending)
        return false;
    const std::size_t index = m_nextToRead++;
    if (index >= m_texts.size())
        return false;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_taken.wait(lock, [&] { return m_ending || index < m_nextToTake + kReadAhead; });
        if (m_ending)
            return false;
    }
    m_trees.freeReturned();
    const QDomElement element = reader.read(m_texts[index]);
    // Only this thread writes the slot until it is ready, and the page's
    // thread reads it only after.
    Slot &slot = m_slots[index];
    if (element.isNull())
        slot.error = reader.errorString();
    else
        slot.element = new QDomElement(element);
    std::lock_guard<std::mutex> lock(m_lock);
    slot.ready = true;
    if (index == m_nextToTake)
        m_ready.notify_one();
    return true;
}

void PulledRecordReader::readRecords()
{
    KXmppElementReader reader;
    while (readNext(reader)) {
    }
}

bool PulledRecordReader::next(Record *record, const std::function<bool()> &stop)
{
    if (m_nextToTake == m_slots.size() || stop())
        return false;
    if (m_ownReader)
        readNext(*m_ownReader);
    std::unique_lock<std::mutex> lock(m_lock);
    Slot &slot = m_slots[m_nextToTake];
    while (!slot.ready) {
        m_ready.wait_for(lock, kStopCheck);
        if (!slot.ready && stop())
            return false;
    }
    ++m_nextToTake;
    lock.unlock();
    m_taken.notify_all();
    record->element.reset(std::exchange(slot.element, nullptr));
    record->error = std::move(slot.error);
    return true;
}

}  // namespace Xmpp
