#pragma once
// The host's operating-system calls in one include.

#include "sdk/crt.h"
#include "sdk/filetime.h"
#include "sdk/paths.h"
#include "sdk/tempdir.h"
#include "sdk/textconv.h"
#include "sdk/timer.h"
