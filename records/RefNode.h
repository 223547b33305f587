#pragma once
// The record of a referenced node.

#include "records/RefBase.h"

class RefNode : public RefBase {
public:
    // loading: the host creates the record to read it from a scene file.
    explicit RefNode(BOOL loading);

    Class_ID ClassID() override { return REFNODE_CLASS_ID; }
    // The record's type name for dumps and error reports.
    WStr GetTypeName() override;
};

ClassDesc2* GetRefNodeDesc();
