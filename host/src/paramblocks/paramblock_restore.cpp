#include "src/paramblocks/paramblock_restore.h"

#include "src/paramblocks/paramblock_impl.h"

namespace host {

ParamValueRestore::ParamValueRestore(IParamBlock2* pb, ParamID id, int tab, ParamValue before,
                                     ParamValue after)
    : pb_(pb), serial_(pb->HostSerial()), id_(id), tab_(tab), before_(std::move(before)),
      after_(std::move(after)) {}

void ParamValueRestore::Apply(const ParamValue& v) {
    if (!IsLive(pb_, serial_)) return;
    IParamBlock2::Impl::RawSet(*pb_, id_, tab_, v);
    IParamBlock2::Impl::Touch(*pb_, id_, tab_);
}

void ParamValueRestore::Restore(int) {
    Apply(before_);
}

void ParamValueRestore::Redo() {
    Apply(after_);
}

ParamTableRestore::ParamTableRestore(IParamBlock2* pb, ParamID id, int start,
                                     std::vector<ParamValue> values, bool inserted)
    : pb_(pb), serial_(pb->HostSerial()), id_(id), start_(start), values_(std::move(values)),
      inserted_(inserted) {}

void ParamTableRestore::Insert() {
    if (!IsLive(pb_, serial_)) return;
    IParamBlock2::Impl::RawInsert(*pb_, id_, start_, values_);
    IParamBlock2::Impl::Touch(*pb_, id_, -1);
}

void ParamTableRestore::Erase() {
    if (!IsLive(pb_, serial_)) return;
    IParamBlock2::Impl::RawErase(*pb_, id_, start_, static_cast<int>(values_.size()));
    IParamBlock2::Impl::Touch(*pb_, id_, -1);
}

void ParamTableRestore::Restore(int) {
    if (inserted_)
        Erase();
    else
        Insert();
}

void ParamTableRestore::Redo() {
    if (inserted_)
        Insert();
    else
        Erase();
}

ParamNotifyRestore::ParamNotifyRestore(IParamBlock2* pb, ParamID id, int tab, bool onUndo)
    : pb_(pb), serial_(pb->HostSerial()), id_(id), tab_(tab), onUndo_(onUndo) {}

void ParamNotifyRestore::Send() {
    if (IsLive(pb_, serial_)) IParamBlock2::Impl::Touch(*pb_, id_, tab_);
}

void ParamNotifyRestore::Restore(int) {
    if (onUndo_) Send();
}

void ParamNotifyRestore::Redo() {
    if (!onUndo_) Send();
}

} // namespace host
