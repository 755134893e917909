#include "lsp/server_loop.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "lsp/language_server.h"

namespace {

struct TArrival {
  TMessageReader::TStatus status;
  std::string text;  // the body, or what is wrong
};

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

int runLanguageServer(TMessageReader::TRead read,
                      const std::function<void(std::string_view)>& write) {
  TLanguageServer server(
      [&](const json& message) { write(framed(serialized(message))); });
  const auto inbox = std::make_shared<TInbox>();
  std::thread(readInto, inbox, std::move(read)).detach();
  bool ended = false;
  while (!server.exited() && !ended) {
    std::deque<TArrival> arrivals;
    {
      std::unique_lock<std::mutex> guard(inbox->lock);
      const auto ready = [&] {
        return !inbox->arrivals.empty() || inbox->ended;
      };
      if (const auto due = server.nextDue())
        inbox->arrived.wait_until(guard, *due, ready);
      else
        inbox->arrived.wait(guard, ready);
      arrivals.swap(inbox->arrivals);
      ended = inbox->ended;
    }
    std::vector<json> batch;
    for (TArrival& arrival : arrivals) {
      if (arrival.status == TMessageReader::TStatus::malformed) {
        server.malformed(arrival.text);
        continue;
      }
      json message = json::parse(arrival.text, nullptr, false);
      if (message.is_discarded())
        server.receive(arrival.text);
      else
        batch.push_back(std::move(message));
    }
    const std::set<json> cancelled = cancelledIn(batch);
    for (const json& message : batch) {
      if (server.exited()) break;
      if (message.is_object() && message.contains("id") &&
          message.contains("method") && cancelled.count(message["id"]) > 0)
        server.cancelled(message["id"]);
      else
        server.handle(message);
    }
    if (!server.exited()) server.publishDue(TLanguageServer::TClock::now());
  }
  return server.exitStatus() == 0 && server.exited() ? 0 : 1;
}
