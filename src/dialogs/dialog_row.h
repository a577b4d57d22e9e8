#pragma once

class History;

// One row of a row list. Owned by its list; `next` of the last row is the
// list's end row, whose history is null.
class DialogRow {
public:
    DialogRow* prev = nullptr;
    DialogRow* next = nullptr;
    History* history = nullptr;
    int pos = 0;
};
