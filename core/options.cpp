// The global options record.
#include "core/options.h"

TZTOptionsStub Options;
