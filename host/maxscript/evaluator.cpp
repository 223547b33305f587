#include "maxscript/evaluator.h"
#include "sdk/textconv.h"
#include "sdk/wstr.h"

#include "maxscript/bitarray.h"
#include "maxscript/class_value.h"
#include "maxscript/operators.h"
#include "maxscript/runtime.h"
#include "maxscript/stack_room.h"
#include "maxscript/text.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace maxscript::detail {

namespace {

// A scope: a block or function body (undeclared assignments create locals here) or a loop
// (it holds only the loop variable).
struct Environment {
    Environment(std::shared_ptr<Environment> p, bool implicit)
        : parent(std::move(p)), holdsImplicitLocals(implicit) {}
    std::shared_ptr<Environment> parent;
    bool holdsImplicitLocals;
    std::unordered_map<std::wstring, Value> locals; // folded names
    std::unordered_set<std::wstring> globalNames;   // declared `global` here
    std::unordered_set<std::wstring> byReference;   // `&` parameters: they hold references
};
using EnvPtr = std::shared_ptr<Environment>;

// Control flow that unwinds the evaluator; never seen by host code outside a call.
struct ReturnSignal {
    Value value;
};
struct ExitSignal {
    Value value;
    bool withValue;
};
struct ContinueSignal {};

// Oversized item assignments (`a[1000000000] = 1`) fail instead of exhausting memory.
constexpr int kMaxArrayIndex = 1 << 24;

class CallDepthGuard {
public:
    CallDepthGuard() {
        if (++TheRuntime().callDepth > kMaxCallDepth) {
            --TheRuntime().callDepth;
            ThrowRuntimeError(L"call stack overflow (deeper than " +
                              std::to_wstring(kMaxCallDepth) + L" calls)");
        }
    }
    ~CallDepthGuard() { --TheRuntime().callDepth; }
    CallDepthGuard(const CallDepthGuard&) = delete;
    CallDepthGuard& operator=(const CallDepthGuard&) = delete;
};

// Runs host code; its failures other than script errors become runtime errors.
template <typename F> auto Guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const ScriptError&) {
        throw;
    } catch (const std::bad_alloc&) {
        ThrowRuntimeError(L"out of memory");
    } catch (const std::exception& e) {
        ThrowRuntimeError(host::FromUtf8(e.what()));
    } catch (const MAXException& e) {
        // The host's own exception type is no std::exception; a script's try must see it too.
        ThrowRuntimeError(e.message.str());
    }
}

bool Test(const Value& v, const wchar_t* what) {
    if (!v.IsBool())
        ThrowTypeError(std::wstring(what) + L" requires BooleanClass, got: " + v.Print());
    return v.AsBool();
}

int ToIndex(const Value& index) {
    int i = index.ToInteger();
    if (i < 1) ThrowRuntimeError(L"array index must be positive number, got: " + index.Print());
    return i;
}

Value GetPropertyOf(const Value& base, const std::wstring& name) {
    switch (base.GetKind()) {
    case Value::Kind::Array:
        if (SameName(name, L"count"))
            return Value::Integer(static_cast<int>(base.AsArray().size()));
        break;
    case Value::Kind::String:
        if (SameName(name, L"count"))
            return Value::Integer(static_cast<int>(base.AsString().size()));
        break;
    case Value::Kind::Point3:
        if (SameName(name, L"z")) return Value::Float(base.AsPoint3().z);
        [[fallthrough]];
    case Value::Kind::Point2: {
        auto p = base.ToPoint3();
        if (SameName(name, L"x")) return Value::Float(p.x);
        if (SameName(name, L"y")) return Value::Float(p.y);
        break;
    }
    case Value::Kind::Object:
        return Guarded([&] { return base.AsObject()->GetProperty(name); });
    default:
        break;
    }
    ThrowUnknownProperty(name, base);
}

// The 0-based component of a point for a 1-based script index (1..2 or 1..3).
std::size_t PointComponent(const Value& point, const Value& index) {
    const int count = point.IsPoint2() ? 2 : 3;
    const int i = ToIndex(index);
    if (i > count) ThrowRuntimeError(L"point index out of range: " + index.Print());
    return static_cast<std::size_t>(i - 1);
}

Value GetItem(const Value& container, const Value& index) {
    if (container.IsArray()) {
        auto i = static_cast<std::size_t>(ToIndex(index));
        const auto& items = container.AsArray();
        return i <= items.size() ? items[i - 1] : Value();
    }
    if (container.IsString()) {
        auto i = static_cast<std::size_t>(ToIndex(index));
        const auto& s = container.AsString();
        if (i > s.size()) ThrowRuntimeError(L"string index out of range: " + index.Print());
        return Value::String(s.substr(i - 1, 1));
    }
    if (container.IsPoint2() || container.IsPoint3()) {
        const Point3Value p = container.ToPoint3();
        const float components[] = {p.x, p.y, p.z};
        return Value::Float(components[PointComponent(container, index)]);
    }
    if (container.IsObject())
        return Guarded([&] { return container.AsObject()->GetIndexed(index); });
    throw ScriptError(ErrorKind::NoFunction, L"No \"\"get\"\" function for " + container.Print());
}

// `p[i] = f`: the point with its i-th component replaced.
Value ReplaceComponent(const Value& point, const Value& index, const Value& component) {
    Point3Value p = point.ToPoint3();
    float* components[] = {&p.x, &p.y, &p.z};
    *components[PointComponent(point, index)] = component.ToFloat();
    return point.IsPoint2() ? Value::Point2(p.x, p.y) : Value::Point3(p.x, p.y, p.z);
}

// `s[i] = "c"`: the string with its i-th character replaced.
Value ReplaceCharacter(const Value& s, const Value& index, const Value& character) {
    std::wstring text = s.AsString();
    auto i = static_cast<std::size_t>(ToIndex(index));
    if (i > text.size()) ThrowRuntimeError(L"string index out of range: " + index.Print());
    std::wstring replacement = character.ToString();
    if (replacement.size() != 1)
        ThrowRuntimeError(L"a string item takes one character, got: " + character.Print());
    text[i - 1] = replacement[0];
    return Value::String(std::move(text));
}

void SetItem(const Value& container, const Value& index, const Value& value) {
    if (container.IsArray()) {
        int i = ToIndex(index);
        if (i > kMaxArrayIndex) ThrowRuntimeError(L"array index too large: " + index.Print());
        auto& items = container.AsArray();
        if (static_cast<std::size_t>(i) > items.size()) items.resize(static_cast<std::size_t>(i));
        items[static_cast<std::size_t>(i) - 1] = value;
        return;
    }
    if (container.IsObject())
        return Guarded([&] { container.AsObject()->SetIndexed(index, value); });
    throw ScriptError(ErrorKind::NoFunction, L"No \"\"put\"\" function for " + container.Print());
}

// `&x`: reads and writes what a variable, property or item holds at the time of the access.
class ReferenceObject : public HostObject {
public:
    ReferenceObject(std::function<Value()> get, std::function<void(const Value&)> set)
        : get_(std::move(get)), set_(std::move(set)) {}

    std::wstring ClassName() const override { return L"ValueRef"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"&" + get_().Print(); }
    Value Get() const { return get_(); }
    void Set(const Value& value) const { set_(value); }

private:
    std::function<Value()> get_;
    std::function<void(const Value&)> set_;
};

const ReferenceObject* AsReference(const Value& v) {
    return v.IsObject() ? dynamic_cast<const ReferenceObject*>(v.AsObject().get()) : nullptr;
}

class Evaluator;

Value MakeStructDefinition(std::shared_ptr<const Program> program, const Node* definition,
                           const EnvPtr& scope);

class ScriptFunction : public Function {
public:
    ScriptFunction(std::shared_ptr<const Program> program, const Node* definition,
                   const EnvPtr& scope)
        : program_(std::move(program)), definition_(definition), scope_(scope) {}

    const std::wstring& Name() const override { return definition_->name; }
    bool IsNative() const override { return false; }
    Value Call(const Args& args) override;

private:
    std::shared_ptr<const Program> program_; // keeps definition_ alive
    const Node* definition_;
    // Weak: a function stored in its own scope must not keep that scope alive. A function
    // outliving its defining block sees globals only.
    std::weak_ptr<Environment> scope_;
};

class Evaluator {
public:
    explicit Evaluator(std::shared_ptr<const Program> program) : program_(std::move(program)) {}

    Value Eval(const Node& n, const EnvPtr& env) {
        if (StackNearlyFull())
            ThrowRuntimeError(L"call stack overflow (the script nests too deeply for the stack)");
        try {
            return EvalNode(n, env);
        } catch (ScriptError& e) {
            e.SetPositionIfUnknown(n.line, n.column);
            throw;
        }
    }

private:
    Value EvalNode(const Node& n, const EnvPtr& env) {
        Runtime& rt = TheRuntime();
        switch (n.kind) {
        case NodeKind::Literal:
            return n.value;
        case NodeKind::ArrayLit: {
            std::vector<Value> items;
            items.reserve(n.children.size());
            for (const auto& child : n.children)
                items.push_back(Eval(*child, env));
            return Value::Array(std::move(items));
        }
        case NodeKind::BitArrayLit:
            return EvalBitArray(n, env);
        case NodeKind::Range:
            ThrowRuntimeError(L"a range .. is only allowed inside #{}");
        case NodeKind::PointLit: {
            float c[3] = {0, 0, 0};
            for (std::size_t i = 0; i < n.children.size(); ++i)
                c[i] = Eval(*n.children[i], env).ToFloat();
            return n.children.size() == 2 ? Value::Point2(c[0], c[1])
                                          : Value::Point3(c[0], c[1], c[2]);
        }
        case NodeKind::Variable:
            return ReadVariable(env, n.name);
        case NodeKind::Path:
            if (!rt.pathResolver) return Value();
            return Guarded([&] { return rt.pathResolver(n.name); });
        case NodeKind::Property:
            if (IsTrackAccess(n)) return EvalTrackAccess(n, env);
            return GetPropertyOf(Eval(*n.Child(0), env), n.name);
        case NodeKind::Index: {
            Value container = Eval(*n.Child(0), env);
            return GetItem(container, Eval(*n.Child(1), env));
        }
        case NodeKind::Call:
            return EvalCall(n, env);
        case NodeKind::Negate:
            return Negate(Eval(*n.Child(0), env));
        case NodeKind::Not:
            return Value::Bool(!Test(Eval(*n.Child(0), env), L"not"));
        case NodeKind::Binary: {
            Value a = Eval(*n.Child(0), env);
            Value b = Eval(*n.Child(1), env);
            bool arithmetic = n.name == L"+" || n.name == L"-" || n.name == L"*" ||
                              n.name == L"/" || n.name == L"^";
            return arithmetic ? Arithmetic(n.name, a, b) : Compare(n.name, a, b);
        }
        case NodeKind::And:
            if (!Test(Eval(*n.Child(0), env), L"and")) return Value::Bool(false);
            return Value::Bool(Test(Eval(*n.Child(1), env), L"and"));
        case NodeKind::Or:
            if (Test(Eval(*n.Child(0), env), L"or")) return Value::Bool(true);
            return Value::Bool(Test(Eval(*n.Child(1), env), L"or"));
        case NodeKind::As:
            return EvalAs(n, env);
        case NodeKind::Assign:
            return EvalAssign(n, env);
        case NodeKind::Block:
            return EvalSequence(n, std::make_shared<Environment>(env, true));
        case NodeKind::Sequence:
            return EvalSequence(n, env);
        case NodeKind::If:
            if (Test(Eval(*n.Child(0), env), L"if-test")) return Eval(*n.Child(1), env);
            return n.children.size() > 2 ? Eval(*n.Child(2), env) : Value();
        case NodeKind::While: {
            Value result;
            while (Test(Eval(*n.Child(0), env), L"while-test")) {
                Value exitValue;
                if (!Iterate(*n.Child(1), env, result, exitValue)) return exitValue;
            }
            return result;
        }
        case NodeKind::DoWhile: {
            Value result;
            do {
                Value exitValue;
                if (!Iterate(*n.Child(0), env, result, exitValue)) return exitValue;
            } while (Test(Eval(*n.Child(1), env), L"do-while-test"));
            return result;
        }
        case NodeKind::ForRange:
            return EvalForRange(n, env);
        case NodeKind::ForIn:
            return EvalForIn(n, env);
        case NodeKind::Try:
            return EvalTry(n, env);
        case NodeKind::FunctionDef: {
            Value fn = Value::Function(std::make_shared<ScriptFunction>(program_, &n, env));
            WriteVariable(env, n.name, fn);
            return fn;
        }
        case NodeKind::Declare:
            return EvalDeclare(n, env);
        case NodeKind::Return:
            throw ReturnSignal{n.children.empty() ? Value::Ok() : Eval(*n.Child(0), env)};
        case NodeKind::Exit:
            throw ExitSignal{n.children.empty() ? Value::Ok() : Eval(*n.Child(0), env),
                             !n.children.empty()};
        case NodeKind::Continue:
            throw ContinueSignal{};
        case NodeKind::MaxCommand: {
            if (!rt.maxCommandHandler) {
                std::wstring words;
                for (const auto& w : n.words)
                    words += L" " + w;
                ThrowRuntimeError(L"max command not available:" + words);
            }
            Guarded([&] { rt.maxCommandHandler(n.words); });
            return Value::Ok();
        }
        case NodeKind::Context:
            return EvalContext(n, 0, env);
        case NodeKind::Case:
            return EvalCase(n, env);
        case NodeKind::StructDef: {
            Value def = MakeStructDefinition(program_, &n, env);
            WriteVariable(env, n.name, def);
            return def;
        }
        case NodeKind::Reference:
            return MakeReference(*n.Child(0), env);
        case NodeKind::Dereference:
            return Dereference(Eval(*n.Child(0), env), L"*");
        }
        ThrowRuntimeError(L"unknown syntax node");
    }

    // `$b.pos.controller`, `$b.pos.keys`, `$b.rotation.z_rotation`: the track behind a
    // property (or a part of it), not a property of its value. Host objects answer
    // "<property>.<part>" when they know the track.
    static bool IsTrackAccess(const Node& n) {
        return n.Child(0)->kind == NodeKind::Property && !IsTrackAccess(*n.Child(0)) &&
               (SameName(n.name, L"controller") || SameName(n.name, L"keys") ||
                SameName(n.name, L"track") || SameName(n.name, L"isAnimated") ||
                IsAngleName(n.name));
    }
    static bool IsAngleName(const std::wstring& name) {
        return SameName(name, L"x_rotation") || SameName(name, L"y_rotation") ||
               SameName(name, L"z_rotation");
    }
    // The parts a script may assign through the track: `$b.rotation.controller = c`,
    // `$b.rotation.x_rotation = 45`.
    static bool IsAssignableTrackPart(const Node& dest) {
        return IsTrackAccess(dest) &&
               (SameName(dest.name, L"controller") || IsAngleName(dest.name));
    }

    // Assigns "<property>.<part>" on the owner when it knows the track; otherwise the part of
    // the property's value, as any other property.
    Value AssignTrackPart(const Node& n, const EnvPtr& env,
                          const std::function<Value(const Value&, const Value&)>& combine) {
        const Node& dest = *n.Child(0);
        const Node& property = *dest.Child(0);
        Value owner = Eval(*property.Child(0), env);
        Value rhs = Eval(*n.Child(1), env);
        const bool plain = n.name == L"=";
        if (owner.IsObject()) {
            const std::wstring path = property.name + L"." + dest.name;
            try {
                Value v =
                    plain ? rhs
                          : combine(Guarded([&] { return owner.AsObject()->GetProperty(path); }),
                                    rhs);
                Guarded([&] { owner.AsObject()->SetProperty(path, v); });
                return v;
            } catch (const ScriptError& e) {
                if (e.Kind() != ErrorKind::UnknownProperty) throw;
            }
        }
        Value base = GetPropertyOf(owner, property.name);
        Value v = plain ? rhs : combine(GetPropertyOf(base, dest.name), rhs);
        SetPropertyOf(dest, base, v, env);
        return v;
    }

    Value EvalTrackAccess(const Node& n, const EnvPtr& env) {
        const Node& property = *n.Child(0);
        Value owner = Eval(*property.Child(0), env);
        if (owner.IsObject()) {
            try {
                return Guarded(
                    [&] { return owner.AsObject()->GetProperty(property.name + L"." + n.name); });
            } catch (const ScriptError& e) {
                if (e.Kind() != ErrorKind::UnknownProperty) throw;
            }
        }
        return GetPropertyOf(GetPropertyOf(owner, property.name), n.name);
    }

    // The test is evaluated once; labels are evaluated in order until one equals it (without a
    // test, until one is true). The default label counts only when none matches.
    Value EvalCase(const Node& n, const EnvPtr& env) {
        std::optional<Value> test;
        if (n.Child(0)) test = Eval(*n.Child(0), env);
        const Node* fallback = nullptr;
        for (std::size_t i = 0; i < n.declarations.size(); ++i) {
            const auto& [kind, label] = n.declarations[i];
            if (kind == L"default") {
                if (!fallback) fallback = n.Child(i + 1);
                continue;
            }
            const Value v = Eval(*label, env);
            if (test ? *test == v : Test(v, L"case")) return Eval(*n.Child(i + 1), env);
        }
        return fallback ? Eval(*fallback, env) : Value();
    }

    // Applies the contexts from `i` on, the first outermost, around the body.
    Value EvalContext(const Node& n, std::size_t i, const EnvPtr& env) {
        if (i == n.keywords.size()) return Eval(*n.Child(0), env);
        Runtime& rt = TheRuntime();
        const std::wstring& kind = n.keywords[i].first;
        Value value = Eval(*n.keywords[i].second, env);
        std::function<Value()> inner = [&] { return EvalContext(n, i + 1, env); };
        if (kind == L"undo") {
            bool on = Test(value, L"undo");
            if (!rt.undoHandler) return inner();
            return Guarded([&] { return rt.undoHandler(on, inner); });
        }
        if (!rt.contextHandler) return inner();
        return Guarded([&] { return rt.contextHandler(kind, value, inner); });
    }

    Value EvalSequence(const Node& n, const EnvPtr& env) {
        Value result;
        for (const auto& child : n.children)
            result = Eval(*child, env);
        return result;
    }

    // ---- references ----

    // The reference evaluates the owner of a property or item once, here; the variable is
    // looked up at each access (a scope that has ended is an error, not a stale value).
    Value MakeReference(const Node& target, const EnvPtr& env) {
        switch (target.kind) {
        case NodeKind::Variable: {
            const std::wstring name = target.name;
            const bool scoped = env != nullptr;
            std::weak_ptr<Environment> weak = env;
            auto scope = [scoped, weak, name] {
                EnvPtr live = weak.lock();
                if (scoped && !live)
                    ThrowRuntimeError(L"the variable " + name + L" of a reference is out of scope");
                return live;
            };
            return Value::Object(std::make_shared<ReferenceObject>(
                [scope, name] { return ReadVariable(scope(), name); },
                [scope, name](const Value& v) { WriteVariable(scope(), name, v); }));
        }
        case NodeKind::Property: {
            Value base = Eval(*target.Child(0), env);
            const std::wstring name = target.name;
            return Value::Object(std::make_shared<ReferenceObject>(
                [base, name] { return GetPropertyOf(base, name); },
                [base, name](const Value& v) { SetValueProperty(base, name, v); }));
        }
        default: { // Index
            Value container = Eval(*target.Child(0), env);
            Value index = Eval(*target.Child(1), env);
            return Value::Object(std::make_shared<ReferenceObject>(
                [container, index] { return GetItem(container, index); },
                [container, index](const Value& v) { SetItem(container, index, v); }));
        }
        }
    }

    static Value Dereference(const Value& v, const wchar_t* what) {
        const ReferenceObject* reference = AsReference(v);
        if (!reference)
            ThrowTypeError(std::wstring(what) + L" needs a reference (&), got: " + v.Print());
        return reference->Get();
    }

    // ---- variables ----

    struct Slot {
        Value* local = nullptr;      // the local's storage
        bool declaredGlobal = false; // a `global` declaration on the way out hides outer locals
        bool byReference = false;    // an `&` parameter: its reference is read and written through
    };

    static Slot FindLocal(const EnvPtr& env, const std::wstring& folded) {
        for (Environment* e = env.get(); e; e = e->parent.get()) {
            if (e->globalNames.count(folded)) return {nullptr, true, false};
            if (auto it = e->locals.find(folded); it != e->locals.end())
                return {&it->second, false, e->byReference.count(folded) > 0};
        }
        return {};
    }

    static Value ReadVariable(const EnvPtr& env, const std::wstring& name) {
        std::wstring folded = Fold(name);
        if (Slot slot = FindLocal(env, folded); slot.local) {
            if (const ReferenceObject* reference = AsReference(*slot.local);
                reference && slot.byReference)
                return reference->Get();
            return *slot.local;
        }
        auto global = Guarded([&] { return TheRuntime().LookupGlobal(name); });
        return global ? *global : Value();
    }

    // Assigns an existing local or global; otherwise creates a local in the innermost block
    // or function scope, or a global at top level.
    static void WriteVariable(const EnvPtr& env, const std::wstring& name, const Value& value) {
        Runtime& rt = TheRuntime();
        std::wstring folded = Fold(name);
        Slot slot = FindLocal(env, folded);
        if (slot.local) {
            if (const ReferenceObject* reference = AsReference(*slot.local);
                reference && slot.byReference)
                return reference->Set(value);
            *slot.local = value;
            return;
        }
        if (auto it = rt.hostProperties.find(folded); it != rt.hostProperties.end()) {
            if (!it->second.second)
                ThrowRuntimeError(L"Cannot assign to the system global " + name);
            return Guarded([&] { it->second.second(value); });
        }
        if (!slot.declaredGlobal && !rt.IsGlobalDefined(folded)) {
            for (Environment* e = env.get(); e; e = e->parent.get()) {
                if (e->holdsImplicitLocals) {
                    e->locals[folded] = value;
                    return;
                }
            }
        }
        rt.scriptGlobals[folded] = value;
    }

    Value EvalDeclare(const Node& n, const EnvPtr& env) {
        Runtime& rt = TheRuntime();
        Value last;
        for (const auto& [name, init] : n.declarations) {
            std::wstring folded = Fold(name);
            Value value = init ? Eval(*init, env) : Value();
            if (n.flag || !env) { // global, or local at top level (which is global there)
                if (env) {
                    env->globalNames.insert(folded);
                    env->locals.erase(folded);
                }
                if (init || !rt.IsGlobalDefined(folded)) rt.scriptGlobals[folded] = value;
                if (n.value.IsBool() &&
                    std::find(rt.persistentGlobals.begin(), rt.persistentGlobals.end(), folded) ==
                        rt.persistentGlobals.end())
                    rt.persistentGlobals.push_back(folded);
                last = *rt.LookupGlobal(name);
            } else {
                env->locals[folded] = value;
                env->globalNames.erase(folded);
                last = value;
            }
        }
        return last;
    }

    // ---- assignment ----

    Value EvalAssign(const Node& n, const EnvPtr& env) {
        const Node& dest = *n.Child(0);
        const std::wstring& op = n.name;
        auto combine = [&](const Value& current, const Value& rhs) {
            return op == L"=" ? rhs : Arithmetic(op.substr(0, 1), current, rhs);
        };
        switch (dest.kind) {
        case NodeKind::Variable: {
            Value rhs = Eval(*n.Child(1), env);
            Value v = op == L"=" ? rhs : combine(ReadVariable(env, dest.name), rhs);
            WriteVariable(env, dest.name, v);
            return v;
        }
        case NodeKind::Property: {
            if (IsAssignableTrackPart(dest)) return AssignTrackPart(n, env, combine);
            Value base = Eval(*dest.Child(0), env);
            Value rhs = Eval(*n.Child(1), env);
            Value v = op == L"=" ? rhs : combine(GetPropertyOf(base, dest.name), rhs);
            SetPropertyOf(dest, base, v, env);
            return v;
        }
        case NodeKind::Dereference: {
            Value reference = Eval(*dest.Child(0), env);
            Value rhs = Eval(*n.Child(1), env);
            Value v = op == L"=" ? rhs : combine(Dereference(reference, L"*"), rhs);
            AsReference(reference)->Set(v);
            return v;
        }
        default: { // Index
            Value container = Eval(*dest.Child(0), env);
            Value index = Eval(*dest.Child(1), env);
            Value rhs = Eval(*n.Child(1), env);
            Value v = op == L"=" ? rhs : combine(GetItem(container, index), rhs);
            // Strings and points are values: write the changed copy back.
            if (container.IsString())
                AssignTo(*dest.Child(0), ReplaceCharacter(container, index, v), env);
            else if (container.IsPoint2() || container.IsPoint3())
                AssignTo(*dest.Child(0), ReplaceComponent(container, index, v), env);
            else {
                SetItem(container, index, v);
                // A property's array is a copy (`m.maps[3] = t`): the changed array goes back
                // through the property's setter.
                if (container.IsArray() && dest.Child(0)->kind == NodeKind::Property)
                    AssignTo(*dest.Child(0), container, env);
            }
            return v;
        }
        }
    }

    // Stores `value` where `dest` (a variable, property or item) points.
    void AssignTo(const Node& dest, const Value& value, const EnvPtr& env) {
        switch (dest.kind) {
        case NodeKind::Variable:
            return WriteVariable(env, dest.name, value);
        case NodeKind::Property:
            return SetPropertyOf(dest, Eval(*dest.Child(0), env), value, env);
        case NodeKind::Index: {
            Value container = Eval(*dest.Child(0), env);
            return SetItem(container, Eval(*dest.Child(1), env), value);
        }
        default:
            ThrowRuntimeError(L"cannot change a component of a value that is not stored");
        }
    }

    // `dest` is the Property node; points are values, so a changed component is written
    // back to where the point came from.
    void SetPropertyOf(const Node& dest, const Value& base, const Value& value, const EnvPtr& env) {
        const std::wstring& name = dest.name;
        if (base.IsObject()) return Guarded([&] { base.AsObject()->SetProperty(name, value); });
        if (base.IsArray() && SameName(name, L"count")) {
            int count = value.ToInteger();
            if (count < 0 || count > kMaxArrayIndex)
                ThrowRuntimeError(L"array count out of range: " + value.Print());
            base.AsArray().resize(static_cast<std::size_t>(count));
            return;
        }
        if (base.IsPoint2() || base.IsPoint3()) {
            Point3Value p = base.ToPoint3();
            float f = value.ToFloat();
            if (SameName(name, L"x"))
                p.x = f;
            else if (SameName(name, L"y"))
                p.y = f;
            else if (SameName(name, L"z") && base.IsPoint3())
                p.z = f;
            else
                ThrowUnknownProperty(name, base);
            Value changed =
                base.IsPoint2() ? Value::Point2(p.x, p.y) : Value::Point3(p.x, p.y, p.z);
            return AssignTo(*dest.Child(0), changed, env);
        }
        ThrowUnknownProperty(name, base);
    }

    // ---- calls and conversions ----

    Value EvalCall(const Node& n, const EnvPtr& env) {
        const Node& callee = *n.Child(0);
        Value target;
        std::shared_ptr<HostObject> owner; // `obj.Method args` on a host object
        if (callee.kind == NodeKind::Property) {
            Value base = Eval(*callee.Child(0), env);
            if (base.IsObject())
                owner = base.AsObject();
            else
                target = GetPropertyOf(base, callee.name);
        } else {
            target = Eval(callee, env);
        }
        Args args;
        for (std::size_t i = 1; i < n.children.size(); ++i)
            args.positional.push_back(Eval(*n.children[i], env));
        for (const auto& [key, node] : n.keywords)
            args.keywords.Set(key, Eval(*node, env));
        if (owner) {
            CallDepthGuard depth;
            args.name = callee.name;
            return Guarded(
                [&] { return owner->CallMethod(callee.name, args.positional, args.keywords); });
        }
        if (target.IsFunction())
            args.name = target.AsFunction()->Name();
        else if (callee.kind == NodeKind::Variable)
            args.name = callee.name;
        return CallValue(target, args);
    }

    static int BitNumber(const Value& v) {
        const int i = v.ToInteger();
        if (i < 1 || i > kMaxBitNumber) ThrowRuntimeError(L"bit number out of range: " + v.Print());
        return i;
    }

    Value EvalBitArray(const Node& n, const EnvPtr& env) {
        std::vector<bool> bits;
        auto set = [&bits](int from, int to) {
            if (to > static_cast<int>(bits.size()))
                bits.resize(static_cast<std::size_t>(to), false);
            for (int i = from; i <= to; ++i)
                bits[static_cast<std::size_t>(i - 1)] = true;
        };
        for (const auto& child : n.children) {
            if (child->kind == NodeKind::Range) {
                const int from = BitNumber(Eval(*child->Child(0), env));
                const int to = BitNumber(Eval(*child->Child(1), env));
                if (from <= to) set(from, to);
            } else {
                const int i = BitNumber(Eval(*child, env));
                set(i, i);
            }
        }
        return MakeBitArray(std::move(bits));
    }

    Value EvalAs(const Node& n, const EnvPtr& env) {
        Value value = Eval(*n.Child(0), env);
        const Node& cls = *n.Child(1);
        // The script classes convert by name, whatever a script stored in a variable `name`.
        if (cls.kind == NodeKind::Variable && ConversionClass(cls.name))
            return ConvertAs(value, cls.name);
        Value target = Eval(cls, env);
        if (const ClassValue* c = AsClassValue(target)) return ConvertAs(value, c->Name());
        ThrowConversionError(value, target.Print());
    }

    // ---- loops and try ----

    // Runs a loop body once; answers false when the body exits the loop.
    bool Iterate(const Node& body, const EnvPtr& env, Value& result, Value& exitValue) {
        try {
            result = Eval(body, env);
        } catch (ExitSignal& e) {
            exitValue = e.withValue ? e.value : Value::Ok();
            return false;
        } catch (ContinueSignal&) {
        }
        return true;
    }

    // One pass of a for loop: while-test (false ends the loop), where-filter, body,
    // collection. Answers false when the loop ends.
    bool ForPass(const Node& n, const EnvPtr& scope, std::size_t whileIndex,
                 std::vector<Value>* collected, std::optional<Value>& exitValue) {
        if (const Node* test = n.Child(whileIndex);
            test && !Test(Eval(*test, scope), L"while-test"))
            return false;
        const std::size_t whereIndex = whileIndex + 1;
        if (const Node* where = n.Child(whereIndex);
            where && !Test(Eval(*where, scope), L"where-test"))
            return true;
        try {
            Value v = Eval(*n.Child(whereIndex + 1), scope);
            if (collected) collected->push_back(std::move(v));
        } catch (ExitSignal& e) {
            if (e.withValue) exitValue = e.value;
            return false;
        } catch (ContinueSignal&) {
        }
        return true;
    }

    Value ForResult(const Node& n, std::vector<Value>& collected,
                    const std::optional<Value>& exitValue) {
        if (exitValue) return *exitValue;
        return n.flag ? Value::Array(std::move(collected)) : Value::Ok();
    }

    Value EvalForRange(const Node& n, const EnvPtr& env) {
        Value from = Eval(*n.Child(0), env);
        Value to = Eval(*n.Child(1), env);
        Value by = n.Child(2) ? Eval(*n.Child(2), env) : Value::Integer(1);
        auto scope = std::make_shared<Environment>(env, false);
        // Looked up on each pass: the body may redeclare the variable (`global i`).
        const std::wstring var = Fold(n.name);
        std::vector<Value> collected;
        std::vector<Value>* sink = n.flag ? &collected : nullptr;
        std::optional<Value> exitValue;
        if (from.IsInteger() && to.IsInteger() && by.IsInteger()) {
            std::int64_t step = by.AsInteger(), end = to.AsInteger();
            if (step == 0) ThrowRuntimeError(L"for loop step must not be 0");
            for (std::int64_t i = from.AsInteger(); step > 0 ? i <= end : i >= end; i += step) {
                scope->locals[var] = Value::Integer(static_cast<int>(i));
                if (!ForPass(n, scope, 3, sink, exitValue)) break;
            }
        } else {
            float f = from.ToFloat(), end = to.ToFloat(), step = by.ToFloat();
            if (step == 0) ThrowRuntimeError(L"for loop step must not be 0");
            for (; step > 0 ? f <= end : f >= end; f += step) {
                scope->locals[var] = Value::Float(f);
                if (!ForPass(n, scope, 3, sink, exitValue)) break;
            }
        }
        return ForResult(n, collected, exitValue);
    }

    Value EvalForIn(const Node& n, const EnvPtr& env) {
        Value source = Eval(*n.Child(0), env);
        std::vector<Value> items;
        if (source.IsArray()) {
            items = source.AsArray(); // a snapshot: the body may change the array
        } else if (source.IsString()) {
            for (wchar_t c : source.AsString())
                items.push_back(Value::String(std::wstring(1, c)));
        } else if (source.IsObject()) {
            auto objectItems = Guarded([&] { return source.AsObject()->Items(); });
            if (!objectItems) ThrowTypeError(L"for-in needs a collection, got: " + source.Print());
            items = std::move(*objectItems);
        } else {
            ThrowTypeError(L"for-in needs a collection, got: " + source.Print());
        }
        auto scope = std::make_shared<Environment>(env, false);
        const std::wstring var = Fold(n.name);
        std::vector<Value> collected;
        std::optional<Value> exitValue;
        for (Value& item : items) {
            scope->locals[var] = std::move(item);
            if (!ForPass(n, scope, 1, n.flag ? &collected : nullptr, exitValue)) break;
        }
        return ForResult(n, collected, exitValue);
    }

    Value EvalTry(const Node& n, const EnvPtr& env) {
        try {
            return Eval(*n.Child(0), env);
        } catch (const ScriptError& e) {
            Runtime& rt = TheRuntime();
            std::optional<ScriptError> outer = std::move(rt.handledError);
            rt.handledError = e;
            struct Restore {
                std::optional<ScriptError>& slot;
                std::optional<ScriptError> value;
                ~Restore() { slot = std::move(value); }
            } restore{rt.handledError, std::move(outer)};
            return Eval(*n.Child(1), env);
        }
    }

    std::shared_ptr<const Program> program_;

    friend class ScriptFunction;
};

Value ScriptFunction::Call(const Args& args) {
    const Node& def = *definition_;
    std::size_t positional = 0;
    for (const Parameter& p : def.params)
        positional += p.keyword ? 0 : 1;
    if (args.Count() != positional)
        ThrowArgCountError(def.name, static_cast<int>(positional), static_cast<int>(args.Count()));
    auto scope = std::make_shared<Environment>(scope_.lock(), true);
    Evaluator evaluator(program_);
    std::size_t next = 0;
    for (const Parameter& p : def.params) {
        Value value;
        if (!p.keyword)
            value = args.positional[next++];
        else if (const Value* given = args.keywords.Find(p.name))
            value = *given;
        else if (p.defaultValue)
            value = evaluator.Eval(*p.defaultValue, scope);
        scope->locals[Fold(p.name)] = std::move(value);
        if (p.byReference) scope->byReference.insert(Fold(p.name));
    }
    try {
        return evaluator.Eval(*def.Child(0), scope);
    } catch (ReturnSignal& r) {
        return std::move(r.value);
    }
}

// A struct definition: callable to construct instances (`Foo a:1`, or the data members in
// order: `Foo 1 2`); what classOf answers for its instances.
class StructDefinition : public HostObject {
public:
    StructDefinition(std::shared_ptr<const Program> program, const Node* definition,
                     const EnvPtr& scope)
        : program_(std::move(program)), definition_(definition), scope_(scope) {}

    std::wstring ClassName() const override { return L"StructDef"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"#Struct:" + definition_->name; }
    const Node& Definition() const { return *definition_; }

    Value Call(const Args& args) override;

private:
    std::shared_ptr<const Program> program_;
    const Node* definition_;
    std::weak_ptr<Environment> scope_;
};

// An instance: its members live in an environment of their own, so that the member functions
// (closures over it) read and change them as variables.
class StructInstance : public HostObject {
public:
    StructInstance(std::shared_ptr<StructDefinition> definition, EnvPtr members)
        : definition_(std::move(definition)), members_(std::move(members)) {}

    std::wstring ClassName() const override { return definition_->Definition().name; }
    std::wstring SuperClassName() const override { return L"StructDef"; }
    std::wstring PrintForm() const override {
        std::wstring text = L"(" + definition_->Definition().name;
        for (const auto& [name, init] : definition_->Definition().declarations)
            text += L" " + name + L":" + members_->locals.at(Fold(name)).Print();
        return text + L")";
    }
    Value ClassOf() override { return Value::Object(definition_); }
    Value SuperClassOf() override { return MakeClassValue(L"StructDef", L"Value"); }

    Value GetProperty(const std::wstring& name) override {
        if (auto it = members_->locals.find(Fold(name)); it != members_->locals.end())
            return it->second;
        return HostObject::GetProperty(name);
    }
    void SetProperty(const std::wstring& name, const Value& value) override {
        auto it = members_->locals.find(Fold(name));
        if (it == members_->locals.end()) return HostObject::SetProperty(name, value);
        it->second = value;
    }
    Value CallMethod(const std::wstring& name, const std::vector<Value>& positional,
                     const Keywords& keywords) override {
        Value member = GetProperty(name);
        Args args;
        args.name = name;
        args.positional = positional;
        args.keywords = keywords;
        return CallValue(member, args);
    }

private:
    std::shared_ptr<StructDefinition> definition_;
    EnvPtr members_;
};

Value StructDefinition::Call(const Args& args) {
    const Node& def = *definition_;
    if (args.Count() > def.declarations.size())
        ThrowArgCountError(def.name, static_cast<int>(def.declarations.size()),
                           static_cast<int>(args.Count()));
    auto members = std::make_shared<Environment>(scope_.lock(), false);
    auto self = std::static_pointer_cast<StructDefinition>(shared_from_this());
    auto instance = std::make_shared<StructInstance>(self, members);
    Evaluator evaluator(program_);
    // Functions first, so that initial values may call them.
    for (const auto& fn : def.children)
        members->locals[Fold(fn->name)] =
            Value::Function(std::make_shared<ScriptFunction>(program_, fn.get(), members));
    for (std::size_t i = 0; i < def.declarations.size(); ++i) {
        const auto& [name, init] = def.declarations[i];
        const std::wstring folded = Fold(name);
        members->locals[folded] = Value();
        if (i < args.Count())
            members->locals[folded] = args.positional[i];
        else if (const Value* given = args.keywords.Find(name))
            members->locals[folded] = *given;
        else if (init)
            members->locals[folded] = evaluator.Eval(*init, members);
    }
    for (const auto& [key, value] : args.keywords) {
        bool known = false;
        for (const auto& [name, init] : def.declarations)
            known = known || SameName(name, key);
        if (!known) ThrowRuntimeError(L"Unknown struct member: " + key + L" in " + def.name);
    }
    for (const auto& [event, body] : def.keywords)
        if (SameName(event, L"create")) evaluator.Eval(*body, members);
    return Value::Object(instance);
}

Value MakeStructDefinition(std::shared_ptr<const Program> program, const Node* definition,
                           const EnvPtr& scope) {
    return Value::Object(std::make_shared<StructDefinition>(std::move(program), definition, scope));
}

} // namespace

Value CallValue(const Value& callee, const Args& args) {
    if (!callee.IsFunction() && !callee.IsObject()) {
        // A call of a name that holds nothing: most often a function that does not exist.
        std::wstring named = callee.IsUndefined() && !args.name.empty()
                                 ? L" (" + args.name + L" is undefined)"
                                 : L"";
        ThrowTypeError(L"Call needs function or class, got: " + callee.Print() + named);
    }
    CallDepthGuard depth;
    return Guarded([&] {
        if (callee.IsFunction()) return callee.AsFunction()->Call(args);
        return callee.AsObject()->Call(args);
    });
}

Value GetValueProperty(const Value& v, const std::wstring& name) {
    return GetPropertyOf(v, name);
}

void SetValueProperty(const Value& v, const std::wstring& name, const Value& value) {
    if (!v.IsObject()) ThrowUnknownProperty(name, v);
    Guarded([&] { v.AsObject()->SetProperty(name, value); });
}

bool IsReferenceValue(const Value& v) {
    return AsReference(v) != nullptr;
}

void AssignThroughReference(const Value& reference, const Value& value) {
    const ReferenceObject* target = AsReference(reference);
    if (!target) ThrowTypeError(L"a by-reference argument (&) expected, got: " + reference.Print());
    target->Set(value);
}

Value DereferenceValue(const Value& v) {
    const ReferenceObject* target = AsReference(v);
    return target ? target->Get() : v;
}

Value RunProgram(const std::shared_ptr<const Program>& program) {
    Evaluator evaluator(program);
    try {
        return evaluator.Eval(*program->root, nullptr);
    } catch (ReturnSignal& r) { // `return` at top level ends the program with its value
        return std::move(r.value);
    }
}

} // namespace maxscript::detail
