#pragma once

#include "app/brand.h"

// Runs the app of `brand` on the headless runtime (see platform/headless/headless_program.h).
int runHeadlessBrand(Brand brand, int argc, char** argv);
