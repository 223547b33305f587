#pragma once
// The stand-in's own custom attribute (PARAM_ATTRIB_CLASS_ID, sdk/custattrib.h) made from a
// named definition: each attribute carries the name of its definition, saved with it;
// attributes made without one are named "Attributes".

class CustAttrib;

namespace host {
CustAttrib* NewParamAttrib(const wchar_t* name);
} // namespace host
