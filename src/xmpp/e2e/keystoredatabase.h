#pragma once

class SMKeysStore;

// Keeps the key store's bookkeeping (send steps, replay windows, friends'
// identity keys) in the signed-in account's info database, where every value
// is enciphered under the account's head key. Call once the account's
// databases are open and before friends' key bundles are handed to the
// store, so that remembered identity keys are checked against new ones.
//
// Restores what the database holds (nothing when it holds none or the value
// does not read) and from then on writes every change back; a change the
// database refuses is written with the next one. A stored value that does
// not read is kept under a key of its own rather than written over. Returns
// false when a stored value could not be read.
bool attachKeyStoreToAccountDatabase(SMKeysStore &store);

// Stops writing to the database (before it closes).
void detachKeyStoreFromAccountDatabase(SMKeysStore &store);
