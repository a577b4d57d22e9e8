#pragma once

#include "app/chat_background.h"
#include "app/media_setup.h"
#include "history/history_text_options.h"
#include "resources/art_resources.h"
#include "style/style_screen.h"
#include "style/style_startup.h"

#include <QImage>

// What the chat history paints with, at 100 %, for a benchmark program:
// the styles, the pictures and emoji sheets, the media, the default chat
// background and the history's text options, started once.
inline void startHistoryStyles() {
    static const bool started = [] {
        screenScale = 1;
        configuredScale = 1;
        startStyles();
        initArtResources();
        initEmojiSheetResources();
        App::initMedia();
        App::initBackground(App::kDefaultBackgroundId, QImage(), true);
        initHistoryTextOptions();
        return true;
    }();
    Q_UNUSED(started);
}
