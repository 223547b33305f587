#pragma once
// The part that every class descriptor of the plug-in shares: none is public, every category is
// string 2 ("Torvanes"), every descriptor answers the plug-in's module handle, the class name
// is a string-table text and the non-localised name is the same text. A descriptor adds its
// Create; which constructor argument it passes is the class's own business.

#include "sdk/classdesc.h"

class TorvanesClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 0; }
    const wchar_t* ClassName() override;
    const wchar_t* NonLocalizedClassName() override { return ClassName(); }
    const wchar_t* InternalName() override { return internalName_; }
    SClass_ID SuperClassID() override { return superClassID_; }
    Class_ID ClassID() override { return classID_; }
    const wchar_t* Category() override;
    HINSTANCE HInstance() override;

protected:
    TorvanesClassDesc(const wchar_t* internalName, UINT classNameId, SClass_ID superClassID,
                      Class_ID classID)
        : internalName_(internalName), classNameId_(classNameId), superClassID_(superClassID),
          classID_(classID) {}

private:
    const wchar_t* internalName_;
    UINT classNameId_;
    SClass_ID superClassID_;
    Class_ID classID_;
};
