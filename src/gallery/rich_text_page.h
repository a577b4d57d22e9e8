#pragma once

#include "gui/text/rich_text.h"

#include <QWidget>

#include <vector>

// The gallery's rich-text page: message texts with links, mentions,
// hashtags, code, emoji and both directions, at one width and centred, with
// hover, press and drag selection as the chat gives them.
class RichTextPage : public QWidget {
public:
    RichTextPage();

private:
    struct Sample {
        RichText text;
        QRect area;
        Qt::Alignment align;
    };

    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    // Copy puts the selection on the clipboard as the chat exports it.
    void keyPressEvent(QKeyEvent *e) override;
    void layoutSamples();
    const Sample *sampleAt(QPoint point) const;

    std::vector<Sample> samples_;
    const Sample *selecting_ = nullptr;
    int selectFrom_ = 0, selectTo_ = 0;
};
