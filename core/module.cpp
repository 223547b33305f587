#include "core/module.h"

HINSTANCE hInstance = nullptr;
