// What the help screen shows beside the key tables, given by the caller: the
// program and its version, and the keys that the caller itself answers.
#pragma once

namespace kavrin::engine {

// One key of the caller's ExitKeyTable as the help screen lists it: the key
// itself is read from the table.
struct HostKey {
  const char* name;  // in the column of the command names, "SaveAndNextFile"
  const char* what;  // what the key does, a few words
};

// The caller's part of the help screen. Every text must outlive the runs
// that show it.
struct HelpPage {
  const char* program = nullptr;  // name and version, "kavrin 1.0.0"; null: none
  // The title of the group of the caller's own keys, "kavrin-make"; that
  // group lists NextError and PrevError when `errorKeys`, then `exitKeys`.
  const char* hostTitle = nullptr;
  const HostKey* exitKeys = nullptr;  // one per ExitKeyTable entry, in its order
  int exitKeyCount = 0;
  bool errorKeys = false;  // the caller gives an ErrorList to step through
};

}  // namespace kavrin::engine
