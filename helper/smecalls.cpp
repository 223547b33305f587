#include "helper/smecalls.h"

#include "sdk/slateeditor.h"

namespace {

FPValue Call(FPInterface* fpi, FunctionID fid, FPParams params = {}) {
    FPValue result;
    if (!fpi || fpi->Invoke(fid, result, &params) != FPS_OK) return FPValue();
    return result;
}

FPInterface* AsInterface(const FPValue& value) {
    return value.type == TYPE_INTERFACE ? value.fpi : nullptr;
}

int AsInt(const FPValue& value) {
    return value.type == TYPE_INT ? value.i : 0;
}

} // namespace

int SmeNumViews(FPInterface* editor) {
    return AsInt(Call(editor, SME_GET_NUM_VIEWS));
}

FPInterface* SmeGetView(FPInterface* editor, int index) {
    return AsInterface(Call(editor, SME_GET_VIEW, {FPValue::Index(index)}));
}

int SmeViewNumNodes(FPInterface* view) {
    return AsInt(Call(view, SME_VIEW_GET_NUM_NODES));
}

FPInterface* SmeViewGetNode(FPInterface* view, int index) {
    return AsInterface(Call(view, SME_VIEW_GET_NODE, {FPValue::Index(index)}));
}

FPInterface* SmeViewFindNode(FPInterface* view, ReferenceTarget* item) {
    return AsInterface(Call(view, SME_VIEW_GET_NODE_BY_REF, {FPValue::RefTarg(item)}));
}

FPInterface* SmeViewCreateNode(FPInterface* view, ReferenceTarget* item, const Point2& pos) {
    return AsInterface(Call(view, SME_VIEW_CREATE_NODE,
                            {FPValue::RefTarg(item), FPValue::Copy(TYPE_POINT2_BV, pos)}));
}

void SmeViewClearSelection(FPInterface* view) {
    Call(view, SME_VIEW_SELECT_NONE);
}

void SmeViewDeleteSelection(FPInterface* view) {
    Call(view, SME_VIEW_DELETE_SELECTION);
}

ReferenceTarget* SmeNodeGetItem(FPInterface* node) {
    const FPValue value = Call(node, SME_NODE_GET_REFERENCE);
    return value.type == TYPE_REFTARG ? value.r : nullptr;
}

void SmeSelectNode(FPInterface* node) {
    Call(node, SME_NODE_SET_SELECTED, {FPValue::Bool(TRUE)});
}

bool SmeGetNodePosition(FPInterface* node, Point2& pos) {
    const FPValue value = Call(node, SME_NODE_GET_POSITION);
    if (FPBaseType(value.type) != TYPE_POINT2 || !value.p2) return false;
    pos = *value.p2;
    return true;
}

void SmeSetNodePosition(FPInterface* node, float x, float y) {
    Call(node, SME_NODE_SET_POSITION, {FPValue::Copy(TYPE_POINT2_BV, Point2(x, y))});
}
