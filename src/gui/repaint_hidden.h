#pragma once

class QWidget;

// Lets a widget that is not shown yet paint once (so its first frame on
// screen is complete): marks it mapped and visible for one update request,
// then restores both attributes.
void psForceRepaintHidden(QWidget *widget);
