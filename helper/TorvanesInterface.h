#pragma once
// The static script interface "Torvanes": adds, lists, reloads, resets, duplicates, merges and
// removes references by their place in the helper list (every helper node of the scene in
// depth-first order), opens the manager, and reads and writes the system's switches.

#include "sdk/tab.h"
#include "sdk/wstr.h"

class INode;

INode* AddTorvane(const WStr& fileName, const WStr& proxyFileName, BOOL load, BOOL active,
                  BOOL proxyViewport, BOOL proxyRender);
void AddTorvaneDialog();
Tab<INode*> GetAllTorvanes();
void RemoveAllTorvanes();
void ReloadTorvanes(const Tab<int>& indices);
void RemoveTorvanes(const Tab<int>& indices);
void ResetTorvanes(const Tab<int>& indices);
void MergeTorvanes(const Tab<int>& indices);
