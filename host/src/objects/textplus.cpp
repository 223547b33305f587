// The TextPlus text object and the triangle-mesh object of its element nodes (see
// sdk/textplus.h), with their script side: `TextPlus`, `hostTextPlusAddElement`,
// `hostTextPlusRemoveElement` and `hostTextPlusElements` (indices 1-based).

#include "sdk/textplus.h"
#include "maxscript/scriptindex.h"

#include "sdk/custattrib.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host {
namespace {

class TextPlusObject : public BlockOwner<GeomObject> {
public:
    Class_ID ClassID() override { return TEXTPLUS_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"TextPlus"; }
    void InitNodeName(WStr& name) override { name = L"Text"; }

    IRefTargContainer* Elements() const { return elements_; }

    int NumRefs() override { return TEXTPLUS_ELEMENTS_REF + 1; }
    RefTargetHandle GetReference(int i) override {
        return i == TEXTPLUS_ELEMENTS_REF ? elements_ : BlockOwner::GetReference(i);
    }

    RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message,
                               BOOL) override {
        if (target != elements_ || !elements_) return REF_SUCCEED;
        // The elements are nodes of their own: only a change of their number is the text's.
        if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED && elements_->GetNumItems() != count_) {
            count_ = elements_->GetNumItems();
            NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        }
        return REF_STOP;
    }

    // The copy has a container of its own that lists the same element nodes (or their copies
    // when they are copied with it).
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new TextPlusObject;
        CloneBlockInto(copy, remap);
        auto* elements = new IRefTargContainer;
        if (elements_)
            for (int i = 0; i < elements_->GetNumItems(); ++i) {
                ReferenceTarget* item = elements_->GetItem(i);
                ReferenceTarget* mapped = item ? remap.FindMapping(item) : nullptr;
                elements->InsertSlot(i);
                elements->ReplaceReference(i, mapped ? mapped : item);
            }
        copy->ReplaceReference(TEXTPLUS_ELEMENTS_REF, elements);
        return copy;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i != TEXTPLUS_ELEMENTS_REF) return BlockOwner::SetReference(i, target);
        elements_ = dynamic_cast<IRefTargContainer*>(target);
        count_ = elements_ ? elements_->GetNumItems() : 0;
    }

private:
    IRefTargContainer* elements_ = nullptr;
    int count_ = 0; // the element count last announced
};

// A triangle mesh without parameters of its own.
class TriObject : public GeomObject {
public:
    Class_ID ClassID() override { return TRIOBJ_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"TriObject"; }
    void InitNodeName(WStr& name) override { name = L"Mesh"; }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new TriObject;
        BaseClone(this, copy, remap);
        return copy;
    }
};

BuiltinClassDesc theTextPlusClass(
    L"TextPlus", SCLASS_GEOMOBJECT, TEXTPLUS_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* text = new TextPlusObject;
        if (!loading) {
            MakeAutoParamBlocks(&theTextPlusClass, text);
            text->ReplaceReference(TEXTPLUS_ELEMENTS_REF, new IRefTargContainer);
        }
        return static_cast<Animatable*>(text);
    },
    L"Text");

ParamBlockDesc2
    theTextPlusParams(0, L"params", 0, &theTextPlusClass, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
                      {
                          ParamDef(TEXTPLUS_ELEMENT_STATE, L"elementState", TYPE_INT).Default(0),
                      });

BuiltinClassDesc theTriObjectClass(L"TriObject", SCLASS_GEOMOBJECT, TRIOBJ_CLASS_ID,
                                   MakeFactory<TriObject>(), L"", 0);

TextPlusObject* AsTextPlus(Object* obj) {
    return dynamic_cast<TextPlusObject*>(obj ? obj->FindBaseObject() : nullptr);
}

} // namespace

IRefTargContainer* TextPlusElements(Object* obj) {
    TextPlusObject* text = AsTextPlus(obj);
    return text ? text->Elements() : nullptr;
}

int AddTextPlusElement(Object* obj, INode* node) {
    IRefTargContainer* elements = TextPlusElements(obj);
    return elements ? elements->AppendItem(node) : -1;
}

bool RemoveTextPlusElement(Object* obj, int index) {
    IRefTargContainer* elements = TextPlusElements(obj);
    return elements && elements->RemoveItem(index);
}

namespace script {
namespace {

using maxscript::Args;
using maxscript::Value;

// A TextPlus given as itself or as its node.
Object* TextPlusArg(const Value& v) {
    ReferenceTarget* target = Unwrap(v, L"TextPlus");
    auto* node = dynamic_cast<INode*>(target);
    Object* obj = node ? node->GetObjectRef() : dynamic_cast<Object*>(target);
    if (!TextPlusElements(obj)) maxscript::ThrowConversionError(v, L"TextPlus");
    return obj;
}

} // namespace

void InstallTextPlusScripting() {
    SetSceneFunction(L"hostTextPlusAddElement", [](const Args& args) {
        args.ExpectCount(2);
        Object* text = TextPlusArg(args[0]);
        INode* node = UnwrapNode(args[1]); // undefined: an empty slot
        return Value::Integer(AddTextPlusElement(text, node) + 1);
    });
    SetSceneFunction(L"hostTextPlusRemoveElement", [](const Args& args) {
        args.ExpectCount(2);
        Object* text = TextPlusArg(args[0]);
        const int index = maxscript::ToIndex(args[1]);
        if (!RemoveTextPlusElement(text, index))
            maxscript::ThrowRuntimeError(L"No such TextPlus element: " + args[1].Print());
        return Value::Bool(true);
    });
    SetSceneFunction(L"hostTextPlusElements", [](const Args& args) {
        args.ExpectCount(1);
        IRefTargContainer* elements = TextPlusElements(TextPlusArg(args[0]));
        std::vector<Value> items;
        for (int i = 0; i < elements->GetNumItems(); ++i) {
            ReferenceTarget* item = elements->GetItem(i);
            items.push_back(item ? Wrap(item) : Value::Undefined());
        }
        return Value::Array(std::move(items));
    });
}

} // namespace script
} // namespace host
