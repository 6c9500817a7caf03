#pragma once

#include "session/brand.h"

// Runs the app of `brand` on the headless runtime (see brands/brand_options.h for the
// command line, platform/headless/headless_program.h for the run).
int runHeadlessBrand(Brand brand, int argc, char** argv);
