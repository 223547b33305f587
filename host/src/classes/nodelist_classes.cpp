// The node-list plug-in classes: their lists are references (a deleted node drops out of its
// list; edits are undoable), published through a mixin interface per class.

#include <array>

#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/nodelists.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

struct ListFunctions {
    FunctionID read;
    FunctionID write;
};

struct NodeListClass {
    const wchar_t* name;
    Class_ID id;
    Interface_ID iface;
    std::vector<ListFunctions> lists;
};

const NodeListClass kClasses[] = {
    {L"NodeListOwner3", NODELIST3_CLASS_ID, NODELIST3_INTERFACE, {{0, 1}, {4, 5}, {8, 9}}},
    {L"NodeListOwnerA", NODELIST_A_CLASS_ID, NODELIST_A_INTERFACE, {{0, 1}}},
    {L"NodeListOwnerB", NODELIST_B_CLASS_ID, NODELIST_B_INTERFACE, {{0, 1}}},
};

FPInterfaceDesc* DescOf(const NodeListClass& c);

class NodeListOwner : public ReferenceTarget, public FPMixinInterface {
public:
    explicit NodeListOwner(const NodeListClass& c) : class_(c), lists_(c.lists.size()) {}

    Class_ID ClassID() override { return class_.id; }
    SClass_ID SuperClassID() override { return SCLASS_NODELIST_OWNER; }
    void GetClassName(WStr& s, bool) const override { s = class_.name; }

    using ReferenceTarget::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        return id == class_.iface ? static_cast<FPMixinInterface*>(this)
                                  : ReferenceTarget::GetInterface(id);
    }
    FPInterfaceDesc* GetDesc() override { return DescOf(class_); }

    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        for (std::size_t k = 0; k < class_.lists.size(); ++k) {
            if (fid == class_.lists[k].read) {
                result = FPValue::NodeTab(Read(k));
                return FPS_OK;
            }
            if (fid == class_.lists[k].write) {
                if (!p || p->Count() != 1 || (*p)[0].type != TYPE_INODE_TAB || !(*p)[0].n_tab)
                    return FPS_FAIL;
                Write(k, *(*p)[0].n_tab);
                return FPS_OK;
            }
        }
        return FPS_NO_SUCH_FUNCTION;
    }

    int NumRefs() override {
        int n = 0;
        for (const auto& list : lists_)
            n += static_cast<int>(list.size());
        return n;
    }
    RefTargetHandle GetReference(int i) override {
        auto [k, j] = Locate(i);
        return k < 0 ? nullptr : lists_[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new NodeListOwner(class_);
        for (std::size_t k = 0; k < lists_.size(); ++k)
            copy->Write(k, Read(k));
        BaseClone(this, copy, remap);
        return copy;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        auto [k, j] = Locate(i);
        if (k >= 0)
            lists_[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] =
                target && target->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(target)
                                                                : nullptr;
    }

private:
    // The live nodes of list k, in order.
    Tab<INode*> Read(std::size_t k) {
        Tab<INode*> out;
        for (INode* n : lists_[k])
            if (n) out.Append(1, &n);
        return out;
    }

    // Replaces list k, recorded for undo.
    void Write(std::size_t k, const Tab<INode*>& nodes) {
        std::vector<INode*> after(nodes.Count() ? nodes.Addr(0) : nullptr,
                                  nodes.Count() ? nodes.Addr(0) + nodes.Count() : nullptr);
        if (theHold.Holding()) theHold.Put(new ListRestore(this, k, lists_[k], after));
        Set(k, after);
    }

public:
    // Makes list k hold nodes: the references follow, nothing is recorded or deleted.
    void Set(std::size_t k, const std::vector<INode*>& nodes) {
        const int base = Base(k);
        for (int j = 0; j < static_cast<int>(lists_[k].size()); ++j)
            RestoreReference(this, base + j, nullptr);
        lists_[k].assign(nodes.size(), nullptr);
        for (int j = 0; j < static_cast<int>(nodes.size()); ++j)
            RestoreReference(this, base + j, nodes[static_cast<std::size_t>(j)]);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }

private:
    class ListRestore : public RestoreObj {
    public:
        ListRestore(NodeListOwner* owner, std::size_t k, std::vector<INode*> before,
                    std::vector<INode*> after)
            : owner_(owner), serial_(owner->HostSerial()), k_(k), before_(std::move(before)),
              after_(std::move(after)) {}
        void Restore(int) override {
            if (IsLive(owner_, serial_)) owner_->Set(k_, before_);
        }
        void Redo() override {
            if (IsLive(owner_, serial_)) owner_->Set(k_, after_);
        }

    private:
        NodeListOwner* owner_;
        std::uint64_t serial_;
        std::size_t k_;
        std::vector<INode*> before_, after_;
    };

    int Base(std::size_t k) const {
        int base = 0;
        for (std::size_t m = 0; m < k; ++m)
            base += static_cast<int>(lists_[m].size());
        return base;
    }
    // (list, index) of reference i, or (-1, -1).
    std::pair<int, int> Locate(int i) const {
        for (std::size_t k = 0; i >= 0 && k < lists_.size(); ++k) {
            if (i < static_cast<int>(lists_[k].size())) return {static_cast<int>(k), i};
            i -= static_cast<int>(lists_[k].size());
        }
        return {-1, -1};
    }
    const NodeListClass& class_;
    std::vector<std::vector<INode*>> lists_;
};

BuiltinClassDesc::Factory Factory(const NodeListClass& c) {
    return [&c](BOOL) -> void* { return static_cast<Animatable*>(new NodeListOwner(c)); };
}

BuiltinClassDesc theNodeList3(kClasses[0].name, SCLASS_NODELIST_OWNER, kClasses[0].id,
                              Factory(kClasses[0]), L"Effects", 0);
BuiltinClassDesc theNodeListA(kClasses[1].name, SCLASS_NODELIST_OWNER, kClasses[1].id,
                              Factory(kClasses[1]), L"Effects", 0);
BuiltinClassDesc theNodeListB(kClasses[2].name, SCLASS_NODELIST_OWNER, kClasses[2].id,
                              Factory(kClasses[2]), L"Effects", 0);

FPFunctionDef ReadFn(FunctionID id, const wchar_t* name) {
    return FPFunctionDef(id, name, TYPE_INODE_TAB);
}
FPFunctionDef WriteFn(FunctionID id, const wchar_t* name) {
    return FPFunctionDef(id, name, TYPE_VOID, {{L"nodes", TYPE_INODE_TAB}});
}

FPInterfaceDesc theNodeList3Interface(NODELIST3_INTERFACE, L"NodeLists3", 0, &theNodeList3,
                                      FP_MIXIN,
                                      {ReadFn(0, L"getList0"), WriteFn(1, L"setList0"),
                                       ReadFn(4, L"getList1"), WriteFn(5, L"setList1"),
                                       ReadFn(8, L"getList2"), WriteFn(9, L"setList2")});
FPInterfaceDesc theNodeListAInterface(NODELIST_A_INTERFACE, L"NodeListA", 0, &theNodeListA,
                                      FP_MIXIN, {ReadFn(0, L"getList"), WriteFn(1, L"setList")});
FPInterfaceDesc theNodeListBInterface(NODELIST_B_INTERFACE, L"NodeListB", 0, &theNodeListB,
                                      FP_MIXIN, {ReadFn(0, L"getList"), WriteFn(1, L"setList")});

FPInterfaceDesc* DescOf(const NodeListClass& c) {
    if (&c == &kClasses[0]) return &theNodeList3Interface;
    return &c == &kClasses[1] ? &theNodeListAInterface : &theNodeListBInterface;
}

} // namespace
} // namespace host
