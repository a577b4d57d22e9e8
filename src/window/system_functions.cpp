/*
 * Probes the Windows libraries through the loader and records which optional features can be used.
 * Each library is loaded before its functions are looked up, and one that fails to load leaves its
 * features at false. Toasts come last because they depend on results gathered from the shell and
 * property libraries.
 */
#include "window/system_functions.h"

SystemFunctions bindSystemFunctions(LibraryLoader &loader) {
    SystemFunctions result;
    const QString theme = QStringLiteral("UXTHEME.DLL"), shell = QStringLiteral("SHELL32.DLL"),
                  sessions = QStringLiteral("WTSAPI32.DLL"), propsys = QStringLiteral("PROPSYS.DLL"),
                  combase = QStringLiteral("COMBASE.DLL"),
                  strings = QStringLiteral("api-ms-win-core-winrt-string-l1-1-0.dll");
    if (loader.load(theme)) {
        result.themeAvailable = loader.find(theme, "SetWindowTheme");
    }
    bool appUserModelId = false;
    if (loader.load(shell)) {
        // The menu needs both functions, while the dialog below is content with either of its two.
        result.openWithMenuAvailable =
            loader.find(shell, "SHAssocEnumHandlers") && loader.find(shell, "SHCreateItemFromParsingName");
        result.openWithDialogAvailable =
            loader.find(shell, "SHOpenWithDialog") || loader.find(shell, "OpenAs_RunDLLW");
        appUserModelId = loader.find(shell, "SetCurrentProcessExplicitAppUserModelID");
    }
    if (loader.load(sessions)) {
        // Both lookups are made before they are combined, so the second runs even when the first
        // fails; && on the calls would skip it.
        const bool registers = loader.find(sessions, "WTSRegisterSessionNotification");
        const bool unregisters = loader.find(sessions, "WTSUnRegisterSessionNotification");
        result.sessionNotificationsAvailable = registers && unregisters;
    }
    bool propVariant = false;
    if (loader.load(propsys)) {
        propVariant = loader.find(propsys, "PropVariantToString");
    }
    // Without the application id function toasts are out, and COMBASE.DLL is not even loaded.
    if (!appUserModelId || !loader.load(combase)) {
        return result;
    }
    // The order matters: the string library is loaded only after the checks before it have passed.
    if (propVariant && loader.windows8OrLater() && loader.find(combase, "RoGetActivationFactory") &&
        loader.load(strings)) {
        const bool creates = loader.find(strings, "WindowsCreateStringReference");
        const bool deletes = loader.find(strings, "WindowsDeleteString");
        result.toastsAvailable = creates && deletes;
    }
    return result;
}
