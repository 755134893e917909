#pragma once

#include <gtest/gtest.h>

#include <string>

#include "translate/diagnostics.h"

namespace testkit {

// Success when `action` ends its compile with an error of status 1 whose
// text is `text` and whose line counter (what the classic form shows) is
// `counter`; else what it did instead.
template <class Action>
::testing::AssertionResult stopsWith(Action&& action, const std::string& text,
                                     int counter) {
  try {
    action();
  } catch (const TCompileStop& stop) {
    if (stop.status == errorStatus && stop.message.text == text &&
        stop.message.place.counter == counter)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "stopped with status " << stop.status << ", \""
           << stop.message.text << "\" at " << stop.message.place.counter;
  }
  return ::testing::AssertionFailure() << "did not stop";
}

}  // namespace testkit
