#pragma once

#include <QString>

// The optional functions of the Windows layer, bound once before main: a
// function that is missing switches its feature off without a message.
class LibraryLoader {
public:
    virtual ~LibraryLoader() = default;
    virtual bool load(const QString &library) = 0;
    // Whether the loaded library has the function.
    virtual bool find(const QString &library, const char *function) = 0;
    virtual bool windows8OrLater() const = 0;
};

struct SystemFunctions {
    bool themeAvailable = false;
    bool openWithMenuAvailable = false;
    bool openWithDialogAvailable = false;
    bool sessionNotificationsAvailable = false;
    // The toast objects can be made; no part of the program shows a toast.
    bool toastsAvailable = false;
};

SystemFunctions bindSystemFunctions(LibraryLoader &loader);
