// Scene functions of scripts that act on nodes: transform locks, user-defined properties,
// hiding and freezing, and grouping.

#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <cwctype>

#include "maxscript/bitarray.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "sdk/objectproperties.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

// ---- Transform locks ---------------------------------------------------------------------------

// setTransformLockFlags <node> (<bitarray> | #all | #none): bits 1-9 are move, rotate, scale,
// each X, Y, Z.
Value SetTransformLockFlags(const Args& args) {
    args.ExpectCount(2);
    INode* node = RequireNode(args[0]);
    std::vector<bool> bits(9, false);
    if (args[1].IsName() && SameName(args[1].AsName(), L"all")) {
        bits.assign(9, true);
    } else if (args[1].IsName() && SameName(args[1].AsName(), L"none")) {
    } else if (const std::vector<bool>* given = maxscript::BitArrayBits(args[1])) {
        for (std::size_t i = 0; i < given->size() && i < 9; ++i)
            bits[i] = (*given)[i];
    } else {
        maxscript::ThrowConversionError(args[1], L"BitArray");
    }
    for (int type = 0; type < 3; ++type)
        for (int axis = 0; axis < 3; ++axis)
            node->SetTransformLock(type, axis, bits[static_cast<std::size_t>(type * 3 + axis)]);
    return Value::Ok();
}

Value GetTransformLockFlags(const Args& args) {
    args.ExpectCount(1);
    INode* node = RequireNode(args[0]);
    std::vector<bool> bits(9, false);
    for (int type = 0; type < 3; ++type)
        for (int axis = 0; axis < 3; ++axis)
            bits[static_cast<std::size_t>(type * 3 + axis)] =
                node->GetTransformLock(type, axis) != 0;
    return maxscript::MakeBitArray(std::move(bits));
}

// ---- User-defined properties -------------------------------------------------------------------

std::wstring Trimmed(const std::wstring& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::iswspace(static_cast<wint_t>(s[b])))
        ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// The buffer's lines ("key = value"), without their line ends.
std::vector<std::wstring> Lines(const std::wstring& buffer) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < buffer.size()) {
        std::size_t end = buffer.find(L'\n', start);
        if (end == std::wstring::npos) end = buffer.size();
        std::wstring line = buffer.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool KeyOf(const std::wstring& line, std::wstring& key, std::wstring& value) {
    const std::size_t eq = line.find(L'=');
    if (eq == std::wstring::npos) return false;
    key = Trimmed(line.substr(0, eq));
    value = Trimmed(line.substr(eq + 1));
    return !key.empty();
}

WStr Buffer(INode* node) {
    WStr text;
    node->GetUserPropBuffer(text);
    return text;
}

// Writes the buffer as the Object Properties dialog does (notification 132).
void SetBuffer(INode* node, const std::wstring& text) {
    INodeTab one;
    one.AppendNode(node);
    host::ui::SetObjectProperties(
        one, [&text](INode* n) { n->SetUserPropBuffer(WStr(text)); }, nullptr);
}

// A value as written: numbers and booleans as themselves, anything else as text.
Value ParseUserValue(const std::wstring& text) {
    if (SameName(text, L"true")) return Value::Bool(true);
    if (SameName(text, L"false")) return Value::Bool(false);
    if (!text.empty()) {
        wchar_t* end = nullptr;
        errno = 0;
        const long i = std::wcstol(text.c_str(), &end, 10);
        if (*end == 0 && errno == 0 && i >= INT32_MIN && i <= INT32_MAX)
            return Value::Integer(static_cast<int>(i));
        const double d = std::wcstod(text.c_str(), &end);
        if (*end == 0 && std::iswdigit(static_cast<wint_t>(text.back())))
            return Value::Float(static_cast<float>(d));
    }
    return Value::String(text);
}

// setUserProp <node> <key> <value>: replaces the key's line or appends one.
Value SetUserProp(const Args& args) {
    args.ExpectCount(3);
    INode* node = RequireNode(args[0]);
    const std::wstring key = args[1].ToString();
    if (key.empty() || key.find_first_of(L"=\r\n") != std::wstring::npos)
        maxscript::ThrowRuntimeError(L"Invalid user property key: " + args[1].Print());
    const std::wstring value = args[2].Display();
    if (value.find_first_of(L"\r\n") != std::wstring::npos)
        maxscript::ThrowRuntimeError(L"A user property value cannot hold a line break");
    std::vector<std::wstring> lines = Lines(Buffer(node).str());
    bool replaced = false;
    for (std::wstring& line : lines) {
        std::wstring k, v;
        if (!replaced && KeyOf(line, k, v) && SameName(k, key)) {
            line = key + L" = " + value;
            replaced = true;
        }
    }
    if (!replaced) lines.push_back(key + L" = " + value);
    std::wstring text;
    for (const std::wstring& line : lines)
        if (!line.empty()) text += line + L"\r\n";
    SetBuffer(node, text);
    return Value::Ok();
}

Value GetUserProp(const Args& args) {
    args.ExpectCount(2);
    INode* node = RequireNode(args[0]);
    const std::wstring key = args[1].ToString();
    for (const std::wstring& line : Lines(Buffer(node).str())) {
        std::wstring k, v;
        if (KeyOf(line, k, v) && SameName(k, key)) return ParseUserValue(v);
    }
    return Value();
}

Value GetUserPropBuffer(const Args& args) {
    args.ExpectCount(1);
    return Value::String(Buffer(RequireNode(args[0])).str());
}

Value SetUserPropBuffer(const Args& args) {
    args.ExpectCount(2);
    SetBuffer(RequireNode(args[0]), args[1].ToString());
    return Value::Ok();
}

// ---- Hide, freeze and groups -------------------------------------------------------------------

// A function over a node or a collection of nodes.
maxscript::NativeFn Mapped(void (*apply)(INode*)) {
    return [apply](const Args& args) {
        args.ExpectCount(1);
        for (INode* n : ToNodes(args[0]))
            apply(n);
        return Value::Ok();
    };
}

maxscript::NativeFn NodeFlag(BOOL (INode::*get)()) {
    return [get](const Args& args) {
        args.ExpectCount(1);
        return Value::Bool((RequireNode(args[0])->*get)() != 0);
    };
}

maxscript::NativeFn SetNodeFlag(void (INode::*set)(BOOL)) {
    return [set](const Args& args) {
        args.ExpectCount(2);
        (RequireNode(args[0])->*set)(args[1].ToBool());
        return Value::Ok();
    };
}

// group <nodes> [name:<string>]: a new group head (a dummy) at the scene root holding the
// nodes as members; answers the head.
Value Group(const Args& args) {
    args.ExpectCount(1);
    std::vector<INode*> nodes = ToNodes(args[0]);
    if (nodes.empty()) return Value();
    Interface* ip = GetCOREInterface();
    WStr name(args.keywords.Get(L"name", Value::String(L"Group")).ToString());
    if (!args.keywords.Has(L"name")) {
        name = WStr(L"Group");
        ip->MakeNameUnique(name);
    }
    INode* head = ip->CreateObjectNode(host::NewDummyObject(), name.data());
    head->SetGroupHead(TRUE);
    for (INode* n : nodes) {
        head->AttachChild(n, TRUE);
        n->SetGroupMember(TRUE);
    }
    return Wrap(head);
}

// ungroup <group head>: the members leave the group and the head is deleted.
Value Ungroup(const Args& args) {
    args.ExpectCount(1);
    INode* head = RequireNode(args[0]);
    if (!head->IsGroupHead()) return Value::Ok();
    INode* parent = head->GetParentNode();
    std::vector<INode*> members;
    for (int i = 0; i < head->NumberOfChildren(); ++i)
        members.push_back(head->GetChildNode(i));
    for (INode* n : members) {
        n->SetGroupMember(FALSE);
        n->SetGroupMemberOpen(FALSE);
        parent->AttachChild(n, TRUE);
    }
    GetCOREInterface()->DeleteNode(head);
    return Value::Ok();
}

} // namespace

void InstallNodeFunctions() {
    SetSceneFunction(L"setTransformLockFlags", SetTransformLockFlags);
    SetSceneFunction(L"getTransformLockFlags", GetTransformLockFlags);
    SetSceneFunction(L"setUserProp", SetUserProp);
    SetSceneFunction(L"getUserProp", GetUserProp);
    SetSceneFunction(L"getUserPropBuffer", GetUserPropBuffer);
    SetSceneFunction(L"setUserPropBuffer", SetUserPropBuffer);
    SetSceneFunction(L"hide", Mapped([](INode* n) { n->Hide(TRUE); }));
    SetSceneFunction(L"unhide", Mapped([](INode* n) { n->Hide(FALSE); }));
    SetSceneFunction(L"freeze", Mapped([](INode* n) { n->Freeze(TRUE); }));
    SetSceneFunction(L"unfreeze", Mapped([](INode* n) { n->Freeze(FALSE); }));
    SetSceneFunction(L"isGroupHead", NodeFlag(&INode::IsGroupHead));
    SetSceneFunction(L"isGroupMember", NodeFlag(&INode::IsGroupMember));
    SetSceneFunction(L"isOpenGroupHead", NodeFlag(&INode::IsOpenGroupHead));
    SetSceneFunction(L"isOpenGroupMember", NodeFlag(&INode::IsOpenGroupMember));
    SetSceneFunction(L"setGroupHead", SetNodeFlag(&INode::SetGroupHead));
    SetSceneFunction(L"setGroupMember", SetNodeFlag(&INode::SetGroupMember));
    // setGroupOpen <head> <bool>: opens or closes the group (the head and its members).
    SetSceneFunction(L"setGroupOpen", [](const Args& args) {
        args.ExpectCount(2);
        INode* head = RequireNode(args[0]);
        const BOOL open = args[1].ToBool();
        head->SetGroupHeadOpen(open);
        for (int i = 0; i < head->NumberOfChildren(); ++i)
            if (head->GetChildNode(i)->IsGroupMember())
                head->GetChildNode(i)->SetGroupMemberOpen(open);
        return Value::Ok();
    });
    SetSceneFunction(L"group", Group);
    SetSceneFunction(L"ungroup", Ungroup);
}

} // namespace host::script
