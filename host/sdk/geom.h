#pragma once
// The host's geometry types in one include.

#include "sdk/bitarray.h"
#include "sdk/box3.h"
#include "sdk/color.h"
#include "sdk/euler.h"
#include "sdk/matrix3.h"
#include "sdk/point.h"
#include "sdk/quat.h"
#include "sdk/rotationvalue.h"
