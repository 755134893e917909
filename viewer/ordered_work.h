#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Runs the work of tasks on threads of their own while the tasks' finishes
// run on the thread that gives them, one at a time and in the order the
// tasks were given, as if each task had run whole before the next: what a
// finish does (appending to a file, numbering) sees the tasks in order.
// A failure of a task's work comes out of the call that would have run its
// finish, after the finishes of the tasks before it, so the first failure
// in task order is the one seen, whichever thread met it first.
//
// What is given and not yet finished is bounded by the weight of each
// task (its bytes, say): a task waits until it fits under the budget, or
// until it is the only one left, so memory stays flat however large the
// work.
class TOrderedWork {
 public:
  // Without threads every task runs whole as it is given; so it does when
  // the system gives none (and with fewer when it gives fewer).
  TOrderedWork(unsigned threads, std::size_t budget);
  // Stops the threads; tasks not finished are dropped.
  ~TOrderedWork();
  TOrderedWork(const TOrderedWork&) = delete;
  TOrderedWork& operator=(const TOrderedWork&) = delete;

  // How many threads run the work; work is given the number of the one
  // that runs it (0 without threads), for what each keeps for the next.
  unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

  // Runs work on a thread of the pool and then finish here; finishes the
  // tasks before it that are done, and waits while it does not fit.
  void add(std::function<void(unsigned)> work, std::function<void()> finish,
           std::size_t weight);
  // Finishes every task given.
  void finishAll();

 private:
  struct TTask {
    std::function<void(unsigned)> work;
    std::function<void()> finish;
    std::size_t weight = 0;
    bool done = false;
    std::exception_ptr failure;
  };

  void serve(unsigned thread);
  // Finishes the first task; with wait, once it is done. False when there
  // is none, or it is not done and wait is false.
  bool finishFirst(bool wait);

  std::size_t budget_;
  std::size_t maxTasks_ = 0;
  std::mutex lock_;
  std::condition_variable given_;             // a task to run, or the end
  std::condition_variable done_;              // a task's work is done
  std::deque<std::unique_ptr<TTask>> tasks_;  // not finished, in order
  std::deque<TTask*> waiting_;                // not started, in order
  std::size_t weight_ = 0;                    // of the tasks not finished
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
