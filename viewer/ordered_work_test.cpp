#include "viewer/ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Work that ends out of order still finishes in the order given, and each
// finish sees its own task's work done.
TEST(OrderedWork, FinishesInTheOrderGiven) {
  for (const unsigned threads : {0U, 1U, 4U}) {
    TOrderedWork work(threads, 1000);
    std::vector<int> done(40, 0);
    std::vector<int> finished;
    for (int task = 0; task < 40; ++task) {
      work.add(
          [&done, task, threads](unsigned thread) {
            EXPECT_LT(thread, std::max(threads, 1U));
            // The early tasks take longest.
            std::this_thread::sleep_for(std::chrono::microseconds(40 - task));
            done[static_cast<std::size_t>(task)] = task + 1;
          },
          [&done, &finished, task] {
            EXPECT_EQ(done[static_cast<std::size_t>(task)], task + 1);
            finished.push_back(task);
          },
          10);
    }
    work.finishAll();
    ASSERT_EQ(finished.size(), 40U) << threads;
    for (int task = 0; task < 40; ++task)
      EXPECT_EQ(finished[static_cast<std::size_t>(task)], task);
  }
}

// The first failure in task order comes out, after the finishes of the
// tasks before it, even when a later task failed first.
TEST(OrderedWork, TheFirstFailureInOrderWins) {
  for (const unsigned threads : {0U, 3U}) {
    std::vector<int> finished;
    std::string caught;
    try {
      TOrderedWork work(threads, 1000);
      for (int task = 0; task < 10; ++task) {
        work.add(
            [task](unsigned) {
              if (task == 4) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                throw std::runtime_error("four");
              }
              if (task == 6) throw std::runtime_error("six");
            },
            [&finished, task] { finished.push_back(task); }, 1);
      }
      work.finishAll();
    } catch (const std::runtime_error& error) {
      caught = error.what();
    }
    EXPECT_EQ(caught, "four") << threads;
    EXPECT_EQ(finished, (std::vector<int>{0, 1, 2, 3})) << threads;
  }
}

// What is given and not finished stays within the budget, but a task
// heavier than the budget still runs, alone.
TEST(OrderedWork, KeepsTheWeightGivenWithinTheBudget) {
  std::mutex lock;
  std::size_t held = 0;
  std::size_t most = 0;
  std::size_t heavyBeside = 0;
  {
    TOrderedWork work(4, 100);
    for (const std::size_t weight :
         std::vector<std::size_t>{30, 30, 30, 250, 30, 30, 60, 30}) {
      work.add(
          [&, weight](unsigned) {
            const std::lock_guard<std::mutex> guard(lock);
            held += weight;
            most = std::max(most, held);
            if (weight == 250) heavyBeside = held - weight;
          },
          [&, weight] {
            const std::lock_guard<std::mutex> guard(lock);
            held -= weight;
          },
          weight);
    }
    work.finishAll();
  }
  EXPECT_EQ(held, 0U);
  EXPECT_EQ(most, 250U);
  EXPECT_EQ(heavyBeside, 0U);
}

}  // namespace
