// The context expressions of scripts on the scene: `animate on`, `at time t`, `in coordsys ...`
// and `about ...` hold for the expression they prefix and are restored afterwards, also when it
// fails.

#include "src/script/scenecontexts.h"
#include "sdk/control.h"
#include "sdk/interface.h"
#include "sdk/scriptwrap.h"

#include "maxscript/maxscript.h"
#include "maxscript/timevalue.h"

namespace host::script {

using maxscript::Value;

namespace {

Value& CoordSys() {
    static Value* value = new Value(Value::Name(L"world"));
    return *value;
}

Value& AboutCenter() {
    static Value* value = new Value(Value::Name(L"selection"));
    return *value;
}

template <typename T, typename Set>
Value Holding(T previous, Set set, const std::function<Value()>& body) {
    struct Restore {
        T previous;
        Set& set;
        ~Restore() { set(previous); }
    } restore{previous, set};
    return body();
}

Value RunInContext(const std::wstring& kind, const Value& value,
                   const std::function<Value()>& body) {
    if (kind == L"animate") {
        auto set = [](bool on) { host::SetAnimating(on); };
        bool previous = host::IsAnimating();
        set(value.ToBool());
        return Holding(previous, set, body);
    }
    if (kind == L"time") {
        Interface* ip = GetCOREInterface();
        auto set = [ip](TimeValue t) { ip->SetTime(t, FALSE); };
        TimeValue previous = ip->GetTime();
        set(maxscript::TicksOf(value));
        return Holding(previous, set, body);
    }
    if (kind == L"coordsys" || kind == L"about") {
        Value& slot = kind == L"coordsys" ? CoordSys() : AboutCenter();
        auto set = [&slot](Value v) { slot = std::move(v); };
        Value previous = slot;
        set(value);
        return Holding(previous, set, body);
    }
    return body();
}

} // namespace

Value CurrentCoordSys() {
    return CoordSys();
}

Value CurrentAboutCenter() {
    return AboutCenter();
}

Matrix3 CoordSysTM(INode* node, TimeValue t) {
    const Value& cs = CoordSys();
    if (cs.IsName()) {
        if (maxscript::SameName(cs.AsName(), L"parent")) return node->GetParentTM(t);
        if (maxscript::SameName(cs.AsName(), L"local")) return node->GetNodeTM(t);
        return Matrix3();
    }
    if (INode* other = UnwrapNode(cs)) return other->GetNodeTM(t);
    return Matrix3();
}

void InstallSceneContexts() {
    maxscript::SetContextHandler(RunInContext);
    // The time slider; `at time` sets the time its expression evaluates at, which currentTime
    // answers.
    auto getTime = [] { return maxscript::MakeTime(GetCOREInterface()->GetTime()); };
    maxscript::RegisterGlobalProperty(L"sliderTime", getTime, [](const Value& v) {
        GetCOREInterface()->SetTime(maxscript::TicksOf(v));
    });
    maxscript::RegisterGlobalProperty(L"currentTime", getTime, nullptr);
    maxscript::RegisterGlobalProperty(
        L"animButtonState", [] { return Value::Bool(host::IsAnimating()); },
        [](const Value& v) { host::SetAnimating(v.ToBool()); });
}

} // namespace host::script
