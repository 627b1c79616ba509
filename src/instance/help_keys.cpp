/*
 * Picks the key text shown in a help line by comparing the command's present keys with its default
 * one. ownHelpItem reads the program's key tables and leaves the choice to helpKeyName, whose
 * empty answer becomes an empty item.
 */
#include "instance/help_keys.h"

#include "engine/loop/command_table.h"

namespace kavrin::instance {

std::string helpKeyName(const engine::KeyTables& tables, int command, std::string_view usual) {
  const engine::KeySequence defaultPrimary = engine::defaultPrimaryKey(command);
  const bool inPrimary = defaultPrimary.length != 0;
  const engine::KeySequence& named =
      inPrimary ? defaultPrimary : engine::defaultSecondaryKey(command);
  // The usual spelling names a key of this table, so a remapped command is looked up here before
  // the other table.
  const engine::KeySequence& same = (inPrimary ? tables.primary : tables.secondary)[command];
  const engine::KeySequence& other = (inPrimary ? tables.secondary : tables.primary)[command];
  if (same == named) return std::string(usual);
  if (same.length != 0) return platform::keySequenceName(same);
  if (other.length != 0) return platform::keySequenceName(other);
  return {};
}

std::string ownHelpItem(int command, std::string_view usual, std::string_view text) {
  const auto tables = engine::readKeyTables(engine::installationArea.data());
  const std::string key = tables ? helpKeyName(*tables, command, usual) : std::string(usual);
  return key.empty() ? std::string() : key + "=" + std::string(text);
}

}  // namespace kavrin::instance
