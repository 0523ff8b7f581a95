// The state one run shares between its steps: whether and how it failed, where the
// state table file stands, and the status of the last file operation.
#pragma once

#include <cstdint>

#include "recordio/status.h"

namespace stf {

/// The failures the program finds itself; each has one final message.
enum class FailureCode : std::int32_t {
  kNone = 0,                    ///< nothing failed
  kCannotOpenInput = 1,         ///< the state table file cannot be opened
  kCannotReadParameters = 2,    ///< the parameter line cannot be read
  kAddressLinesOutOfRange = 3,  ///< N outside 4 to 14
  kInvalidDefault = 4,          ///< a default binary group is invalid
  kCannotReadStateLine = 5,     ///< a state table line cannot be read
  kInvalidOutput = 6,           ///< an output binary group is invalid
  kCannotOpenOutput = 7,        ///< the hex image file cannot be opened
  kCannotWriteOutput = 8,       ///< a record of the hex image file cannot be written
  kOutputExists = 9,            ///< the user declined to replace the hex image file
  kInvalidCondition = 10,       ///< a condition character other than X, 1, 0
};

/// One run's shared state, handed to every step.
struct RunState {
  bool failed = false;                            ///< once set, never cleared
  FailureCode failure_code = FailureCode::kNone;  ///< what failed, when it did
  bool end_of_input = false;     ///< the state table file ended after its first state line
  std::int64_t line_number = 0;  ///< file line number of the state table line being read
  Status status = kOk;           ///< status of the last file operation
};

/// Records a failure: the flag and the code together.
inline void record_failure(RunState& state, FailureCode code) {
  state.failed = true;
  state.failure_code = code;
}

}  // namespace stf
