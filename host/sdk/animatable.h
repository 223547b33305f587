#pragma once
// Animatable: the root of every scene item the host manages, with its sub-animatable tree,
// flags, property list and capability queries.

#include <cstdint>

#include "sdk/maxtypes.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

class Animatable;
class AssetEnumCallback;
class IGraphNode;
class IGraphObjectManager;
class BaseInterface;
class ICustAttribContainer;
class IObjParam;
class IParamBlock2;
class RemapDir;

// A property attached to an animatable. The list owns its properties and deletes them with
// the animatable, except those whose DontDelete answers true.
class AnimProperty {
public:
    virtual BOOL DontDelete() { return FALSE; }
    virtual DWORD ID() = 0;
    virtual ~AnimProperty() = default;
};

// The per-animatable property list: a Tab of property pointers.
class AnimPropertyList : public Tab<AnimProperty*> {
public:
    // Index of the first property with this id at or after start, or -1.
    int FindProperty(DWORD id, int start = 0);
};

// Answers of AnimEnum::proc: the walk goes on while the procedure answers ANIM_ENUM_PROCEED.
enum : int {
    ANIM_ENUM_PROCEED = 1,
    ANIM_ENUM_STOP = 2,
};

class AnimEnum {
public:
    virtual ~AnimEnum() = default;
    virtual int proc(Animatable* anim) = 0;
};

// Animatable flag bits 0x1000 and 0x400000 are plug-in marks: the host never sets them.
// Set on a target to keep it alive when its last dependent goes (no auto-deletion).
constexpr DWORD A_LOCK_TARGET = 0x8000000;

class Animatable {
public:
    Animatable();
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;
    // Deletes the property list's properties (except those that must not be deleted) and the
    // custom-attribute container.
    virtual ~Animatable();

    virtual Class_ID ClassID() { return Class_ID(0, 0); }
    virtual SClass_ID SuperClassID() { return 0; }
    virtual void GetClassName(WStr& s, bool localized = true) const { s = WStr(); }
    // Frees the object; the host calls it once nothing references the object any more.
    virtual void DeleteThis() { delete this; }

    virtual BOOL IsRefMaker() { return FALSE; }
    virtual BOOL IsRefTarget() { return FALSE; }

    // Sub-animatable tree.
    virtual int NumSubs() { return 0; }
    virtual Animatable* SubAnim(int i) { return nullptr; }
    virtual WStr SubAnimName(int i, bool localized = true) { return WStr(); }
    // Reference index of sub-animatable i, or -1 when it is not a reference.
    virtual int SubNumToRefNum(int subNum) { return -1; }
    virtual BOOL CanDeleteSubAnim(int i) { return FALSE; }
    virtual void DeleteSubAnim(int i) {}
    // Whether a controller can be assigned to sub-animatable i.
    virtual BOOL CanAssignController(int subNum) { return FALSE; }
    virtual BOOL AssignController(Animatable* control, int subNum) { return FALSE; }
    virtual int NumKeys() { return 0; }

    // Parameter blocks.
    virtual int NumParamBlocks() { return 0; }
    virtual IParamBlock2* GetParamBlock(int i) { return nullptr; }
    virtual IParamBlock2* GetParamBlockByID(BlockID id) { return nullptr; }

    // Custom-attribute container: null until allocated.
    virtual ICustAttribContainer* GetCustAttribContainer() { return custAttribs_; }
    virtual void AllocCustAttribContainer();
    virtual void DeleteCustAttribContainer();

    // Interfaces by number and by identifier; null when not supported.
    virtual void* GetInterface(ULONG id) { return nullptr; }
    virtual BaseInterface* GetInterface(Interface_ID id) { return nullptr; }

    // The command panel starts showing this animatable's parameters (prev: what it showed
    // before) or stops (next: what it shows next); flags BEGIN_EDIT_* / END_EDIT_*.
    virtual void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev = nullptr) {}
    virtual void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next = nullptr) {}

    // Declares the files the animatable uses to callback (assetenum.h tells the flags). The
    // default: nothing when FILE_ENUM_CHECK_AWORK1 is set and the animatable carries A_WORK1
    // (else it gets the flag), then the custom attributes'.
    virtual void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags);

    // The name the schematic view shows and lets the user change. Unless renamed, an
    // animatable answers its class name; only those whose SvCanSetName answers true take a
    // name (objects and controllers; nodes and modifiers answer their own names). The name
    // rides on the property list, so unnamed animatables pay nothing; it is neither saved nor
    // undone. The graph arguments are the host's and may be null.
    virtual WStr SvGetName(IGraphObjectManager* gom, IGraphNode* gNode, bool isBeingEdited);
    virtual bool SvCanSetName(IGraphObjectManager* gom, IGraphNode* gNode) { return false; }
    // False, and nothing changes, when the name cannot be set.
    virtual bool SvSetName(IGraphObjectManager* gom, IGraphNode* gNode, const WStr& name);

    // Capability queries.
    virtual BOOL CanCopyAnim() { return TRUE; }
    virtual BOOL AcceptsTransferredAnim() { return TRUE; }

    // Flag word.
    void SetAFlag(DWORD mask) { aflag_ |= mask; }
    void ClearAFlag(DWORD mask) { aflag_ &= ~mask; }
    BOOL TestAFlag(DWORD mask) const { return (aflag_ & mask) ? TRUE : FALSE; }

    // Walks every animatable alive when the walk starts, in creation order; animatables freed
    // during the walk are skipped, those created during it are not visited. Answers false
    // when the procedure stopped the walk.
    static bool EnumerateAllAnimatables(AnimEnum& proc);

    AnimPropertyList aprops;

    // The stand-in's creation number: unique for the process, never reused, and larger for a
    // later animatable.
    std::uint64_t HostSerial() const { return serial_; }

private:
    DWORD aflag_ = 0;
    std::uint64_t serial_;
    ICustAttribContainer* custAttribs_ = nullptr;
};

namespace host {

// Whether anim is a live animatable; with a serial, whether it is still the one created
// with that number (an address can be reused after a free). Without a serial the check walks
// every live animatable: it is for rare checks, the serial one for all others.
bool IsLive(const Animatable* anim);
bool IsLive(const Animatable* anim, std::uint64_t serial);
// Number of live animatables.
std::size_t LiveAnimatableCount();

// How custom-attribute containers are made, freed and copied; registered by the module that
// implements them. Without it AllocCustAttribContainer leaves the container null.
struct CustAttribContainerHooks {
    ICustAttribContainer* (*create)(Animatable* owner) = nullptr;
    void (*destroy)(ICustAttribContainer* container) = nullptr;
    // Copies from's attributes onto to (which may have no container yet).
    void (*copy)(Animatable* from, Animatable* to, RemapDir& remap) = nullptr;
};
void SetCustAttribContainerHooks(const CustAttribContainerHooks& hooks);
const CustAttribContainerHooks& GetCustAttribContainerHooks();

} // namespace host
