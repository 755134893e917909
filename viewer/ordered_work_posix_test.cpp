#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "testkit/sanitized.h"
#include "testkit/testkit.h"
#include "viewer/ordered_work.h"

namespace {

#ifndef KORU_SANITIZED
// With no room left for a thread's stack the system starts no thread; the
// work is then done where it is given, in order, instead of ending the
// program.
TEST(OrderedWorkPosix, WithoutThreadsToBeHadTheWorkIsDoneHere) {
  const testkit::RunResult run = testkit::runInChild([] {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t used = static_cast<rlim_t>(pages) * 4096;
    const rlimit limit{used + (rlim_t{2} << 20), used + (rlim_t{2} << 20)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
    std::string order;
    {
      TOrderedWork work(4, 1000);
      for (int i = 0; i < 10; ++i)
        work.add([](unsigned) {}, [&order, i] { order += std::to_string(i); },
                 1);
      work.finishAll();
      order = std::to_string(work.threads()) + " threads: " + order;
    }
    std::fputs(order.c_str(), stdout);
  });
  EXPECT_TRUE(testkit::endedWith(run, 0, "0 threads: 0123456789"));
}
#endif

}  // namespace
