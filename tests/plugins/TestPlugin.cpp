// A small plug-in of the tests' own: two classes, a core interface, a mixin, a primitive and a
// resource table, to show how maxhost loads plug-ins and publishes their functions to scripts.

#include "sdk/classdesc.h"
#include "sdk/fp.h"
#include "sdk/hostversion.h"
#include "sdk/inode.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/object.h"
#include "sdk/plugin.h"
#include "sdk/reference.h"
#include "sdk/resources.h"
#include "sdk/superclasses.h"
#include "sdk/ui.h"
#include "sdk/winui.h"

#include <vector>

namespace {

HINSTANCE hInstance = nullptr;
bool startupSeen = false;

enum StringID : UINT {
    kDescription = 1,
    kCategory = 2,
    kCounterName = 3,
    kThingName = 4,
    kDialogTitle = 5
};

const host::StringResource kStrings[] = {{kDescription, L"Test Plug-in"},
                                         {kCategory, L"Tests"},
                                         {kCounterName, L"TestCounter"},
                                         {kThingName, L"TestThing"},
                                         {kDialogTitle, L"Test Dialog"}};
const host::DialogControl kDialogControls[] = {{1001, L"STATIC", L"A test dialog", 7, 7, 100, 8, 0},
                                               {1, L"BUTTON", L"OK", 60, 30, 50, 14, 0}};
// Dialog 3 shares its number with string 3: separate namespaces.
const host::DialogTemplate kDialogs[] = {{3, L"Test Dialog", 120, 50, 0, kDialogControls, 2}};
const host::ResourceTable kResources = host::MakeResourceTable(kStrings, kDialogs);

const wchar_t* GetString(UINT id) {
    static wchar_t buffer[256];
    return LoadStringW(hInstance, id, buffer, 256) > 0 ? buffer : L"";
}

// ---- TestCounter: a reference target with a mixin
// ------------------------------------------------

constexpr Class_ID kCounterClassID(0x9D1C0001, 0x5EED0001);
constexpr Class_ID kThingClassID(0x9D1C0001, 0x5EED0002);
constexpr Class_ID kHelperClassID(0x9D1C0001, 0x5EED0003);
constexpr Interface_ID kCounterInterfaceID(0x9D1C0002, 0x5EED0001);
constexpr Interface_ID kHelperInterfaceID(0x9D1C0002, 0x5EED0003);
constexpr Interface_ID kTestInterfaceID(0x9D1C0002, 0x5EED0002);

class CounterClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL loading) override;
    const wchar_t* ClassName() override { return GetString(kCounterName); }
    const wchar_t* InternalName() override { return L"TestCounter"; }
    SClass_ID SuperClassID() override { return SCLASS_REFTARGET_CONTAINER; }
    Class_ID ClassID() override { return kCounterClassID; }
    const wchar_t* Category() override { return GetString(kCategory); }
    HINSTANCE HInstance() override { return hInstance; }
};
CounterClassDesc theCounterClassDesc;

class ThingClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return GetString(kThingName); }
    const wchar_t* InternalName() override { return L"TestThing"; }
    SClass_ID SuperClassID() override { return SCLASS_HELPER; }
    Class_ID ClassID() override { return kThingClassID; }
    const wchar_t* Category() override { return GetString(kCategory); }
    HINSTANCE HInstance() override { return hInstance; }
};
ThingClassDesc theThingClassDesc;

enum CounterFunction : FunctionID {
    kIncrement = 0,
    kGetName = 1,
    kClear = 2,
    kGetCount = 10,
    kSetCount = 11
};

FPInterfaceDesc theCounterInterface(
    kCounterInterfaceID, L"TestCounterInterface", 0, &theCounterClassDesc, FP_MIXIN,
    {
        {kIncrement, L"Increment", TYPE_INT, {FPKeyword(L"by", TYPE_INT, FPValue::Int(1))}},
        {kGetName, L"GetName", TYPE_TSTR_BV},
        {kClear, L"Clear", TYPE_VOID},
    },
    {{kGetCount, kSetCount, L"Count", TYPE_INT}});

class Counter : public ReferenceTarget, public FPMixinInterface {
public:
    Class_ID ClassID() override { return kCounterClassID; }
    SClass_ID SuperClassID() override { return SCLASS_REFTARGET_CONTAINER; }
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == kCounterInterfaceID) return static_cast<FPMixinInterface*>(this);
        return ReferenceTarget::GetInterface(id);
    }
    FPInterfaceDesc* GetDesc() override { return &theCounterInterface; }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        switch (fid) {
        case kIncrement:
            count += p->params[0].i;
            result = FPValue::Int(count);
            return FPS_OK;
        case kGetName:
            result = FPValue::TStr(WStr(L"counter"));
            return FPS_OK;
        case kClear:
            count = 0;
            return FPS_OK;
        case kGetCount:
            result = FPValue::Int(count);
            return FPS_OK;
        case kSetCount:
            count = p->params[0].i;
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }
    int count = 0;
};

void* CounterClassDesc::Create(BOOL) {
    return new Counter();
}

// Counters made for scripts live until the plug-in shuts down.
std::vector<Counter*>& Counters() {
    static std::vector<Counter*> list;
    return list;
}

// ---- TestHelper: a public helper object with a mixin, reached through its node
// -------------------

class HelperClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL loading) override;
    const wchar_t* ClassName() override { return L"TestHelper"; }
    const wchar_t* InternalName() override { return L"TestHelper"; }
    SClass_ID SuperClassID() override { return SCLASS_HELPER; }
    Class_ID ClassID() override { return kHelperClassID; }
    const wchar_t* Category() override { return GetString(kCategory); }
    HINSTANCE HInstance() override { return hInstance; }
};
HelperClassDesc theHelperClassDesc;

enum HelperFunction : FunctionID { kPing = 0, kEcho = 1 };

FPInterfaceDesc theHelperInterface(kHelperInterfaceID, L"TestHelperInterface", 0,
                                   &theHelperClassDesc, FP_MIXIN,
                                   {{kPing, L"Ping", TYPE_INT},
                                    {kEcho, L"Echo", TYPE_TSTR_BV, {{L"text", TYPE_STRING}}}});

class Helper : public HelperObject, public FPMixinInterface {
public:
    Class_ID ClassID() override { return kHelperClassID; }
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == kHelperInterfaceID) return static_cast<FPMixinInterface*>(this);
        return HelperObject::GetInterface(id);
    }
    FPInterfaceDesc* GetDesc() override { return &theHelperInterface; }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        switch (fid) {
        case kPing:
            result = FPValue::Int(++pings);
            return FPS_OK;
        case kEcho:
            result = FPValue::TStr(WStr(p->params[0].s));
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }
    int pings = 0;
};

void* HelperClassDesc::Create(BOOL) {
    return new Helper();
}

// ---- The core interface "TestPlugin"
// -------------------------------------------------------------

class TestInterface : public FPInterfaceDesc {
public:
    enum : FunctionID {
        kAdd = 0,
        kGreet = 1,
        kPickIndex = 2,
        kNothing = 3,
        kNothingFound = 4,
        kSumIndices = 5,
        kMakeCounter = 6,
        kIsPositive = 7,
        kFail = 8,
        kUnimplemented = 9,
        kDescribe = 10,
        kHasDialog = 11,
        kGetString = 12,
        kOutOfRange = 13,
        kAsk = 14,
        kNodeNames = 15,
        kParentName = 16,
        kChildrenOf = 17,
        kGetGreeting = 20,
        kSetGreeting = 21,
        kGetLastIndex = 22,
        kGetStartupSeen = 23,
    };

    TestInterface()
        : FPInterfaceDesc(
              kTestInterfaceID, L"TestPlugin", 0, nullptr, FP_CORE,
              {
                  {kAdd,
                   L"Add",
                   TYPE_INT,
                   {{L"a", TYPE_INT}, FPKeyword(L"b", TYPE_INT, FPValue::Int(10))}},
                  {kGreet, L"Greet", TYPE_TSTR_BV, {{L"name", TYPE_STRING}}},
                  {kPickIndex, L"PickIndex", TYPE_INDEX, {{L"index", TYPE_INDEX}}},
                  {kNothing, L"Nothing", TYPE_VOID},
                  {kNothingFound, L"NothingFound", TYPE_REFTARG},
                  {kSumIndices, L"SumIndices", TYPE_INT, {{L"array of indices", TYPE_INDEX_TAB}}},
                  {kMakeCounter, L"MakeCounter", TYPE_REFTARG},
                  {kIsPositive, L"IsPositive", TYPE_BOOL, {{L"x", TYPE_FLOAT}}},
                  {kFail, L"Fail", TYPE_VOID},
                  {kUnimplemented, L"Unimplemented", TYPE_VOID},
                  {kDescribe, L"Describe", TYPE_TSTR_BV},
                  {kHasDialog, L"HasDialog", TYPE_BOOL, {{L"id", TYPE_INT}}},
                  {kGetString, L"GetString", TYPE_TSTR_BV, {{L"id", TYPE_INT}}},
                  {kOutOfRange, L"OutOfRange", TYPE_INT},
                  {kAsk, L"Ask", TYPE_INT, {{L"question", TYPE_STRING}}},
                  {kNodeNames, L"NodeNames", TYPE_TSTR_BV, {{L"nodes", TYPE_INODE_TAB}}},
                  {kParentName, L"ParentName", TYPE_TSTR_BV, {{L"node", TYPE_INODE}}},
                  {kChildrenOf, L"ChildrenOf", TYPE_INODE_TAB_BV, {{L"node", TYPE_INODE}}},
              },
              {
                  {kGetGreeting, kSetGreeting, L"Greeting", TYPE_TSTR_BV},
                  {kGetLastIndex, FP_NO_FUNCTION, L"LastIndex", TYPE_INT},
                  {kGetStartupSeen, FP_NO_FUNCTION, L"StartupSeen", TYPE_BOOL},
              }) {}

    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        switch (fid) {
        case kAdd:
            result = FPValue::Int(p->params[0].i + p->params[1].i);
            break;
        case kGreet:
            result = FPValue::TStr(greeting + L", " + p->params[0].s);
            break;
        case kPickIndex:
            lastIndex = p->params[0].i;
            result = FPValue::Index(lastIndex);
            break;
        case kNothing:
            break;
        case kNothingFound:
            result = FPValue::RefTarg(nullptr);
            break;
        case kSumIndices: {
            int sum = 0;
            const Tab<int>* indices = p->params[0].i_tab;
            for (int i = 0; indices && i < indices->Count(); ++i)
                sum += (*indices)[i];
            result = FPValue::Int(sum);
            break;
        }
        case kMakeCounter: {
            auto* counter = static_cast<Counter*>(
                host::CreateInstance(SCLASS_REFTARGET_CONTAINER, kCounterClassID));
            Counters().push_back(counter);
            result = FPValue::RefTarg(counter);
            break;
        }
        case kIsPositive:
            result = FPValue::Int(p->params[0].f > 0 ? 7 : 0);
            break; // any non-zero is true
        case kFail:
            throw MAXException(L"deliberate failure", 5);
        case kDescribe:
            result = FPValue::TStr(WStr(GetString(kDescription)));
            break;
        case kHasDialog:
            result = FPValue::Bool(
                host::FindDialogTemplate(hInstance, static_cast<UINT>(p->params[0].i)) != nullptr);
            break;
        case kGetString:
            result = FPValue::TStr(WStr(GetString(static_cast<UINT>(p->params[0].i))));
            break;
        case kOutOfRange:
            result = FPValue::Int(p->params[0].i);
            break; // no argument declared
        case kAsk:
            result = FPValue::Int(
                MessageBoxW(nullptr, p->params[0].s, GetString(kDescription), MB_YESNO));
            break;
        case kNodeNames:
            result = FPValue::TStr(NodeNames(p->params[0].n_tab));
            break;
        case kParentName: {
            INode* node = p->params[0].n;
            INode* parent = node ? node->GetParentNode() : nullptr;
            result = FPValue::TStr(WStr(parent ? parent->GetName() : L"<none>"));
            break;
        }
        case kChildrenOf: {
            Tab<INode*> children;
            INode* node = p->params[0].n;
            for (int i = 0; node && i < node->NumberOfChildren(); ++i) {
                INode* child = node->GetChildNode(i);
                children.Append(1, &child);
            }
            result = FPValue::NodeTab(children, TYPE_INODE_TAB_BV);
            break;
        }
        case kGetGreeting:
            result = FPValue::TStr(greeting);
            break;
        case kSetGreeting:
            greeting = *p->params[0].tstr;
            break;
        case kGetLastIndex:
            result = FPValue::Int(lastIndex);
            break;
        case kGetStartupSeen:
            result = FPValue::Bool(startupSeen);
            break;
        default:
            return FPS_NO_SUCH_FUNCTION; // kUnimplemented too
        }
        return FPS_OK;
    }

    // The names of a node table joined with ","; a null entry is "<null>", a null table
    // "<no table>".
    static WStr NodeNames(const Tab<INode*>* nodes) {
        if (!nodes) return WStr(L"<no table>");
        WStr names;
        for (int i = 0; i < nodes->Count(); ++i) {
            if (i > 0) names = names + L",";
            names = names + ((*nodes)[i] ? (*nodes)[i]->GetName() : L"<null>");
        }
        return names;
    }

    WStr greeting{L"Hello"};
    int lastIndex = -1;
};
TestInterface theTestInterface;

// ---- A primitive
// ---------------------------------------------------------------------------------

maxscript::Value TestPluginHello(const maxscript::Args& args) {
    if (args.Count() != 0) throw ArgCountError(L"TestPluginHello", 0, args.Count());
    maxscript::Listener().printf(L"Hello from %s\n", GetString(kDescription));
    return maxscript::Value::Ok();
}
Primitive theHelloPrimitive(L"TestPluginHello", &TestPluginHello, 0);

void OnStartup(void*, NotifyInfo*) {
    startupSeen = true;
}

} // namespace

// ---- Exports
// -------------------------------------------------------------------------------------

HOST_PLUGIN_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        hInstance = module;
        DisableThreadLibraryCalls(module);
    }
    return TRUE;
}

HOST_PLUGIN_EXPORT const wchar_t* LibDescription() {
    return GetString(kDescription);
}
HOST_PLUGIN_EXPORT int LibNumberClasses() {
    return 3;
}
HOST_PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) {
    switch (i) {
    case 0:
        return &theCounterClassDesc;
    case 1:
        return &theThingClassDesc;
    case 2:
        return &theHelperClassDesc;
    default:
        return nullptr;
    }
}
HOST_PLUGIN_EXPORT ULONG LibVersion() {
    return host::kLibraryVersion;
}
HOST_PLUGIN_EXPORT ULONG CanAutoDefer() {
    return 0;
}
HOST_PLUGIN_EXPORT int LibInitialize() {
    RegisterNotification(&OnStartup, nullptr, NOTIFY_SYSTEM_STARTUP);
    return 1;
}
HOST_PLUGIN_EXPORT int LibShutdown() {
    UnRegisterNotification(&OnStartup, nullptr, NOTIFY_SYSTEM_STARTUP);
    for (Counter* c : Counters())
        c->DeleteThis();
    Counters().clear();
    return 1;
}
HOST_PLUGIN_EXPORT const host::ResourceTable* HostResourceTable() {
    return &kResources;
}
