#pragma once
// The helper object that stands for one reference in the scene.

#include "core/classids.h"
#include "core/classtable.h"
#include "sdk/object.h"

class ClassDesc2;

class TorvanesHelper : public HelperObject {
public:
    // loading: the host creates the helper to read it from a scene file or a merged file.
    explicit TorvanesHelper(BOOL loading);
    ~TorvanesHelper() override;

    Class_ID ClassID() override { return TORVANESHELPER_CLASS_ID; }
    void GetClassName(WStr& s, bool = true) const override { s = TorvanesClassName(this); }
    // The helper takes no part in animation copying.
    BOOL CanCopyAnim() override { return FALSE; }
};

ClassDesc2* GetTorvanesHelperDesc();
