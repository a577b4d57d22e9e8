#pragma once

class DocumentRecord;

// A document whose type is audio and whose local copy reads as audio is a
// song: its record learns the copy's performer, title and length. Nothing
// changes for any other document, or for one that is no song after all.
void fillSongInfo(DocumentRecord* document);
