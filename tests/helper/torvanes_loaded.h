#pragma once
// The plug-in as the host loads it, once per test program, with start-up broadcast; every test
// of this folder loads it through here (a second load would be refused by the host).

// Loads the plug-in on the first call; a failure fails the calling test.
void LoadTorvanes();
