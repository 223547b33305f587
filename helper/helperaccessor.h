#pragma once
// The parameter accessor of the helper's block: switching a reference on or off loads or
// unloads it, a new file name or proxy choice reloads it, the name prefix renames its items,
// and the two reload-policy parameters mirror each other; PersistReloadType keeps to its range.

class PBAccessor;

// The values of PersistReloadType: reload always, only when the file changed, manually.
constexpr int kPersistReloadTypeMin = 0;
constexpr int kPersistReloadTypeMax = 2;

// The one accessor every helper parameter names.
PBAccessor* GetTorvanesPBAccessor();
