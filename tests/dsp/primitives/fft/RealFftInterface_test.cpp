#include "RealFftHarness.h"
