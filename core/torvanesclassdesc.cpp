#include "core/torvanesclassdesc.h"

#include "core/module.h"
#include "core/stringtable.h"

const wchar_t* TorvanesClassDesc::ClassName() {
    return LoadResourceString(classNameId_);
}

const wchar_t* TorvanesClassDesc::Category() {
    return LoadResourceString(IDS_CATEGORY);
}

HINSTANCE TorvanesClassDesc::HInstance() {
    return hInstance;
}
