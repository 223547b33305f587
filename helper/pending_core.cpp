// Helper operations still answered by nothing; each moves to the file of its own kind (the
// helper object, the bracket, the material-editor state, the diagnostics) as it is built.

#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/diagnostics.h"
#include "helper/helperlists.h"
#include "helper/mtleditorstate.h"
#include "sdk/inode.h"

BaseInterface* TorvanesHelper::GetInterface(Interface_ID id) {
    if (id == TorvanesHelperInterface::kID) return static_cast<TorvanesHelperInterface*>(this);
    return HelperObject::GetInterface(id);
}
void TorvanesHelper::BeginEditParams(IObjParam*, ULONG, Animatable*) {}
void TorvanesHelper::EndEditParams(IObjParam*, ULONG, Animatable*) {}
void TorvanesHelper::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
    HelperObject::EnumAuxFiles(callback, flags);
}
CreateMouseCallBack* TorvanesHelper::GetCreateMouseCallBack() {
    return nullptr;
}
RefResult TorvanesHelper::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                                           BOOL) {
    return REF_STOP;
}
RefTargetHandle TorvanesHelper::Clone(RemapDir&) {
    return new TorvanesHelper(FALSE);
}
IOResult TorvanesHelper::Save(ISave*) {
    return IO_OK;
}
IOResult TorvanesHelper::Load(ILoad*) {
    return IO_OK;
}
void TorvanesHelper::PrintData(int) {}
int TorvanesHelper::Action(int, ReferenceTarget*) {
    return 0;
}
void TorvanesHelper::ShowDupNames() {}
ReferenceTarget* TorvanesHelper::GetRefNodeForScript(int) {
    return nullptr;
}
ReferenceTarget* TorvanesHelper::GetRefMaterialForScript(int) {
    return nullptr;
}
WStr TorvanesHelper::GetSummary() {
    return WStr();
}
BOOL TorvanesHelper::NeedsProxySwap() {
    return FALSE;
}
WStr TorvanesHelper::GetActiveFilePath() {
    return WStr();
}
int TorvanesHelper::GetSelectedInManager() {
    return 0;
}
void TorvanesHelper::ClearRecordLists() {}
TorvanesHelper* GetTorvanesHelperOf(INode*) {
    return nullptr;
}
Tab<TorvanesHelper*>& AllHelpers() {
    static Tab<TorvanesHelper*> helpers;
    return helpers;
}
Tab<TorvanesHelper*>& PendingHelpers() {
    static Tab<TorvanesHelper*> helpers;
    return helpers;
}
void BeginOperation() {}
void EndOperation() {}
int GetOperationOpenFlag() {
    return 0;
}
void SetOperationOpenFlag(int) {}
void RecordSelectionSetMembership() {}
INode* GetCMEHolderNode() {
    return nullptr;
}
void CaptureMaterialEditorState() {}
void RestoreMaterialEditorState() {}
int IsInMaterialTree(Animatable*) {
    return 0;
}
void ReportHelperError(TorvanesHelper*, const WStr&, BOOL, BOOL, int, const MAXException*) {}
FPInterfaceDesc* TorvanesHelperInterface::GetDesc() {
    return nullptr;
}
FPStatus TorvanesHelperInterface::_dispatch_fn(FunctionID, TimeValue, FPValue&, FPParams*) {
    return FPS_NO_SUCH_FUNCTION;
}
