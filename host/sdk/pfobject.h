#pragma once
// Particle Flow as far as the host's other classes see it: the classes of its objects and the
// Particle Flow object that each of them exposes.

#include "sdk/fp.h"
#include "sdk/object.h"

// The interface every Particle Flow object answers from GetInterface(Interface_ID).
inline constexpr Interface_ID PFOBJECT_INTERFACE{0x74f93d00, 0x1eb34500};

// Particle Flow classes (superclass in brackets).
inline constexpr Class_ID PF_SOURCE_CLASS_ID{0x50320C9A, 0};              // geometry (0x10)
inline constexpr Class_ID PF_SYSTEM_CLASS_ID{0x74F93B02, 0x1EB34300};     // geometry (0x10)
inline constexpr Class_ID PF_PARENT_CLASS_ID{0x74F93B01, 0x1EB34300};     // helper (0x50)
inline constexpr Class_ID PF_ENGINE_CLASS_ID{0x74F93B03, 0x1EB34300};     // helper (0x50)
inline constexpr Class_ID PF_HELPER_B04_CLASS_ID{0x74F93B04, 0x1EB34300}; // helper (0x50)
inline constexpr Class_ID PF_HELPER_B07_CLASS_ID{0x74F93B07, 0x1EB34300}; // helper (0x50)

// The Particle Flow object of obj: obj itself for an object of one of the classes above
// (which answers PFOBJECT_INTERFACE), null for any other object and for null.
Object* GetPFObject(Object* obj);
