#pragma once

#include "app/brand.h"

Brand tessaroBrand();
Brand wendleBrand();
