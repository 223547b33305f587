/*
 * Builds the scene for the list-controller record's tests and reads its state back as plain
 * values. NewPrsWithList makes a PRS controller whose position track is a host list.
 * ListRecordTest::Track wraps such a list in an owner record, the list's record and one record
 * below each item, all kept in a scene node. The edit helpers act on the list member that Track
 * sets, so Track must run first. Reload builds a fresh list on each call and overrides the record
 * on it under OpLoad. SetUp and TearDown reset the scene, UI, undo buffer and operation state, so
 * a test can call them again to start each table case from scratch.
 */
#include "listctrl_fixture.h"

#include <sstream>

#include "core/RefHolder.h"
#include "core/opstate.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/scenehost.h"
#include "sdk/uirecorder.h"
#include "support/torvanes_loaded.h"

namespace listctrltest {

namespace {

// Truncates each wchar_t to a char, so only ASCII names come out readable; the copy through data()
// stops at the first null character.
std::string Narrow(const WStr& s) {
    std::string out;
    for (wchar_t c : std::wstring(s.data()))
        out += static_cast<char>(c);
    return out;
}

// Any negative index prints as "-": -1 gives "-", 0 gives "0".
std::string Link(int i) {
    return i < 0 ? "-" : std::to_string(i);
}

// Each name becomes one path item, in the given order: {L"Position", L"B", L"X Position"} gives a
// three-item path.
NamePath PathOf(std::initializer_list<std::wstring> names) {
    NamePath p;
    for (const std::wstring& n : names) {
        WStr w(n.c_str());
        p.Append(1, &w);
    }
    return p;
}

// One table item per number, in the given order.
Tab<int> NumbersOf(std::initializer_list<int> numbers) {
    Tab<int> t;
    for (int n : numbers)
        t.Append(1, &n);
    return t;
}

} // namespace

// Each name appends one item with a fresh default position controller; the item's name is set only
// when the given name is non-empty.
Control* NewPrsWithList(const std::vector<std::wstring>& names) {
    auto* p = static_cast<Control*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_CTRL_MATRIX3, PRS_CONTROL_CLASS_ID)));
    auto* l = static_cast<Control*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_CTRL_POSITION, POSITION_LIST_CLASS_ID)));
    for (const std::wstring& name : names) {
        // Assigning at NumSubs() - 2 adds the new item at the end of the list, which is why
        // GetListCount() - 1 then names it; Append relies on the same slot.
        l->AssignController(host::NewDefaultController(SCLASS_CTRL_POSITION), l->NumSubs() - 2);
        if (!name.empty()) ListOf(l)->SetName(ListOf(l)->GetListCount() - 1, WStr(name.c_str()));
    }
    // The list becomes the PRS's position track, where ListIn finds it again.
    p->SetPositionController(l);
    return p;
}

Control* ListIn(Control* p) {
    return p->GetPositionController();
}

IListControl* ListOf(Animatable* l) {
    return RefAnimListCtrl::ListOf(l);
}

// One name per item in list order, unnamed items included.
std::vector<std::wstring> NamesOf(Animatable* l) {
    std::vector<std::wstring> names;
    IListControl* i = ListOf(l);
    for (int k = 0; k < i->GetListCount(); ++k)
        names.push_back(i->GetName(k).data());
    return names;
}

namespace {

// The list's weights block: a table of one weight per item, its first parameter.
IParamBlock2* WeightsBlockOf(Animatable* l) {
    return static_cast<Control*>(l)->GetParamBlock(0);
}

} // namespace

std::vector<int> WeightsOf(Animatable* l) {
    std::vector<int> weights;
    IParamBlock2* block = WeightsBlockOf(l);
    // The weights are the block's first parameter, found by index 0 rather than by a fixed ID.
    const ParamID id = block->IndextoID(0);
    for (int k = 0; k < block->Count(id); ++k) {
        float w = 0.0f;
        Interval valid = FOREVER;
        block->GetValue(id, 0, w, valid, k);
        weights.push_back(static_cast<int>(w * 100.0f + 0.5f));
    }
    return weights;
}

// Writes the renamed, deleted, added and monitored tables in that order as R[...] D[...] A[...]
// M[...], with entries separated by commas; renamed entries read name(index)->newName, deleted and
// added ones name(index).
std::string Describe(RefAnimListCtrl* r) {
    // Built with a stream: GCC 12 warns falsely on chains of string concatenation.
    const ListCtrlTables& t = r->GetTables();
    std::ostringstream s;
    s << "R[";
    for (std::size_t i = 0; i < t.renamed.size(); ++i)
        s << (i ? "," : "") << Narrow(t.renamed[i].name) << "(" << t.renamed[i].index << ")->"
          << Narrow(t.renamed[i].newName);
    s << "] D[";
    for (std::size_t i = 0; i < t.deleted.size(); ++i)
        s << (i ? "," : "") << Narrow(t.deleted[i].name) << "(" << t.deleted[i].index << ")";
    s << "] A[";
    for (std::size_t i = 0; i < t.added.size(); ++i)
        s << (i ? "," : "") << Narrow(t.added[i].name) << "(" << t.added[i].index << ")";
    s << "] M[";
    for (std::size_t i = 0; i < t.monitored.size(); ++i) {
        const MonitoredCtrl& m = t.monitored[i];
        s << (i ? "," : "") << Narrow(m.name);
        // The suffix appears only when the name has an added or renamed link: addedIndex 0 with
        // renamedIndex -1 prints "N:0/-", while both at -1 prints the bare name.
        if (m.addedIndex >= 0 || m.renamedIndex >= 0)
            s << ":" << Link(m.addedIndex) << "/" << Link(m.renamedIndex);
    }
    s << "]";
    return s.str();
}

// After the load, the scene, UI and undo buffer are reset so no node or undo step from an earlier
// case survives, and recording starts in OpIdle.
void ListRecordTest::SetUp() {
    LoadTorvanes();
    host::test::ResetSceneForTest();
    host::test::ClearUi();
    host::ClearUndoBuffer();
    SetOperationState(OpIdle);
}

// Restores OpIdle first, so the clearing runs outside a load state even when a test stopped with
// one set.
void ListRecordTest::TearDown() {
    SetOperationState(OpIdle);
    host::ClearUndoBuffer();
    host::test::ResetSceneForTest();
    host::test::ClearUi();
}

// Fills prs, list, owner and record, and appends to below and belowSerials, so callers that track
// again must clear those two vectors first. The record joins the owner before SetAnim points it at
// the list. Item i gets a record with numbers 1, i + 1, 1: for A, B, C, D, the record below C has
// 1, 3, 1.
void ListRecordTest::Track(const std::vector<std::wstring>& names) {
    prs = NewPrsWithList(names);
    list = ListIn(prs);
    owner = new TestOwner(prs);
    record = new RefAnimListCtrl();
    record->SetPath(PathOf({L"Position"}));
    record->SetPathByNumber(NumbersOf({1}), FALSE);
    owner->Add(record);
    record->SetAnim(list);
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* r = new RefAnim();
        r->SetPath(PathOf({L"Position", names[i], L"X Position"}));
        r->SetPathByNumber(NumbersOf({1, static_cast<int>(i) + 1, 1}), FALSE);
        owner->Add(r);
        below.push_back(r);
        belowSerials.push_back(r->HostSerial());
    }
    // The owner goes into a scene node through a one-reference holder.
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, owner);
    ip->CreateObjectNode(holder, L"h");
}

void ListRecordTest::Rename(int i, const wchar_t* name) {
    ListOf(list)->SetName(i, WStr(name));
}

// Uses the same slot as NewPrsWithList, then names the new last item.
void ListRecordTest::Append(const wchar_t* name) {
    list->AssignController(host::NewDefaultController(SCLASS_CTRL_POSITION), list->NumSubs() - 2);
    Rename(ListOf(list)->GetListCount() - 1, name);
}

// An insertion is an append followed by cutting the last item and pasting it at i, so the item
// passes through the end of the list before it lands in front of the current item i.
void ListRecordTest::InsertBefore(int i, const wchar_t* name) {
    Append(name);
    ListOf(list)->CutItem(ListOf(list)->GetListCount() - 1);
    ListOf(list)->PasteItem(i);
}

void ListRecordTest::Delete(int i) {
    ListOf(list)->DeleteItem(i);
}

// Puts a new default controller over item i in place, keeping its name; the recording test expects
// this as a rename of the item to its own name.
void ListRecordTest::Exchange(int i) {
    list->AssignController(host::NewDefaultController(SCLASS_CTRL_POSITION), i);
}

void ListRecordTest::Activate(int i) {
    ListOf(list)->SetActive(i);
}

// Stores percent / 100 at table index i at time 0, so 40 is stored as 0.4; with in null, the
// tracked list is weighed.
void ListRecordTest::Weigh(int i, int percent, Control* in) {
    IParamBlock2* block = WeightsBlockOf(in ? in : list);
    block->SetValue(block->IndextoID(0), 0, static_cast<float>(percent) / 100.0f, i);
}

// Each entry is the number at path position 1 followed by the name at path position 1: after an
// insertion before C, the record below C reads 4C.
std::vector<std::string> ListRecordTest::Below() {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < below.size(); ++i) {
        RefAnim* r = below[i];
        // A dropped record is freed: it is told by its serial, never by its address.
        if (!host::IsLive(r, belowSerials[i])) {
            out.push_back("x");
            continue;
        }
        std::ostringstream item;
        item << r->GetPathByNumberItem(1) << Narrow(r->GetPathItem(1));
        out.push_back(item.str());
    }
    return out;
}

// Each call replaces reloaded with a new PRS, while earlier ones stay in their scene nodes. The
// operation state is OpLoad only around Override, so edits made afterwards are recorded again.
std::vector<std::wstring> ListRecordTest::Reload(const std::vector<std::wstring>& fileNames) {
    reloaded = NewPrsWithList(fileNames);
    // The reloaded controller lives in a scene node, as merged content does.
    auto* keeper = new RefHolder(1);
    keeper->ReplaceReference(0, reloaded);
    ip->CreateObjectNode(keeper, L"reloaded");
    SetOperationState(OpLoad);
    record->Override(reloaded);
    SetOperationState(OpIdle);
    return NamesOf(ListIn(reloaded));
}

} // namespace listctrltest
