#pragma once
// Animatables of the tests' own, for the rules that depend on class identity, superclass,
// answers and structure: a reference target and a controller whose superclass, Class_ID,
// animation-copy and leaf answers and interfaces a test chooses, holding references 0..n-1 as
// their sub-animatables; a list controller; an owner of one parameter block with the parameter
// kinds the path view tells apart.

#include <set>
#include <string>
#include <vector>

#include "sdk/control.h"
#include "sdk/iparamb2.h"
#include "sdk/listcontrol.h"

namespace refanimtest {

class AnsweredInterface : public BaseInterface {
public:
    explicit AnsweredInterface(Interface_ID id) : id(id) {}
    Interface_ID GetID() override { return id; }
    Interface_ID id;
};

// References as sub-animatables, interfaces by id.
template <class Base> class Configurable : public Base {
public:
    Configurable(SClass_ID sc, Class_ID cid) : sc_(sc), cid_(cid) {}
    ~Configurable() override { this->DeleteAllRefs(); }

    SClass_ID SuperClassID() override { return sc_; }
    Class_ID ClassID() override { return cid_; }
    BOOL CanCopyAnim() override { return canCopy; }
    using Base::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        for (auto& i : interfaces)
            if (i.id == id) return &i;
        return Base::GetInterface(id);
    }

    int NumRefs() override { return static_cast<int>(refs.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? refs[static_cast<std::size_t>(i)] : nullptr;
    }
    int NumSubs() override { return NumRefs(); }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    WStr SubAnimName(int i, bool) override {
        return i >= 0 && i < static_cast<int>(names.size())
                   ? WStr(names[static_cast<std::size_t>(i)])
                   : WStr(L"Sub " + std::to_wstring(i));
    }
    int SubNumToRefNum(int subNum) override {
        return subNum >= 0 && subNum < NumRefs() ? subNum : -1;
    }
    BOOL CanDeleteSubAnim(int i) override { return canDelete; }
    void DeleteSubAnim(int i) override { this->DeleteReference(i); }
    BOOL CanAssignController(int subNum) override { return canAssign; }
    BOOL MayTransferReference(int i) override { return mayTransfer; }
    int NumParamBlocks() override { return static_cast<int>(blocks.size()); }
    IParamBlock2* GetParamBlock(int i) override {
        return i >= 0 && i < NumParamBlocks() ? blocks[static_cast<std::size_t>(i)] : nullptr;
    }

    // Sets the number of references; new ones are empty.
    void Slots(int n) {
        for (int i = NumRefs() - 1; i >= n; --i)
            this->DeleteReference(i);
        refs.resize(static_cast<std::size_t>(n), nullptr);
    }
    void Hold(int i, ReferenceTarget* t) { this->ReplaceReference(i, t); }
    void Answer(Interface_ID id) { interfaces.emplace_back(id); }

    BOOL canCopy = TRUE;
    BOOL canDelete = TRUE;
    BOOL canAssign = TRUE;
    BOOL mayTransfer = TRUE;
    std::vector<std::wstring> names;
    std::vector<IParamBlock2*> blocks; // not references: the test keeps them alive

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i >= 0 && i < NumRefs()) refs[static_cast<std::size_t>(i)] = t;
    }

private:
    SClass_ID sc_;
    Class_ID cid_;
    std::vector<AnsweredInterface> interfaces;
    std::vector<ReferenceTarget*> refs;
};

using TestAnim = Configurable<ReferenceTarget>;

// A controller with one float value.
class ValueControl : public Control {
public:
    void GetValue(TimeValue, void* val, Interval&, GetSetMethod) override {
        *static_cast<float*>(val) = value;
    }
    void SetValue(TimeValue, void* val, int, GetSetMethod) override {
        value = *static_cast<float*>(val);
        NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
    }
    void Copy(Control* from) override {
        Interval valid = FOREVER;
        if (from) from->GetValue(0, &value, valid, CTRL_ABSOLUTE);
    }
    BOOL IsLeaf() override { return leaf; }
    float value = 0.0f;
    BOOL leaf = TRUE;
};

using TestControl = Configurable<ValueControl>;

// A leaf float list controller whose entries are its references.
class TestListControl : public TestControl, public IListControl {
public:
    TestListControl() : TestControl(SCLASS_CTRL_FLOAT, Class_ID(0x4b4b1001, 0)) {}
    using TestControl::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == LIST_CONTROL_INTERFACE) return static_cast<IListControl*>(this);
        return TestControl::GetInterface(id);
    }
    FPInterfaceDesc* GetDesc() override { return nullptr; }
    int GetListCount() override { return NumRefs(); }
    int GetActive() override { return 0; }
    void SetActive(int) override {}
    WStr GetName(int index) override { return SubAnimName(index, true); }
    void SetName(int index, const WStr& name) override {
        renamed.emplace_back(index, name.str());
        if (index < 0) return;
        if (static_cast<int>(names.size()) <= index)
            names.resize(static_cast<std::size_t>(index) + 1);
        names[static_cast<std::size_t>(index)] = name.str();
    }
    Control* GetSubCtrl(int index) override { return dynamic_cast<Control*>(GetReference(index)); }
    void DeleteItem(int index) override { DeleteReference(index); }
    // The double's entries are fixed slots: cutting and pasting only log the index.
    void CutItem(int index) override { cut.push_back(index); }
    void PasteItem(int index) override { pasted.push_back(index); }
    std::vector<int> cut;
    std::vector<int> pasted;
    std::vector<std::pair<int, std::wstring>> renamed;
};

// The parameters of BlockHolder's block.
enum : ParamID {
    kAmount = 10,    // animatable float
    kCount = 11,     // int, no controller
    kHidden = 12,    // animatable float, flagged invisible
    kFloats = 13,    // table of animatable floats
    kMaterials = 14, // table of materials
    kMap = 15,       // texture map
    kShown = 16,     // reference target shown as a sub-animatable
    kLocked = 17,    // read-only animatable float
    kColor = 18,     // animatable colour
};

// A reference target whose reference 0 is a block of the parameters above.
class BlockHolder : public ReferenceTarget {
public:
    BlockHolder();
    ~BlockHolder() override;
    Class_ID ClassID() override { return Class_ID(0x7e57b10c, 7); }
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? block : nullptr; }
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return i == 0 ? block : nullptr; }
    WStr SubAnimName(int i, bool) override { return L"Parameters"; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block : nullptr; }
    IParamBlock2* block = nullptr;

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i == 0) block = static_cast<IParamBlock2*>(t);
    }
};

} // namespace refanimtest
