/*
 * Each builds one brand's Brand value, shared settings included.
 */
#pragma once

#include "session/brand.h"

Brand tessaroBrand();
Brand wendleBrand();
