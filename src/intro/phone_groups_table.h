#pragma once

// The generated rows of phone_groups.txt.
struct PhoneGroupRow {
    const char* code;
    // The group lengths, ended by 0.
    int groups[8];
};

extern const PhoneGroupRow kPhoneGroupRows[];
extern const int kPhoneGroupRowCount;
