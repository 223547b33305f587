#pragma once
// A referenced position list for the list-controller record's tests: a PRS controller whose
// position track is a host list with named items, an owner record holding the PRS as its item
// and the list's record at the path "Position" (1), and records below the items. Edits go
// through the host list as a user's would; the tables are read back as one line of text.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../refanim/fixture.h"
#include "records/RefBase.h"
#include "sdk/control.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/listcontrol.h"
#include "types/RefAnimListCtrl.h"

namespace listctrltest {

using refanimtest::TestOwner;

// A PRS controller with a position list of items named names (empty names leave the item
// unnamed).
Control* NewPrsWithList(const std::vector<std::wstring>& names);
Control* ListIn(Control* prs);
IListControl* ListOf(Animatable* list);
std::vector<std::wstring> NamesOf(Animatable* list);
// The items' weights of the list, in order, in percent as a user reads them.
std::vector<int> WeightsOf(Animatable* list);

// The record's four tables and its active item:
//   "R[B(1)->X] D[A(0)] A[N(2)] M[A,X:-/0,N:0/-]"
// (M: the monitored names with addedIndex/renamedIndex, "-" for -1).
std::string Describe(RefAnimListCtrl* r);

class ListRecordTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // The scene: a list of names tracked by a record, with one plain record below each item
    // (path "Position", name; numbers 1, position + 1).
    void Track(const std::vector<std::wstring>& names);
    // The user's edits of the tracked list.
    void Rename(int i, const wchar_t* name);
    void Append(const wchar_t* name);
    void InsertBefore(int i, const wchar_t* name);
    void Delete(int i);
    void Exchange(int i);
    void Activate(int i);
    // Item i's weight set as a user sets it (percent; the weights block keeps fractions), in
    // the tracked list or in another one.
    void Weigh(int i, int percent, Control* in = nullptr);
    // Position numbers and last names of the records below the items, in creation order; "x"
    // for a dropped one.
    std::vector<std::string> Below();
    // A reloaded list of names under a new PRS; the record overrides itself on it (operation
    // state 1, as during a load) and the list's names are answered.
    std::vector<std::wstring> Reload(const std::vector<std::wstring>& fileNames);

    Interface13* ip = GetCOREInterface13();
    Control* prs = nullptr;
    Control* list = nullptr;
    TestOwner* owner = nullptr;
    RefAnimListCtrl* record = nullptr;
    std::vector<RefAnim*> below;
    std::vector<std::uint64_t> belowSerials;
    Control* reloaded = nullptr;
};

} // namespace listctrltest
