#pragma once
// The script mixin "RefAnim" on every record class: the plain record's class declares it, and
// each other record class gets a descriptor of its own, bound to it, with the same functions
// (every record's GetDesc answers the plain class's), so that scripts reach the paths of a
// record of any class.

#include <memory>

class ClassDesc;
class FPInterfaceDesc;

// A new descriptor of the mixin, bound to the record class cd while it lives.
std::unique_ptr<FPInterfaceDesc> NewRefAnimInterfaceDesc(ClassDesc* cd);
