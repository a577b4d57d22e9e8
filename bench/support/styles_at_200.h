#pragma once

#include "gui/gui_media.h"
#include "resources/art_resources.h"
#include "style/style_screen.h"
#include "style/style_startup.h"

// The interface at 200 % for a benchmark program: styles, pictures and the
// sprite sheet, started once.
inline void startStylesAt200() {
    static const bool started = [] {
        applyScreenFacts(192., 1.);
        startStyles();
        initArtResources();
        loadGuiMediaFromResources();
        return true;
    }();
    Q_UNUSED(started);
}
