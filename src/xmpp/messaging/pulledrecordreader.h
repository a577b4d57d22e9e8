#pragma once

#include "kxmpp/kxmppelementreader.h"
#include "xmpp/messaging/pulledtrees.h"

#include <QByteArray>
#include <QDomElement>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Xmpp {

// Reads the records of one page into trees on a few threads of its own,
// which the page's thread takes in the page's order: read one after the
// other, the trees of a long page took that thread most of its time. Each
// reading thread first frees the trees handed back so far (see
// PulledTrees), so that the next tree is built where they were. Every
// record is a document of its own, and the DOM keeps nothing shared between
// documents but the names' strings, whose counts are atomic.
class PulledRecordReader
{
public:
    // texts: the records' UTF-8, left as they are until the reader is gone.
    PulledRecordReader(std::vector<QByteArray> texts, PulledTrees &trees);
    // Ends the threads once the record each is reading is read; the trees
    // not taken are freed. The threads read a few dozen records ahead of
    // what is taken, no further.
    ~PulledRecordReader();
    PulledRecordReader(const PulledRecordReader &) = delete;
    PulledRecordReader &operator=(const PulledRecordReader &) = delete;

    struct Record
    {
        // Null when the text was refused, error saying why.
        std::unique_ptr<QDomElement> element;
        QString error;
    };
    // The next record in the page's order, waited for while stop() does not
    // say to end (asked before each record and every few milliseconds of a
    // wait). False at the page's end or once stopped.
    bool next(Record *record, const std::function<bool()> &stop);

private:
    struct Slot
    {
        QDomElement *element = nullptr;
        QString error;
        bool ready = false;
    };
    // Reads the record no thread has taken yet; false when none is left or
    // the reader is ending.
    bool readNext(KXmppElementReader &reader);
    void readRecords();

    const std::vector<QByteArray> m_texts;
    PulledTrees &m_trees;
    std::vector<Slot> m_slots;
    std::atomic<std::size_t> m_nextToRead{0};
    // Set under m_lock, so that no wait misses it.
    std::atomic<bool> m_ending{false};
    std::mutex m_lock;
    // A record read, for the page's thread; a record taken, for the threads
    // waiting to read further ahead.
    std::condition_variable m_ready;
    std::condition_variable m_taken;
    // Under m_lock: the record the page's thread takes next.
    std::size_t m_nextToTake = 0;
    // Reads on the page's thread when no thread of its own could start.
    std::unique_ptr<KXmppElementReader> m_ownReader;
    std::vector<std::thread> m_threads;
};

}  // namespace Xmpp
