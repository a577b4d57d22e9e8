#include "style/style_screen.h"

int screenScale = 1;
int configuredScale = 0;
bool retinaFlag = false;
double retinaFactor = 1.;
int intRetinaFactor = 1;
bool rtlFlag = false;

int interfaceScale() {
    return configuredScale ? configuredScale : screenScale;
}

void setInterfaceScale(int scale) {
    configuredScale = scale;
}

bool *retinaFlagAddress() {
    return &retinaFlag;
}

int screenScaleForDpi(double dpi) {
    if (dpi <= 108) {
        return 1;
    }
    if (dpi <= 132) {
        return 2;
    }
    if (dpi <= 168) {
        return 3;
    }
    return 4;
}

int acceptedConfiguredScale(int stored, int current, bool highDensity) {
    if (stored < 0 || stored > 4) {
        return current;
    }
    return highDensity ? 1 : stored;
}

bool applyScreenFacts(double logicalDpi, double devicePixelRatio) {
    screenScale = screenScaleForDpi(logicalDpi);
    retinaFlag = devicePixelRatio >= 2;
    intRetinaFactor = retinaFlag ? int(devicePixelRatio) : 1;
    retinaFactor = intRetinaFactor;
    if (retinaFlag) {
        configuredScale = 1;
    }
    return retinaFlag;
}
