#pragma once
// Reference makers and targets for the reference-graph tests: named items with a resizable
// list of references that log the messages they receive and their own destruction.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sdk/hold.h"
#include "sdk/reference.h"

namespace reftest {

struct Received {
    std::string who;
    RefMessage message;
    ReferenceTarget* sender;
    PartID part;
};

struct Log {
    std::vector<Received> received;
    std::vector<std::string> destroyed;

    // Names of the receivers of message, in order.
    std::vector<std::string> Receivers(RefMessage message) const {
        std::vector<std::string> out;
        for (const auto& r : received)
            if (r.message == message) out.push_back(r.who);
        return out;
    }
    bool Destroyed(const std::string& name) const {
        for (const auto& d : destroyed)
            if (d == name) return true;
        return false;
    }
};

class Item : public ReferenceTarget {
public:
    using Handler = std::function<RefResult(Item& self, ReferenceTarget* sender, PartID& part,
                                            RefMessage message)>;

    Item(std::string name, Log* log, int numRefs, SClass_ID sclass)
        : name(std::move(name)), log(log), refs(static_cast<std::size_t>(numRefs)), sclass(sclass) {
    }
    ~Item() override { log->destroyed.push_back(name); }

    SClass_ID SuperClassID() override { return sclass; }
    Class_ID ClassID() override { return Class_ID(0x7e570001, 0); }
    int NumRefs() override { return static_cast<int>(refs.size()); }
    ReferenceTarget* GetReference(int i) override { return refs.at(static_cast<std::size_t>(i)); }
    RefResult NotifyRefChanged(const Interval&, ReferenceTarget* sender, PartID& part,
                               RefMessage message, BOOL) override {
        log->received.push_back({name, message, sender, part});
        return onMessage ? onMessage(*this, sender, part, message) : answer;
    }
    BOOL MayTransferReference(int i) override { return mayTransfer ? mayTransfer(i) : TRUE; }
    BOOL IsRealDependency(ReferenceTarget*) override { return realDependency; }
    // The copy clones what each reference holds, except at the indices in sharedOnClone,
    // where it references the same target as the original.
    ReferenceTarget* Clone(RemapDir& remap) override {
        auto* copy = new Item(name + "'", log, NumRefs(), sclass);
        copy->sharedOnClone = sharedOnClone;
        for (int i = 0; i < NumRefs(); ++i) {
            const bool shared =
                std::find(sharedOnClone.begin(), sharedOnClone.end(), i) != sharedOnClone.end();
            copy->ReplaceReference(i, shared ? refs[i] : remap.CloneRef(refs[i]));
        }
        BaseClone(this, copy, remap);
        if (onClone) onClone(*copy, remap);
        return copy;
    }

    std::string name;
    Log* log;
    std::vector<ReferenceTarget*> refs;
    SClass_ID sclass;
    RefResult answer = REF_SUCCEED;
    Handler onMessage;
    std::function<BOOL(int)> mayTransfer;
    BOOL realDependency = TRUE;
    std::vector<int> sharedOnClone;
    std::function<void(Item& copy, RemapDir& remap)> onClone;

protected:
    void SetReference(int i, ReferenceTarget* target) override {
        refs.at(static_cast<std::size_t>(i)) = target;
    }
};

// Makes items and frees those still alive at the end, after the undo buffer.
class Items {
public:
    explicit Items(Log* log) : log_(log) {}
    ~Items() {
        host::ClearUndoBuffer();
        EnableRefMsgs();
        for (auto [item, serial] : made_)
            if (host::IsLive(item, serial)) item->DeleteMe();
        EnableRefMsgs();
    }
    Item* Make(const std::string& name, int numRefs = 0, SClass_ID sclass = 0x10) {
        auto* item = new Item(name, log_, numRefs, sclass);
        made_.emplace_back(item, item->HostSerial());
        return item;
    }
    static bool Alive(Item* item, std::uint64_t serial) { return host::IsLive(item, serial); }

private:
    Log* log_;
    std::vector<std::pair<Item*, std::uint64_t>> made_;
};

inline std::vector<std::string> Names(DependentIterator it) {
    std::vector<std::string> out;
    while (ReferenceMaker* m = it.Next())
        out.push_back(static_cast<Item*>(m)->name);
    return out;
}

} // namespace reftest
