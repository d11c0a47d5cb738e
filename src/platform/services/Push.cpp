/*
 * Holds the subscribed push handlers behind a mutex and calls them from whichever thread raises a
 * token or message. The fake feeds them from short-lived threads that it joins, so its callers see
 * the handler's effects on return. Its token goes straight to each new subscriber, while messages
 * go through the shared list.
 */
#include "platform/services/Push.h"

namespace ds {

const char* pushStatusName(PushDependencyStatus status) {
  switch (status) {
    case PushDependencyStatus::Available: return "available";
    case PushDependencyStatus::NotConfigured: return "not configured (no push address)";
    case PushDependencyStatus::AddressRefused: return "address refused";
    case PushDependencyStatus::Unreachable: return "unreachable";
  }
  return "unreachable";
}

void PushHandlers::addToken(PushMessaging::TokenHandler h) {
  std::lock_guard lock(mutex_);
  token_.push_back(std::move(h));
}

void PushHandlers::addMessage(PushMessaging::MessageHandler h) {
  std::lock_guard lock(mutex_);
  message_.push_back(std::move(h));
}

void PushHandlers::raiseToken(const std::string& token) const {
  // Handlers run on a copy, after the lock is released: one that subscribes another handler would
  // otherwise deadlock on the non-recursive mutex. The newcomer is first called at the next raise.
  std::vector<PushMessaging::TokenHandler> copy;
  {
    std::lock_guard lock(mutex_);
    copy = token_;
  }
  for (const auto& h : copy) h(token);
}

void PushHandlers::raiseMessage(const PushMessage& message) const {
  std::vector<PushMessaging::MessageHandler> copy;
  {
    std::lock_guard lock(mutex_);
    copy = message_;
  }
  for (const auto& h : copy) h(message);
}

size_t PushHandlers::tokenCount() const {
  std::lock_guard lock(mutex_);
  return token_.size();
}

size_t PushHandlers::messageCount() const {
  std::lock_guard lock(mutex_);
  return message_.size();
}

void FakePush::checkAndFixDependencies(StatusHandler answer) {
  ++checks_;
  std::thread([this, answer = std::move(answer)] { answer(status_); }).join();
}

void FakePush::subscribeToken(TokenHandler handler) {
  handlers_.addToken(handler);
  // Only the new handler gets the token; going through raiseToken would call earlier subscribers
  // again.
  std::thread([handler] { handler(kToken); }).join();
}

void FakePush::deliver(const PushMessage& message) {
  std::thread([this, message] { handlers_.raiseMessage(message); }).join();
}

}  // namespace ds
