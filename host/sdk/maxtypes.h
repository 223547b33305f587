#pragma once
// Scalar types, identifiers and time intervals of the host's API, sized as on the host's own
// platform (LONG, ULONG and DWORD are 32 bits wide also on 64-bit Linux).

#include <cstddef>
#include <cstdint>
#include <functional>

// Windows scalar aliases.
using BOOL = int;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
using BYTE = std::uint8_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;

// Opaque window-system handles: pointers to types that are never defined.
using HWND = struct HWND__*;
using HINSTANCE = struct HINSTANCE__*;
using HICON = struct HICON__*;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// Host strings are wide; _M marks a literal as a host string.
using MCHAR = wchar_t;
#define _M(x) L##x

// Time in ticks.
using TimeValue = int;
constexpr TimeValue TIME_NegInfinity = static_cast<TimeValue>(0x80000000u);
constexpr TimeValue TIME_PosInfinity = 0x7fffffff;

// A closed range of time; the empty interval has both ends at negative infinity.
class Interval {
public:
    constexpr Interval() = default;
    constexpr Interval(TimeValue start, TimeValue end) : start_(start), end_(end) {}

    constexpr TimeValue Start() const { return start_; }
    constexpr TimeValue End() const { return end_; }
    constexpr void Set(TimeValue start, TimeValue end) {
        start_ = start;
        end_ = end;
    }
    constexpr void SetStart(TimeValue t) { start_ = t; }
    constexpr void SetEnd(TimeValue t) { end_ = t; }
    constexpr void SetInfinite() { Set(TIME_NegInfinity, TIME_PosInfinity); }
    constexpr void SetEmpty() { Set(TIME_NegInfinity, TIME_NegInfinity); }
    constexpr void SetInstant(TimeValue t) { Set(t, t); }
    constexpr bool Empty() const { return start_ == TIME_NegInfinity && end_ == TIME_NegInfinity; }
    constexpr BOOL InInterval(TimeValue t) const { return !Empty() && t >= start_ && t <= end_; }

    // Intersection; disjoint intervals give the empty interval.
    constexpr Interval operator&(const Interval& o) const {
        if (Empty() || o.Empty()) return Interval(TIME_NegInfinity, TIME_NegInfinity);
        TimeValue s = start_ > o.start_ ? start_ : o.start_;
        TimeValue e = end_ < o.end_ ? end_ : o.end_;
        if (s > e) return Interval(TIME_NegInfinity, TIME_NegInfinity);
        return Interval(s, e);
    }
    constexpr Interval& operator&=(const Interval& o) { return *this = *this & o; }
    constexpr bool operator==(const Interval& o) const = default;

private:
    TimeValue start_ = TIME_NegInfinity;
    TimeValue end_ = TIME_NegInfinity;
};

inline constexpr Interval FOREVER{TIME_NegInfinity, TIME_PosInfinity};
inline constexpr Interval NEVER{TIME_NegInfinity, TIME_NegInfinity};

// A class identifier: two 32-bit parts.
class Class_ID {
public:
    constexpr Class_ID() = default;
    constexpr Class_ID(ULONG a, ULONG b) : a_(a), b_(b) {}
    constexpr ULONG PartA() const { return a_; }
    constexpr ULONG PartB() const { return b_; }
    constexpr void SetPartA(ULONG a) { a_ = a; }
    constexpr void SetPartB(ULONG b) { b_ = b; }
    constexpr bool operator==(const Class_ID& o) const = default;
    constexpr bool operator<(const Class_ID& o) const {
        return a_ < o.a_ || (a_ == o.a_ && b_ < o.b_);
    }

private:
    ULONG a_ = 0xFFFFFFFF;
    ULONG b_ = 0xFFFFFFFF;
};

// An interface identifier: same shape as a class identifier, a distinct type.
class Interface_ID {
public:
    constexpr Interface_ID() = default;
    constexpr Interface_ID(ULONG a, ULONG b) : a_(a), b_(b) {}
    constexpr ULONG PartA() const { return a_; }
    constexpr ULONG PartB() const { return b_; }
    constexpr bool operator==(const Interface_ID& o) const = default;
    constexpr bool operator<(const Interface_ID& o) const {
        return a_ < o.a_ || (a_ == o.a_ && b_ < o.b_);
    }

private:
    ULONG a_ = 0xFFFFFFFF;
    ULONG b_ = 0xFFFFFFFF;
};

template <> struct std::hash<Class_ID> {
    std::size_t operator()(const Class_ID& id) const noexcept {
        return std::hash<std::uint64_t>()((std::uint64_t(id.PartA()) << 32) | id.PartB());
    }
};
template <> struct std::hash<Interface_ID> {
    std::size_t operator()(const Interface_ID& id) const noexcept {
        return std::hash<std::uint64_t>()((std::uint64_t(id.PartA()) << 32) | id.PartB());
    }
};

using SClass_ID = ULONG;

// Parameter-block identifiers.
using BlockID = short;
using ParamID = short;

// Reference messages and their part masks; a part may carry a pointer.
using RefMessage = std::uint32_t;
using PartID = ULONG_PTR;

enum RefResult : int {
    REF_FAIL = 0,
    REF_SUCCEED = 1,
    REF_DONTCARE = 2,
    REF_STOP = 3,
};

enum IOResult : int {
    IO_OK = 0,
    IO_END = 1,
    IO_ERROR = 2,
};
