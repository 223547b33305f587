#pragma once
// A reference that a load found nested in the referenced file and merged into the reference
// that holds it: what a file written from the holder needs to reference it again, and the files
// the holder therefore depends on.

#include "sdk/maxtypes.h"
#include "sdk/wstr.h"

#include <utility>
#include <vector>

class TorvanesHelper;

struct NestedReference {
    // The names as the holding file gives them.
    WStr FileName;
    WStr ProxyFileName;
    // The integer settings of the nested helper (Active, Overlay, the proxy switches, ...).
    std::vector<std::pair<ParamID, int>> Settings;
    // The nested helper's node name.
    WStr NodeName;
    // The files found for it at the load (its file, its proxy), and those nested in it in turn.
    std::vector<WStr> Files;
    // The holding file's own changes to the nested content (overrides, deleted nodes), which a
    // fresh reference would not bring back.
    bool CarriesChanges = false;
    // The names of the nodes it brought, as merged.
    std::vector<WStr> NodeNames;
};

// The entry for nested, a helper the load of the file at holderPath brought in, taken before it
// is merged into its holder.
NestedReference NoteNestedReference(TorvanesHelper* nested, const WStr& holderPath);
