#pragma once

#include "app/brand.h"

void applySharedBuildSettings(Brand& brand);
