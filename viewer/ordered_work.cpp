/*
 * Passes each task to a pool thread through waiting_ and finishes it on the caller's thread from
 * the front of tasks_, so finishes keep their order however the work ends. tasks_ owns a task
 * until finishFirst takes it out, while waiting_ only points into it. lock_ guards both queues,
 * the weight and the done flags; work and finish run outside it.
 */
#include "viewer/ordered_work.h"

#include <system_error>

TOrderedWork::TOrderedWork(unsigned threads, std::size_t budget)
    : budget_(budget) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this, i] { serve(i); });
    } catch (const std::system_error&) {
      // The system gives no more threads: the ones started do the work, or
      // without any it runs here as it is given.
      break;
    }
  }
  // Four tasks for each started thread: 4 threads allow 16 unfinished ones, even if they weigh
  // nothing.
  maxTasks_ = 4 * threads_.size();
}

TOrderedWork::~TOrderedWork() {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  given_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void TOrderedWork::serve(unsigned thread) {
  for (;;) {
    TTask* task = nullptr;
    {
      std::unique_lock<std::mutex> guard(lock_);
      given_.wait(guard, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      task = waiting_.front();
      waiting_.pop_front();
    }
    try {
      task->work(thread);
    } catch (...) {
      task->failure = std::current_exception();
    }
    {
      // Setting done under the lock also publishes failure, which finishFirst reads only after
      // seeing done.
      const std::lock_guard<std::mutex> guard(lock_);
      task->done = true;
    }
    done_.notify_one();
  }
}

bool TOrderedWork::finishFirst(bool wait) {
  std::unique_ptr<TTask> task;
  {
    std::unique_lock<std::mutex> guard(lock_);
    if (tasks_.empty()) return false;
    if (!tasks_.front()->done) {
      if (!wait) return false;
      done_.wait(guard, [this] { return tasks_.front()->done; });
    }
    // The task leaves the queue before its failure is thrown, so a later call does not meet it
    // again and its weight is freed.
    task = std::move(tasks_.front());
    tasks_.pop_front();
    weight_ -= task->weight;
  }
  if (task->failure) std::rethrow_exception(task->failure);
  task->finish();
  return true;
}

void TOrderedWork::add(std::function<void(unsigned)> work,
                       std::function<void()> finish, std::size_t weight) {
  if (threads_.empty()) {
    work(0);
    finish();
    return;
  }
  while (finishFirst(false)) {
  }
  for (;;) {
    {
      const std::lock_guard<std::mutex> guard(lock_);
      // With a budget of 100 and 90 held, a task of 30 waits for one finish; a task of 250 waits
      // until the queue is empty.
      const bool fits = tasks_.empty() || (weight_ + weight <= budget_ &&
                                           tasks_.size() < maxTasks_);
      if (fits) {
        tasks_.push_back(std::make_unique<TTask>(
            TTask{std::move(work), std::move(finish), weight, false, {}}));
        waiting_.push_back(tasks_.back().get());
        weight_ += weight;
        break;
      }
    }
    finishFirst(true);
  }
  given_.notify_one();
}

void TOrderedWork::finishAll() {
  while (finishFirst(true)) {
  }
}
