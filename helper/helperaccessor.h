#pragma once
// The parameter accessor of the helper's block: switching a reference on or off loads or
// unloads it, a new file name or proxy choice reloads it, the name prefix renames its items,
// and the two reload-policy parameters mirror each other.

class PBAccessor;

// The one accessor every helper parameter names.
PBAccessor* GetTorvanesPBAccessor();
