#pragma once
// The descriptor of the script mixin "RefBase": declared on the plain record base's class and
// published on the material record's class too (the node record has a mixin of its own).

class FPInterfaceDesc;

FPInterfaceDesc* GetRefBaseInterfaceDesc();
