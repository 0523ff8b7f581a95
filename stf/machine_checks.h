// The checks a state diagram makes easy, for `stf graph`: states out of reach, states
// that are never left, jumps to states no line describes, behaviour that comes from the
// default. Reported in `stf check`'s form, each at the line it is about.
#pragma once

#include "stf/diagnostic.h"
#include "stf/failure.h"
#include "stf/state_machine.h"
#include "stf/table_loader.h"
#include "stf/warnings.h"

namespace stf {

/// Adds the findings of the checks that are on, in line order, each line echoed; fails
/// when those lines cannot be read again.
[[nodiscard]] Done check_machine(const Machine& machine, const MachineBits& bits,
                                 const LoadedTable& table, const WarningOptions& warnings,
                                 Report& report);

}  // namespace stf
