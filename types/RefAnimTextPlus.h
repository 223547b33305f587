#pragma once
// The record of a TextPlus text object (Class_ID (0x6c3600a5, 0x11634eb8)). The text keeps, as
// its reference 2, a container of element nodes: scene nodes it places its elements on. The
// record makes them referenced nodes of their own (each gets a node record when the element
// count changes), and for an overridden text takes them out of the container, and sets the
// text's int parameter 16 (block 0) to 0, while a scene is saved or a reference duplicated; both
// come back when the save or duplicate has ended. A reference kept in the scene file keeps its
// elements through the save. After a reload the local text takes the reloaded element nodes,
// with new nodes "ElementNode_%04i" where the file has none.
//
// It holds no references besides the text: the change marking of RefAnimWithRefs with an empty
// held table. Saved: the base chunks inside chunk 0x29, then chunk 0x2a with the element count
// and the stored parameter 16; the nodes taken out are not saved. A negative count, or one
// beyond the reference limit of a holder, is a load error.

#include <cstdint>

#include "sdk/tab.h"
#include "types/RefAnimWithRefs.h"

class INode;
class IRefTargContainer;

class RefAnimTextPlus : public RefAnimWithRefs {
public:
    static constexpr Class_ID kClassID{0x3002e, 0};
    static constexpr USHORT kElementsChunk = 0x2a;

    ~RefAnimTextPlus() override;

    Class_ID ClassID() override { return kClassID; }
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    // Message 258 of the text outside the system's operations recounts the elements; a new
    // count (not while undoing) gives element nodes without a node record one.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // The counters, not the nodes taken out.
    RefTargetHandle Clone(RemapDir& remap) override;
    // The plain record's SetAnim (no held items), then the elements are counted.
    RefResult SetAnim(Animatable* a) override;
    void Collect(Animatable* root) override;
    // The nodes taken out go back into the container, in order, and parameter 16 is restored.
    void ResetStoredData() override;
    void Override(Animatable* root) override;
    WStr GetTypeName() override;

    int GetElementCount() const { return ElementCount; }
    int GetStoredParam16() const { return StoredParam16; }
    // The element nodes taken out and not yet put back (those still alive).
    Tab<INode*> GetElementNodes() const;

    // A new element node with index i: a triangle-mesh object named "ElementNode_%04i" whose
    // position, rotation and scale controllers are lists with item 0 "Text Control" (the node's
    // controller) and item 1 (a new one) active; a child of parent when given. Null when the
    // host makes no object or node.
    static INode* CreateElementNode(int i, INode* parent);

private:
    struct TakenNode {
        INode* node;
        std::uint64_t serial;
    };
    void CountElements();
    IRefTargContainer* ElementsOf(Animatable* text) const;
    void ClearElementNodes() { ElementNodes.clear(); }
    bool IsTaken(INode* node) const;

    int ElementCount = 0;
    int StoredParam16 = 0;
    // Container order; a node is kept with its serial, so one deleted meanwhile is skipped.
    std::vector<TakenNode> ElementNodes;
};

ClassDesc2* GetRefAnimTextPlusDesc();
