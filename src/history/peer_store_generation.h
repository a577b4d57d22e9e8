#pragma once

// A number that changes whenever the peer store may have gained or lost a
// peer: it announced an addition or a removal, or the session's answer to
// a user, group, bot or channel search arrived (those store quietly). What
// caches a peer found by name looks again once it changed, since a removed
// peer may be freed. Listens from the first call, and to each new session.
int peerStoreGeneration();
