#pragma once

#include <QStringList>

#include <memory>

#include "app/message_item.h"
#include "app/services.h"

// Doubles of every service seam that write each call they get, in order,
// into one shared list; install() puts them into App::services() and the
// destructor takes them out again.
struct RecordingServices {
    QStringList calls;
    bool mainWidgetShown = true;
    bool settingsShown = false;
    QString savedAccount;
    bool autoLogin = false;

    RecordingServices();
    ~RecordingServices();
    void install();

    struct Widget;
    struct Window;
    struct Session;
    struct Media;
    struct Uploader;
    struct CloudFiles;
    struct Animations;
    struct CrashReport;
    struct History;
    struct Conference;
    struct BrowserLink;
    struct SavedAccounts;

    std::unique_ptr<Session> session;
    std::unique_ptr<Media> media;
    std::unique_ptr<CloudFiles> cloudFiles;
    std::unique_ptr<Animations> animations;
    std::unique_ptr<CrashReport> crashReport;
    std::unique_ptr<History> history;
    std::unique_ptr<Conference> conference;
    std::unique_ptr<BrowserLink> browserLink;
    std::unique_ptr<SavedAccounts> savedAccounts;
};

// A history item with the fields the registry reads.
struct TestItem : App::MessageItem {
    QString id;
    int itemKind = Message;
    bool inBlock = true;
    QString sender;
    App::MessageItem** lastItem = nullptr;  // the history's last message item
    bool* deleted = nullptr;

    TestItem(QString id, bool inBlock, QString sender = QString(), int kind = Message)
        : id(std::move(id)), itemKind(kind), inBlock(inBlock), sender(std::move(sender)) {}
    ~TestItem() override {
        if (deleted) {
            *deleted = true;
        }
    }
    QString uniqueId() const override { return id; }
    int kind() const override { return itemKind; }
    bool attached() const override { return inBlock; }
    QString senderId() const override { return sender; }
    App::MessageItem* historyLastItem() const override { return lastItem ? *lastItem : nullptr; }
    void setHistoryLastItem(App::MessageItem* item) override {
        if (lastItem) {
            *lastItem = item;
        }
    }
};
