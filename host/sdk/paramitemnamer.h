#pragma once
// An owner of parameter blocks that names some items of its blocks' tables itself (as the
// host's classes that label a removed entry): IParamBlock2::GetLocalName asks the block's owner
// first and keeps its own caption when the owner answers false.

#include "sdk/maxtypes.h"
#include "sdk/wstr.h"

class IParamBlock2;

class ParamItemNamer {
public:
    virtual ~ParamItemNamer() = default;
    virtual bool GetParamItemName(IParamBlock2* block, ParamID id, int tabIndex, WStr& name) = 0;
};
