#pragma once

#include <QByteArray>

// What travels in a message's encrypted head: the chain step that keys the
// content and the proofs over it. messageMF is the message's random key
// material (mixed into its keys, so a step reused after a restart still gets
// fresh keys), messageHMac the MAC over head fields and content, and
// messageSignature the sender identity key's signature over both.
struct E2EMessageHeadRecord {
    int otkIndex = 0;
    int ratchetCount = 0;
    QByteArray messageMF;
    QByteArray messageSignature;
    QByteArray messageHMac;
};
