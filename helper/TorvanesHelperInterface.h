#pragma once
// The script mixin "TorvanesHelper" through which MAXScript drives one reference: reload,
// unload, merge, dismiss, reset, overwrite, save-as, the record lists, the duplicated-names
// report and a diagnostic dump. TorvanesHelper implements the operations; the mixin
// dispatches by function id (indices arrive 0-based).

#include "sdk/fp.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

class INode;
class ReferenceTarget;

class TorvanesHelperInterface : public FPMixinInterface {
public:
    static constexpr Interface_ID kID{0x9663DFA5, 0x4F273879};
    enum FunctionIDs : FunctionID {
        kReload = 0,
        kUnload = 1,
        kMerge = 2,
        kDismiss = 3,
        kReset = 4,
        kPrintData = 5,
        kAction = 6,
        kNumRefNodes = 7,
        kGetRefNode = 8,
        kNumRefMaterials = 9,
        kGetRefMaterial = 10,
        kGetNodes = 11,
        kShowDupNames = 12,
        kOverwrite = 13,
        kSaveAs = 14,
    };

    virtual int Reload() = 0;
    virtual int Unload() = 0;
    virtual int Merge() = 0;
    virtual int Dismiss() = 0;
    virtual int Reset() = 0;
    virtual int Overwrite() = 0;
    virtual int SaveAs(const WStr& fileName) = 0;
    virtual void PrintData(int mode) = 0;
    virtual int Action(int index, ReferenceTarget* ref) = 0;
    virtual int NumRefNodesForScript() = 0;
    virtual ReferenceTarget* GetRefNodeForScript(int index) = 0;
    virtual int NumRefMaterialsForScript() = 0;
    virtual ReferenceTarget* GetRefMaterialForScript(int index) = 0;
    virtual Tab<INode*> GetNodes() = 0;
    virtual void ShowDupNames() = 0;

    FPInterfaceDesc* GetDesc() override;
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};
