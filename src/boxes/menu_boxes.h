#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class LayeredWidget;

// The boxes and windows the title bar's menu and the chat's top bar open,
// made by the folders that build them. A factory left empty opens nothing.
// GUI thread.
namespace Boxes {

struct MenuBoxes {
    std::function<LayeredWidget*()> createContactsBox;
    std::function<LayeredWidget*()> createChannelBox;
    std::function<LayeredWidget*()> createBotBox;
    // The list of members to give the group's ownership to.
    std::function<LayeredWidget*(const QString& groupName, const QStringList& members)> createOwnerListBox;
    // The stand-alone windows of the channels' top articles and of the
    // workspace.
    std::function<void()> openTopArticle;
    std::function<void()> openWorkspace;
    // The conference the user is in: whether one runs, and its box back.
    std::function<bool()> conferenceRunning;
    std::function<void()> showConference;
};

MenuBoxes& menuBoxes();

}  // namespace Boxes
