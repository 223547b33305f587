#pragma once
// Undo records of parameter blocks: a plain value, table items inserted or erased, and the
// change message that must follow a reference restored by the host's own record.

#include <cstdint>
#include <vector>

#include "sdk/hold.h"
#include "sdk/iparamb2.h"

namespace host {

class ParamValueRestore : public RestoreObj {
public:
    ParamValueRestore(IParamBlock2* pb, ParamID id, int tab, ParamValue before, ParamValue after);
    void Restore(int isUndo) override;
    void Redo() override;

private:
    void Apply(const ParamValue& v);
    IParamBlock2* pb_;
    std::uint64_t serial_;
    ParamID id_;
    int tab_;
    ParamValue before_, after_;
};

// Items [start, start + values.size()) of table id, inserted (inserted = true) or erased by the
// change; the items' references were released beforehand through recorded replacements.
class ParamTableRestore : public RestoreObj {
public:
    ParamTableRestore(IParamBlock2* pb, ParamID id, int start, std::vector<ParamValue> values,
                      bool inserted);
    void Restore(int isUndo) override;
    void Redo() override;

private:
    void Insert();
    void Erase();
    IParamBlock2* pb_;
    std::uint64_t serial_;
    ParamID id_;
    int start_;
    std::vector<ParamValue> values_;
    bool inserted_;
};

// Sends the block's change message for (id, tab) on undo (put before the reference change) or
// on redo (put after it), so that dependents hear a restored reference.
class ParamNotifyRestore : public RestoreObj {
public:
    ParamNotifyRestore(IParamBlock2* pb, ParamID id, int tab, bool onUndo);
    void Restore(int isUndo) override;
    void Redo() override;

private:
    void Send();
    IParamBlock2* pb_;
    std::uint64_t serial_;
    ParamID id_;
    int tab_;
    bool onUndo_;
};

} // namespace host
