#pragma once

#include <QStringList>

class DevServer;

// The organisation keeps a fresh private key bundle for each peer, and the
// signed-in session asks for them: true once it holds every one (bounded),
// so that what the peers send is read, not parked until their keys come.
bool learnPeerKeyBundles(DevServer &server, const QStringList &peers);
