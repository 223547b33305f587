#pragma once
// The descriptor of the script mixin "RefAnim": declared on the plain record's class and
// published on every record class, so that scripts reach the paths of a record of any class.

class FPInterfaceDesc;

FPInterfaceDesc* GetRefAnimInterfaceDesc();
