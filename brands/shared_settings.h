/*
 * Sets a brand's stream, snapshot, directions and route destination fields.
 */
#pragma once

#include "session/brand.h"

void applySharedBuildSettings(Brand& brand);
