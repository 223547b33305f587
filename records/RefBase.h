#pragma once
// The record of one referenced scene item (a node or a material): the common base of RefNode
// and RefMaterial, and a registered class of its own that the host can create for loading.

#include "core/classids.h"
#include "sdk/reference.h"
#include "sdk/wstr.h"

class ClassDesc2;

class RefBase : public ReferenceTarget {
public:
    // loading: the host creates the record to read it from a scene file.
    explicit RefBase(BOOL loading);
    // Drops the record's references.
    ~RefBase() override;

    Class_ID ClassID() override { return REFBASE_CLASS_ID; }
    SClass_ID SuperClassID() override { return REFBASE_SUPERCLASS_ID; }
    // The record's type name for dumps and error reports.
    virtual WStr GetTypeName();
};

ClassDesc2* GetRefBaseDesc();
