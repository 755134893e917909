/*
 * Runs two threads around one TInbox: a detached reader turns the stream into arrivals, and the
 * calling thread takes all that wait at once, lets handleBatch answer them and then publishes what
 * is due. The threads share the inbox under its lock, while the server is used by the calling
 * thread alone. The loop stops once the server has exited or the stream has ended.
 */
#include "lsp/server_loop.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

// What the reading thread and the server share. The reader may be left
// waiting on a stream that never ends when the server exits, so the queue
// lives as long as either needs it.
struct TInbox {
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<TArrival> arrivals;
  bool ended = false;
};

void readInto(const std::shared_ptr<TInbox>& inbox,
              TMessageReader::TRead read) {
  TMessageReader reader(std::move(read));
  for (;;) {
    TArrival arrival;
    // One string can serve both parameters, because next writes the body for a message and the
    // problem for a malformed one, not both.
    arrival.status = reader.next(arrival.text, arrival.text);
    const bool end = arrival.status == TMessageReader::TStatus::end;
    {
      const std::lock_guard<std::mutex> guard(inbox->lock);
      if (end)
        inbox->ended = true;
      else
        inbox->arrivals.push_back(std::move(arrival));
    }
    inbox->arrived.notify_one();
    if (end) return;
  }
}

// The ids of the requests that the batch cancels.
std::set<json> cancelledIn(const std::vector<json>& batch) {
  std::set<json> ids;
  for (const json& message : batch)
    if (message.is_object() &&
        message.value("method", json()) == "$/cancelRequest" &&
        message.contains("params") && message["params"].is_object() &&
        message["params"].contains("id"))
      ids.insert(message["params"]["id"]);
  return ids;
}

}  // namespace

void handleBatch(TLanguageServer& server, const std::vector<TArrival>& batch) {
  std::vector<json> messages;
  // A malformed arrival gets a discarded placeholder, so that messages[i] stays the counterpart of
  // batch[i].
  for (const TArrival& arrival : batch)
    messages.push_back(arrival.status == TMessageReader::TStatus::message
                           ? json::parse(arrival.text, nullptr, false)
                           : json(json::value_t::discarded));
  // Collected from the whole batch first, so that a request is dropped although its cancellation
  // comes after it.
  const std::set<json> cancelled = cancelledIn(messages);
  for (std::size_t i = 0; i < batch.size() && !server.exited(); ++i) {
    const json& message = messages[i];
    if (batch[i].status != TMessageReader::TStatus::message)
      server.malformed(batch[i].text);
    else if (message.is_discarded())
      server.receive(batch[i].text);
    else if (message.is_object() && message.contains("id") &&
             message.contains("method") && cancelled.count(message["id"]) > 0)
      server.cancelled(message["id"]);
    else
      server.handle(message);
  }
}

int runLanguageServer(TMessageReader::TRead read,
                      const std::function<void(std::string_view)>& write) {
  TLanguageServer server(
      [&](const json& message) { write(framed(serialized(message))); });
  const auto inbox = std::make_shared<TInbox>();
  std::thread(readInto, inbox, std::move(read)).detach();
  bool ended = false;
  while (!server.exited() && !ended) {
    std::vector<TArrival> arrivals;
    {
      std::unique_lock<std::mutex> guard(inbox->lock);
      const auto ready = [&] {
        return !inbox->arrivals.empty() || inbox->ended;
      };
      // Wakes at the due time even without arrivals; the batch is then empty and publishDue still
      // runs.
      if (const auto due = server.nextDue())
        inbox->arrived.wait_until(guard, *due, ready);
      else
        inbox->arrived.wait(guard, ready);
      arrivals.assign(std::make_move_iterator(inbox->arrivals.begin()),
                      std::make_move_iterator(inbox->arrivals.end()));
      inbox->arrivals.clear();
      // Read under the same lock as the arrivals, so that the last of them are handled before the
      // loop stops.
      ended = inbox->ended;
    }
    handleBatch(server, arrivals);
    if (!server.exited()) server.publishDue(TLanguageServer::TClock::now());
  }
  // A stream that ends without an exit gives 1.
  return server.exitStatus() == 0 && server.exited() ? 0 : 1;
}
