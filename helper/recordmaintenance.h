#pragma once
// Record maintenance of the debug actions: records of custom attributes that later host
// versions dropped are removed from every reference, and so are those attributes themselves.

// Drops the RefAnim records of the obsolete attributes at their usual places (a node's own
// custom attributes, a material's), then purges every record's list.
void DropObsoleteAttributeRecords();
// Drops every RefAnim record with an obsolete attribute anywhere on its path, purges every
// record's list, and removes those attributes from the scene's materials and objects.
void DropObsoleteAttributes();
