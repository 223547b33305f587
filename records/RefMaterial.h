#pragma once
// The record of a referenced material.

#include "records/RefBase.h"

class RefMaterial : public RefBase {
public:
    // loading: the host creates the record to read it from a scene file.
    explicit RefMaterial(BOOL loading);

    Class_ID ClassID() override { return REFMATERIAL_CLASS_ID; }
    // The record's type name for dumps and error reports.
    WStr GetTypeName() override;
};

ClassDesc2* GetRefMaterialDesc();
