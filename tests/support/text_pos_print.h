// Text positions printed as their numbers, in test failures and in the soak
// driver's state dumps.
#pragma once

#include <ostream>

#include "engine/base/text_pos.h"

namespace kavrin::engine {

inline std::ostream& operator<<(std::ostream& out, TextPos p) {
  return out << p.value();
}

}  // namespace kavrin::engine
