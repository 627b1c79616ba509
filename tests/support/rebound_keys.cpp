/*
 * Changes key bindings in the shared installation area and restores its bytes at the end of the
 * object's life. Rebinding edits a decoded copy of the tables and writes the whole copy back.
 * Objects whose lives overlap must end in reverse order, or an older state returns.
 */
#include "support/rebound_keys.h"

#include <stdexcept>
#include <string>

namespace kavrin::testing {

namespace {

// Bad notation throws before the caller assigns, leaving tables and area unchanged.
platform::KeySequence parse(std::string_view keys) {
  if (keys == "-") return {};
  platform::ParsedKey k = platform::parseKeySequence(keys);
  if (!k.keys) throw std::invalid_argument(k.error);
  return *k.keys;
}

}  // namespace

ReboundKeys::ReboundKeys() : saved_(engine::installationArea) {
  auto t = engine::readKeyTables(engine::installationArea.data());
  if (!t) throw std::logic_error("the program's own installation area is damaged");
  tables_ = *t;
}

ReboundKeys::~ReboundKeys() {
  engine::installationArea = saved_;
}

ReboundKeys& ReboundKeys::primary(int command, std::string_view keys) {
  tables_.primary[command] = parse(keys);
  engine::writeKeyTables(engine::installationArea.data(), tables_);
  return *this;
}

ReboundKeys& ReboundKeys::secondary(int command, std::string_view keys) {
  tables_.secondary[command] = parse(keys);
  engine::writeKeyTables(engine::installationArea.data(), tables_);
  return *this;
}

}  // namespace kavrin::testing
