// Globals that everyday user scripts rely on: node validity, named selection sets by number,
// theHold, the colour constants, copies and instances, `move`, `rotate` and `scale`.

#include <cmath>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <numbers>

#include "maxscript/scriptindex.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/mtl.h"
#include "sdk/namedsel.h"
#include "sdk/paths.h"
#include "sdk/scenehost.h"
#include "src/classes/script_color.h"
#include "src/script/everydayglobals.h"
#include "src/script/geomvalues.h"
#include "src/script/interfaceobject.h"
#include "src/script/matrixvalue.h"
#include "src/script/registry.h"
#include "src/script/scenecontexts.h"
#include "src/script/scriptvalues.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

// A node value whose node still exists (not deleted, not parked by undo).
bool IsLiveNode(const Value& v) {
    if (!v.IsObject()) return false;
    try {
        return UnwrapNode(v) != nullptr;
    } catch (const maxscript::ScriptError&) {
        return false;
    }
}

bool IsDeletedObject(const Value& v) {
    if (!v.IsObject()) return false;
    try {
        Unwrap(v);
        return false;
    } catch (const maxscript::ScriptError& e) {
        return e.Message().find(L"deleted") != std::wstring::npos;
    }
}

INamedSelectionSetManager& NamedSets() {
    return *INamedSelectionSetManager::GetInstance();
}

// The unit axes of the current coordinate system for a node (no translation).
Matrix3 CoordAxes(INode* node, TimeValue t) {
    const Matrix3 c = CoordSysTM(node, t);
    Matrix3 axes;
    for (int i = 0; i < 3; ++i) {
        const Point3 row = c.GetRow(i);
        const float length = row.Length();
        axes.SetRow(i, length > 0 ? row / length : row);
    }
    axes.SetTrans(Point3(0, 0, 0));
    axes.ValidateFlags();
    return axes;
}

// The centre a rotation or scaling keeps in place: the node's pivot unless `about` gives a
// point, a node (its pivot), #world or #coordsys (the coordinate system's origin) or #selection
// (the mean of the selected nodes' pivots).
Point3 AboutPoint(INode* node, TimeValue t) {
    const Value about = CurrentAboutCenter();
    if (about.IsPoint3() || about.IsPoint2()) return ToPoint3(about);
    if (about.IsObject())
        if (INode* other = UnwrapNode(about)) return other->GetNodeTM(t).GetTrans();
    if (about.IsName()) {
        if (SameName(about.AsName(), L"world")) return Point3(0, 0, 0);
        if (SameName(about.AsName(), L"coordsys")) return CoordSysTM(node, t).GetTrans();
        Interface* ip = GetCOREInterface();
        if (SameName(about.AsName(), L"selection") && ip->GetSelNodeCount() > 0) {
            Point3 sum(0, 0, 0);
            for (int i = 0; i < ip->GetSelNodeCount(); ++i)
                sum = sum + ip->GetSelNode(i)->GetNodeTM(t).GetTrans();
            return sum / static_cast<float>(ip->GetSelNodeCount());
        }
    }
    return node->GetNodeTM(t).GetTrans();
}

// Applies change (a rotation or scaling about the origin) to each node along the current
// coordinate system's axes, keeping the `about` centre in place.
void TransformAbout(const Value& nodes, const Matrix3& change) {
    const TimeValue t = GetCOREInterface()->GetTime();
    const std::vector<INode*> list = ToNodes(nodes);
    // Every centre before any node moves (the selection's centre moves with its nodes).
    std::vector<Point3> centres;
    for (INode* node : list)
        centres.push_back(AboutPoint(node, t));
    for (std::size_t i = 0; i < list.size(); ++i) {
        INode* node = list[i];
        const Matrix3 axes = CoordAxes(node, t);
        const Point3 centre = centres[i];
        Matrix3 linear = Inverse(axes) * change * axes;
        linear.SetTrans(Point3(0, 0, 0));
        Matrix3 tm = node->GetNodeTM(t);
        const Point3 offset = tm.GetTrans() - centre; // exactly zero about the pivot
        tm.SetTrans(Point3(0, 0, 0));
        tm = tm * linear;
        tm.SetTrans(offset * linear + centre);
        node->SetNodeTM(t, tm);
    }
}

// copy/instance/reference of a node clone it as the clone tool does; copy of an array is a new
// array of the same items, of other scene objects a clone.
Value Clone(const Args& args, CloneType type) {
    args.ExpectCount(1);
    const Value& v = args[0];
    if (v.IsArray()) return Value::Array(v.AsArray());
    if (!v.IsObject()) return v;
    if (INode* node = dynamic_cast<INode*>(Unwrap(v))) {
        INodeTab nodes, clones;
        nodes.AppendNode(node);
        Point3 offset(0, 0, 0);
        if (!GetCOREInterface()->CloneNodes(nodes, offset, false, type, nullptr, &clones) ||
            clones.Count() == 0)
            maxscript::ThrowRuntimeError(L"Cannot clone " + v.Print());
        return Wrap(clones[0]);
    }
    if (type != NODE_COPY) maxscript::ThrowConversionError(v, L"node");
    return Wrap(CloneRefHierarchy(Unwrap(v)));
}

void InstallHoldGlobal() {
    auto hold = MakeInterfaceObject(L"theHold");
    hold->Method(L"Begin", 0,
                 [](const std::vector<Value>&, const maxscript::Keywords&) {
                     theHold.Begin();
                     return Value::Ok();
                 })
        .Method(L"Accept", 1,
                [](const std::vector<Value>& args, const maxscript::Keywords&) {
                    theHold.Accept(args[0].ToString().c_str());
                    return Value::Ok();
                })
        .Method(L"Cancel", 0,
                [](const std::vector<Value>&, const maxscript::Keywords&) {
                    theHold.Cancel();
                    return Value::Ok();
                })
        .Method(L"Holding", 0, [](const std::vector<Value>&, const maxscript::Keywords&) {
            return Value::Bool(theHold.Holding() != 0);
        });
    SetSceneGlobal(L"theHold", Value::Object(hold));
}

std::wstring Slashed(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return path;
}

std::wstring WithoutTrailingSlash(std::wstring path) {
    while (path.size() > 1 && path.back() == L'/')
        path.pop_back();
    return path;
}

// pathConfig's path functions; paths come back with `/`, as every path of the stand-in.
void InstallPathConfigGlobal() {
    using Positional = std::vector<Value>;
    using Keywords = maxscript::Keywords;
    auto paths = MakeInterfaceObject(L"pathConfig");
    paths
        ->Method(L"removePathLeaf", 1,
                 [](const Positional& args, const Keywords&) {
                     std::wstring path = WithoutTrailingSlash(Slashed(args[0].ToString()));
                     const std::size_t slash = path.rfind(L'/');
                     return Value::String(slash == std::wstring::npos ? L""
                                                                      : path.substr(0, slash));
                 })
        .Method(L"stripPathToLeaf", 1,
                [](const Positional& args, const Keywords&) {
                    std::wstring path = WithoutTrailingSlash(Slashed(args[0].ToString()));
                    const std::size_t slash = path.rfind(L'/');
                    return Value::String(slash == std::wstring::npos ? path
                                                                     : path.substr(slash + 1));
                })
        .Method(L"appendPath", 2,
                [](const Positional& args, const Keywords&) {
                    std::wstring a = WithoutTrailingSlash(Slashed(args[0].ToString()));
                    std::wstring b = Slashed(args[1].ToString());
                    while (!b.empty() && b.front() == L'/')
                        b.erase(0, 1);
                    if (a.empty()) return Value::String(b);
                    return Value::String(b.empty() ? a : a + L"/" + b);
                })
        .Method(L"normalizePath", 1,
                [](const Positional& args, const Keywords&) {
                    return Value::String(WithoutTrailingSlash(Slashed(args[0].ToString())));
                })
        .Method(L"isAbsolutePath", 1,
                [](const Positional& args, const Keywords&) {
                    const std::wstring path = Slashed(args[0].ToString());
                    const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'/';
                    return Value::Bool(drive || (!path.empty() && path[0] == L'/'));
                })
        .Method(L"getCurrentProjectFolder", 0,
                [](const Positional&, const Keywords&) {
                    return Value::String(host::GetProjectFolder().str());
                })
        // An existing folder becomes the project folder (and its "scenes" subfolder the scenes
        // folder); another answers false and changes nothing.
        .Method(L"setCurrentProjectFolder", 1, [](const Positional& args, const Keywords&) {
            const std::wstring folder = WithoutTrailingSlash(Slashed(args[0].ToString()));
            if (!host::DirectoryExists(folder)) return Value::Bool(false);
            host::SetProjectFolder(WStr(folder));
            return Value::Bool(true);
        });
    SetSceneGlobal(L"pathConfig", Value::Object(paths));
}

// bit.and, bit.or, bit.xor, bit.not, bit.shift (left for a positive count), bit.get and bit.set
// (bits counted from 1), bit.intAsHex.
void InstallBitGlobal() {
    using Positional = std::vector<Value>;
    using Keywords = maxscript::Keywords;
    auto u = [](const Value& v) { return static_cast<std::uint32_t>(v.ToInteger()); };
    auto bitIndex = [](const Value& v) {
        const int i = v.ToInteger();
        if (i < 1 || i > 32) maxscript::ThrowRuntimeError(L"bit index out of range: " + v.Print());
        return i - 1;
    };
    auto result = [](std::uint32_t v) { return Value::Integer(static_cast<int>(v)); };
    auto bits = MakeInterfaceObject(L"bit");
    bits->Method(L"and", 2,
                 [=](const Positional& a, const Keywords&) { return result(u(a[0]) & u(a[1])); })
        .Method(L"or", 2,
                [=](const Positional& a, const Keywords&) { return result(u(a[0]) | u(a[1])); })
        .Method(L"xor", 2,
                [=](const Positional& a, const Keywords&) { return result(u(a[0]) ^ u(a[1])); })
        .Method(L"not", 1, [=](const Positional& a, const Keywords&) { return result(~u(a[0])); })
        .Method(L"shift", 2,
                [=](const Positional& a, const Keywords&) {
                    const int n = a[1].ToInteger();
                    if (n >= 32 || n <= -32) return result(0);
                    return result(n >= 0 ? u(a[0]) << n : u(a[0]) >> -n);
                })
        .Method(L"get", 2,
                [=](const Positional& a, const Keywords&) {
                    return Value::Bool(((u(a[0]) >> bitIndex(a[1])) & 1u) != 0);
                })
        .Method(L"set", 3,
                [=](const Positional& a, const Keywords&) {
                    const std::uint32_t mask = 1u << bitIndex(a[1]);
                    return result(a[2].ToBool() ? (u(a[0]) | mask) : (u(a[0]) & ~mask));
                })
        .Method(L"intAsHex", 1, [=](const Positional& a, const Keywords&) {
            wchar_t buf[16];
            std::swprintf(buf, 16, L"%x", u(a[0]));
            return Value::String(buf);
        });
    SetSceneGlobal(L"bit", Value::Object(bits));
}

} // namespace

void InstallEverydayGlobals() {
    InstallPathConfigGlobal();
    InstallBitGlobal();
    SetSceneFunction(L"isValidNode", [](const Args& args) {
        args.ExpectCount(1);
        return Value::Bool(IsLiveNode(args[0]));
    });
    SetSceneFunction(L"isDeleted", [](const Args& args) {
        args.ExpectCount(1);
        return Value::Bool(IsDeletedObject(args[0]));
    });
    SetSceneFunction(L"getNumNamedSelSets", [](const Args& args) {
        args.ExpectCount(0);
        return Value::Integer(NamedSets().GetNumNamedSelSets());
    });
    // 1-based, as scripts count.
    SetSceneFunction(L"getNamedSelSetName", [](const Args& args) {
        args.ExpectCount(1);
        const wchar_t* name = NamedSets().GetNamedSelSetName(maxscript::ToIndex(args[0]));
        if (!name)
            maxscript::ThrowRuntimeError(L"Named selection set index out of range: " +
                                         args[0].Print());
        return Value::String(name);
    });
    SetSceneFunction(L"getNamedSelSetItemCount", [](const Args& args) {
        args.ExpectCount(1);
        return Value::Integer(NamedSets().GetNamedSelSetItemCount(maxscript::ToIndex(args[0])));
    });
    SetSceneFunction(L"getNamedSelSetItem", [](const Args& args) {
        args.ExpectCount(2);
        return Wrap(NamedSets().GetNamedSelSetItem(maxscript::ToIndex(args[0]),
                                                   maxscript::ToIndex(args[1])));
    });
    SetSceneFunction(L"copy", [](const Args& args) { return Clone(args, NODE_COPY); });
    SetSceneFunction(L"instance", [](const Args& args) { return Clone(args, NODE_INSTANCE); });
    SetSceneFunction(L"reference", [](const Args& args) { return Clone(args, NODE_REFERENCE); });
    // move <node or nodes> <offset>: in world space.
    SetSceneFunction(L"move", [](const Args& args) {
        args.ExpectCount(2);
        Point3 offset = ToPoint3(args[1]);
        TimeValue t = GetCOREInterface()->GetTime();
        for (INode* node : ToNodes(args[0])) {
            // Along the axes of the current coordinate system.
            Matrix3 tm = node->GetNodeTM(t);
            tm.SetTrans(tm.GetTrans() + VectorTransform(CoordSysTM(node, t), offset));
            node->SetNodeTM(t, tm);
        }
        return Value::Ok();
    });
    // rotate <nodes> <quat | eulerAngles> or rotate <nodes> <degrees> <axis> (x_axis ...):
    // along the current coordinate system's axes, about the `about` centre (each node's own
    // pivot by default).
    SetSceneFunction(L"rotate", [](const Args& args) {
        args.ExpectCount(2, 3);
        Matrix3 rotation;
        if (args.Count() == 3) {
            // As `quat <degrees> <axis>`: the script's quaternion is the host's conjugate.
            const float radians = args[1].ToFloat() * static_cast<float>(std::numbers::pi / 180);
            const Point3 axis = ToPoint3(args[2]);
            if (!std::isfinite(radians) || axis.Length() == 0.0f)
                maxscript::ThrowRuntimeError(L"rotate needs a finite angle and an axis, got: " +
                                             args[1].Print() + L", " + args[2].Print());
            Quat(AngAxis(Normalize(axis), radians)).Conjugate().MakeMatrix(rotation);
            TransformAbout(args[0], rotation);
            return Value::Ok();
        }
        ToRotation(args[1]).MakeMatrix(rotation);
        TransformAbout(args[0], rotation);
        return Value::Ok();
    });
    // scale <nodes> <factors>: along the current coordinate system's axes, about the `about`
    // centre (each node's own pivot by default).
    SetSceneFunction(L"scale", [](const Args& args) {
        args.ExpectCount(2);
        Matrix3 factors = ScaleMatrix(ToPoint3(args[1]));
        // scale <matrix3> <factors>: the matrix followed by the scaling.
        if (const Matrix3* m = MatrixOf(args[0])) return MakeMatrixValue(*m * factors);
        TransformAbout(args[0], factors);
        return Value::Ok();
    });
    const struct {
        const wchar_t* name;
        float r, g, b;
    } colors[] = {{L"red", 255, 0, 0},       {L"green", 0, 255, 0},    {L"blue", 0, 0, 255},
                  {L"white", 255, 255, 255}, {L"black", 0, 0, 0},      {L"gray", 128, 128, 128},
                  {L"yellow", 255, 255, 0},  {L"orange", 255, 128, 0}, {L"brown", 128, 64, 0}};
    for (const auto& c : colors)
        SetSceneGlobal(c.name, MakeColorValue(c.r, c.g, c.b));
    InstallHoldGlobal();
    // The superclasses as script values (`superClassOf o == light`, `isKindOf o GeometryClass`).
    // Answered through the scene's resolver, so blocks and functions still make locals of these
    // common words.
    const struct {
        const wchar_t* name;
        const wchar_t* parent;
    } superclasses[] = {{L"MAXWrapper", L"Value"},
                        {L"node", L"MAXWrapper"},
                        {L"GeometryClass", L"node"},
                        {L"camera", L"node"},
                        {L"light", L"node"},
                        {L"shape", L"node"},
                        {L"helper", L"node"},
                        {L"modifier", L"MAXWrapper"},
                        {L"SpacewarpModifier", L"MAXWrapper"},
                        {L"material", L"MAXWrapper"},
                        {L"textureMap", L"MAXWrapper"}};
    for (const auto& c : superclasses)
        SetSceneGlobal(c.name, maxscript::MakeClassValue(c.name, c.parent));
    // quitMax [#noPrompt] [quiet:<bool>] [exitCode:<int>]: asks to save a changed scene first
    // (as checkForSave) unless told not to; a refused question leaves the host running.
    SetSceneFunction(L"quitMax", [](const Args& args) {
        args.ExpectCount(0, 1);
        bool prompt = !args.keywords.Get(L"quiet", Value::Bool(false)).ToBool();
        if (args.Count() == 1) {
            if (!args[0].IsName() || !SameName(args[0].AsName(), L"noPrompt"))
                maxscript::ThrowRuntimeError(L"quitMax: unknown option: " + args[0].Print());
            prompt = false;
        }
        const int exitCode = args.keywords.Get(L"exitCode", Value::Integer(0)).ToInteger();
        if (prompt)
            if (auto check = FindSceneGlobal(L"checkForSave")) {
                maxscript::Args none;
                none.name = L"checkForSave";
                if (check->IsFunction() && !check->AsFunction()->Call(none).ToBool())
                    return Value::Bool(false);
            }
        throw maxscript::QuitRequest{exitCode};
    });
}

void InstallClassAliases() {
    // The standard material's second script name.
    if (auto standard = FindSceneGlobal(L"Standardmaterial"))
        SetSceneGlobal(L"Standard", *standard);
}

} // namespace host::script
