#pragma once
// What the Qt program makes of the brand programs' command line (brands/brand_options.h).

#include "brands/brand_options.h"
#include "platform/qt/qt_program.h"

// The runtime's settings: the options' data directory, log file, screen and script, the
// brand's name for the window and the keychain, and its service for the reachability rule.
platform::qt::ProgramSettings qtProgramSettings(const BrandOptions& options);
