#pragma once
// The record of a TextPlus text object (Class_ID (0x6c3600a5, 0x11634eb8)). The text keeps, as
// its reference 2, a container of element nodes: scene nodes it places its elements on. A change
// of their number outside the system's operations is the user's change of the text (Modified).
// The element nodes are of three kinds: the reference's (merged with the text), the record's
// own (made where a reloaded text has fewer elements than the local one; they become the
// reference's nodes as well), and the shot's (a node of the scene the user gave the text): only
// the first two are the reference's content, and a node of the shot stays the shot's. A
// reference's helper is refused as an element (listener line).
//
// For an overridden text the record takes the reference's element nodes out of their slots
// (the slots stay, empty), and sets the text's int parameter 16 (block 0) to 0, while a scene is
// saved, a reference duplicated or unloaded; the shot's nodes stay in theirs and are saved with
// the text. Both come back when the save or duplicate has ended. A reference kept in the scene
// file keeps its elements through the save. After a reload the local text takes the reloaded
// element nodes; where the file has none it keeps the shot's node of that slot, or gets a node
// of the record's own "ElementNode_%04i" (bound to the node record of that name, so the user's
// changes of it come back); a shot's node whose slot the file now fills follows the file's.
// After an Overwrite the shot's element nodes, now in the file, become the reference's.
//
// It holds no references besides the text: the change marking of RefAnimWithRefs with an empty
// held table. Saved: the base chunks inside chunk 0x29, then chunk 0x2a with the element count
// and the stored parameter 16; the nodes taken out are not saved. A count beyond what a text
// holds (negative, or above kMaxElements) is skipped with a listener line: the reloaded text's
// count is taken instead.

#include <cstdint>
#include <vector>

#include "sdk/tab.h"
#include "types/RefAnimWithRefs.h"

class INode;
class IRefTargContainer;

class RefAnimTextPlus : public RefAnimWithRefs {
public:
    static constexpr Class_ID kClassID{0x3002e, 0};
    static constexpr USHORT kElementsChunk = 0x2a;
    // The most elements a record makes nodes for; a stored count above it is damaged.
    static constexpr int kMaxElements = 4096;

    ~RefAnimTextPlus() override;

    Class_ID ClassID() override { return kClassID; }
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    // Message 258 of the text outside the system's operations recounts the elements; a new
    // count (not while undoing) refuses a helper among them and marks the text Modified.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // The counters, not the nodes taken out.
    RefTargetHandle Clone(RemapDir& remap) override;
    // The plain record's SetAnim (no held items), then the elements are counted.
    RefResult SetAnim(Animatable* a) override;
    void Collect(Animatable* root) override;
    // The nodes taken out go back into their slots, and parameter 16 is restored.
    void ResetStoredData() override;
    void Override(Animatable* root) override;
    // The shot's element nodes were written with the text: they become the reference's nodes.
    void AdoptWrittenState() override;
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
    struct KeptNode {
        INode* node;
        std::uint64_t serial;
        int slot;
    };
    void CountElements();
    IRefTargContainer* ElementsOf(Animatable* text) const;
    void ClearElementNodes() {
        ElementNodes.clear();
        TakenApart = false;
    }
    // Whether the record made node (and it is still that node).
    bool IsMade(INode* node) const;
    // A new element node of the record's own.
    INode* MakeElementNode(int i, INode* parent);
    // Takes every reference helper out of the text's elements (listener line); whether any was.
    bool RefuseHelpers();

    int ElementCount = 0;
    int StoredParam16 = 0;
    // The nodes taken out of their slots, in container order; a node is kept with its serial,
    // so one deleted meanwhile is skipped.
    std::vector<KeptNode> ElementNodes;
    // Whether a collect took the text apart (nodes out, parameter 16 at 0) and no reset or
    // override has put it together again.
    bool TakenApart = false;
    // The element nodes this record made.
    std::vector<KeptNode> Made;
    // Set while the record takes a helper out of the elements: the recount it causes is its own.
    bool Refusing = false;
};

ClassDesc2* GetRefAnimTextPlusDesc();
