// Rebinds keys in the program's own installation area for one test, the way
// the key-table tool rewrites a program file, and puts the area back after.
#pragma once

#include <string_view>

#include "engine/base/installation_area.h"
#include "engine/loop/command_table.h"

namespace kavrin::testing {

class ReboundKeys {
 public:
  ReboundKeys();
  ~ReboundKeys();
  ReboundKeys(const ReboundKeys&) = delete;
  ReboundKeys& operator=(const ReboundKeys&) = delete;

  // Gives command n these keys (in key-chart notation, "-" for none) in the
  // primary or the secondary table; the area is rewritten at once.
  ReboundKeys& primary(int command, std::string_view keys);
  ReboundKeys& secondary(int command, std::string_view keys);

 private:
  engine::AreaBytes saved_;
  engine::KeyTables tables_;
};

}  // namespace kavrin::testing
