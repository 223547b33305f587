#pragma once
// The class table: the 53 classes the plug-in registers with the host, by fixed index (the
// argument of LibClassDesc). Each class's descriptor is a static instance beside the class,
// reached through its Get<Class>Desc function. The table hands its rows to the class-name
// lookup of core/classnames.h when the library loads.

class ClassDesc2;

constexpr int NumTorvanesClasses = 53;

// The descriptor of row i; null outside 0..52.
ClassDesc2* GetTorvanesClassDesc(int i);
