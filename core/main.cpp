// Headless main-window settings object.
#include "core/main.h"

TMainStub MainStub;
