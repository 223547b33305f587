// Script functions of the stand-in for the edits that live inside items: the local data of a
// modifier in one node's stack (its selection, its moved vertices), the edits of editable
// objects and the cloth simulation. Each sends the change message the host's own edit sends.

#include "sdk/inode.h"
#include "sdk/localselection.h"
#include "sdk/modifier.h"
#include "src/script/extraglobals.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

constexpr Class_ID kGarmentClassID(0x0ee23de9, 0xfa432946);
constexpr Class_ID kClothClassID(0x67c1cd47, 0x7782f878);

INode* NodeArg(const Value& v) {
    ReferenceTarget* t = Unwrap(v, L"Node");
    if (!t || t->SuperClassID() != SCLASS_NODE) maxscript::ThrowConversionError(v, L"Node");
    return static_cast<INode*>(t);
}

Modifier* ModifierArg(const Value& v) {
    ReferenceTarget* t = Unwrap(v, L"Modifier");
    const SClass_ID sc = t ? t->SuperClassID() : 0;
    if (sc != SCLASS_OSMODIFIER && sc != SCLASS_WSMODIFIER)
        maxscript::ThrowConversionError(v, L"Modifier");
    return static_cast<Modifier*>(t);
}

// 1-based script indices to 0-based ones.
std::vector<int> IndicesArg(const Value& v) {
    if (!v.IsArray()) maxscript::ThrowConversionError(v, L"Array");
    std::vector<int> out;
    for (const Value& item : v.AsArray()) {
        if (!item.IsInteger() || item.AsInteger() < 1)
            maxscript::ThrowConversionError(item, L"Index");
        out.push_back(item.AsInteger() - 1);
    }
    return out;
}

Value IndicesValue(const std::vector<int>& indices) {
    std::vector<Value> out;
    for (int i : indices)
        out.push_back(Value::Integer(i + 1));
    return Value::Array(std::move(out));
}

// `hostSetLocalSelection <node> <modifier> #(indices)` and `hostMoveLocalVertices ...`.
Value EditLocalData(const Args& args, bool selection, const wchar_t* fn) {
    args.ExpectCount(3);
    INode* node = NodeArg(args[0]);
    Modifier* mod = ModifierArg(args[1]);
    std::vector<int> indices = IndicesArg(args[2]);
    const bool done = selection ? SetLocalSelection(node, mod, std::move(indices))
                                : SetLocalMoved(node, mod, std::move(indices));
    if (!done)
        maxscript::ThrowRuntimeError(std::wstring(fn) + L": the modifier is not on the node");
    return Value::Ok();
}

// `hostGetLocalSelection <node> <modifier>` (`hostGetLocalMoved`): the indices, #() without data.
Value ReadLocalData(const Args& args, bool selection) {
    args.ExpectCount(2);
    SelectionModData* data = LocalSelectionOf(NodeArg(args[0]), ModifierArg(args[1]));
    if (!data) return Value::Array();
    return IndicesValue(selection ? data->selection : data->moved);
}

} // namespace

void InstallLocalDataGlobals() {
    SetSceneFunction(L"hostSetLocalSelection", [](const Args& args) {
        return EditLocalData(args, true, L"hostSetLocalSelection");
    });
    SetSceneFunction(L"hostMoveLocalVertices", [](const Args& args) {
        return EditLocalData(args, false, L"hostMoveLocalVertices");
    });
    SetSceneFunction(L"hostGetLocalSelection",
                     [](const Args& args) { return ReadLocalData(args, true); });
    SetSceneFunction(L"hostGetLocalMoved",
                     [](const Args& args) { return ReadLocalData(args, false); });
    // `hostEditObject <object> #geometry|#selection`: an edit of an editable object's vertices
    // (part 1) or of its sub-object selection (part 0x10).
    SetSceneFunction(L"hostEditObject", [](const Args& args) {
        args.ExpectCount(2);
        ReferenceTarget* t = Unwrap(args[0], L"Object");
        if (!t) maxscript::ThrowConversionError(args[0], L"Object");
        if (!args[1].IsName()) maxscript::ThrowConversionError(args[1], L"Name");
        const std::wstring& what = args[1].AsName();
        PartID part = 0;
        if (SameName(what, L"geometry"))
            part = kLocalGeometryPart;
        else if (SameName(what, L"selection"))
            part = kLocalSelectionPart;
        else
            maxscript::ThrowRuntimeError(L"hostEditObject: #geometry or #selection, not #" + what);
        t->NotifyDependents(FOREVER, part, REFMSG_CHANGE);
        return Value::Ok();
    });
    // `hostClothSimulate <cloth modifier> [update:true]`: a simulation step changes the geometry
    // (part 2); the garment cloth's own update sends 0x23FF.
    SetSceneFunction(L"hostClothSimulate", [](const Args& args) {
        args.ExpectCount(1);
        Modifier* mod = ModifierArg(args[0]);
        const Class_ID id = mod->ClassID();
        if (id != kClothClassID && id != kGarmentClassID)
            maxscript::ThrowRuntimeError(L"hostClothSimulate: not a cloth modifier");
        const bool update = args.keywords.Get(L"update", Value::Bool(false)).ToBool();
        if (update && id != kGarmentClassID)
            maxscript::ThrowRuntimeError(L"hostClothSimulate: only the garment cloth updates");
        mod->NotifyDependents(FOREVER, update ? PartID{0x23ff} : PartID{2}, REFMSG_CHANGE);
        return Value::Ok();
    });
}

} // namespace host::script
