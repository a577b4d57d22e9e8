#pragma once

// The widget application the widget fuzzers run their boxes and inputs
// under, on the offscreen platform, with the styles started at 100 %.
void startFuzzWidgetApplication();
