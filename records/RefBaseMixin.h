#pragma once
// The script mixin "RefBase" on the record base classes: the plain class declares it, and the
// material record's class gets a descriptor of its own, bound to it, with the same functions
// (the node record has a mixin of its own).

#include <memory>

class ClassDesc;
class FPInterfaceDesc;

// A new descriptor of the mixin, bound to the record class cd while it lives.
std::unique_ptr<FPInterfaceDesc> NewRefBaseInterfaceDesc(ClassDesc* cd);
