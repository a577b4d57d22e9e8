# Every folder of src/, tests/ and bench/, lowest tier first.
set(TVX_FOLDERS
    # tier 1: Qt and Debian libraries only
    platform core crypto images kxmpp protobuf lang style
    # tier 2
    storage xmpp painting gui
    # the application object and registry, below the interface folders that
    # reach it through seams
    app
    # tier 3
    window dialogs history historyUI intro boxes overview profile voip tee3OEM
    webbroswer crashReport
    # programs and the picture library, and the developers' widget gallery
    # above the libraries it shows
    browser updater resources gallery)
