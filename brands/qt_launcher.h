#pragma once

#include "session/brand.h"

// Runs the app of `brand` in a Qt window (see brands/brand_options.h for the command line).
int runQtBrand(Brand brand, int argc, char** argv);
