#pragma once
// The record type code of an animatable under its parent.

#include "sdk/animatable.h"

int ClassifyAnim(Animatable* a, Animatable* p);
