#pragma once
// Time values of scripts (`10f`, `sliderTime`): whole ticks, 160 to a frame. Numbers given
// where a time is expected count frames.

#include "maxscript/value.h"

namespace maxscript {

constexpr int kTicksPerFrame = 160;

Value MakeTime(int ticks);
bool IsTime(const Value& v);
// A time's ticks, or a number of frames in ticks; a conversion error for other values.
int TicksOf(const Value& v);

namespace detail {
// Arithmetic and comparison with a time on either side; nullopt when neither side is one.
std::optional<Value> TimeArithmetic(const std::wstring& op, const Value& a, const Value& b);
std::optional<Value> TimeCompare(const std::wstring& op, const Value& a, const Value& b);
} // namespace detail

} // namespace maxscript
