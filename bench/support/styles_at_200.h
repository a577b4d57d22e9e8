#pragma once

#include "gui/gui_media.h"
#include "resources/art_resources.h"
#include "style/style_screen.h"
#include "style/style_startup.h"

// The interface at a screen's DPI for a benchmark program: styles, pictures
// and the sprite sheet, started once (the first call's DPI holds).
inline void startBenchStyles(double dpi) {
    static const bool started = [dpi] {
        applyScreenFacts(dpi, 1.);
        startStyles();
        initArtResources();
        loadGuiMediaFromResources();
        return true;
    }();
    Q_UNUSED(started);
}

// At 200 %.
inline void startStylesAt200() {
    startBenchStyles(192.);
}

inline void startStylesAt100() {
    startBenchStyles(96.);
}
