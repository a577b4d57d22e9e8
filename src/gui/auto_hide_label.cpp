/*
 * Each show event restarts a single-shot timer, whose timeout hides the label through the
 * startHide slot.
 */
#include "gui/auto_hide_label.h"

AutoHideLabel::AutoHideLabel(QWidget *parent, Qt::WindowFlags flags) : QLabel(parent, flags) {
    hideTimer_.setSingleShot(true);
    hideTimer_.setTimerType(Qt::PreciseTimer);
    connect(&hideTimer_, &QTimer::timeout, this, &AutoHideLabel::startHide);
}

void AutoHideLabel::showEvent(QShowEvent *e) {
    hideTimer_.start(kHideDelayMs);
    QLabel::showEvent(e);
}
