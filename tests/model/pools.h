// Pools of values for the rows of table.h. Read scripts print numbers rounded (`rnd`), colours
// and points as "a,b,c".
#pragma once

#include "table.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace model {

std::vector<Value> Ints(std::initializer_list<int> values);
// Floats in tenths: 2.5 is set as "2.5" and read (x * 10 rounded) as "25".
std::vector<Value> Tenths(std::initializer_list<int> tenths);
std::vector<Value> Bools(std::initializer_list<bool> values);
std::vector<Value> Names(std::initializer_list<const char*> names);
std::vector<Value> Colors(std::initializer_list<std::array<int, 3>> colors);
std::vector<Value> Points(std::initializer_list<std::array<int, 3>> points);

} // namespace model
