/*
 * Keeps app events in an append-only file of JSON lines and sends them on in batches. append
 * writes each event and advances fileSize_; onEvents completes waiting initializations and, when a
 * batch is due, calls sendNext, whose answer comes back through settle. Two offsets tie this
 * together: the bytes from sentOffset_ to fileSize_ are still to be sent, and both should sit on
 * line boundaries. One batch is under way at a time, and a failed one leaves sentOffset_ where it
 * was, so the same lines are read again.
 */
#include "platform/services/DesktopAppEvents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/media/FileCache.h"
#include "platform/net/Url.h"

namespace ds {

namespace {

// Used only for the retry delay: this clock does not jump when the system time is changed, but its
// origin has no meaning in another run, so its values are not stored.
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Four random words of eight hex digits each give 32 digits. Each word is read from its lowest
// four bits upward.
std::string randomId() {
  std::random_device entropy;
  static const char* digits = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    uint32_t r = entropy();
    for (int k = 0; k < 8; ++k, r >>= 4) id.push_back(digits[r & 15]);
  }
  return id;
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// A missing, empty or unreadable offset counts as 0, which sends the file again from its
// beginning.
uint64_t readOffset(const std::filesystem::path& file) {
  std::ifstream in(file);
  uint64_t offset = 0;
  if (in >> offset) return offset;
  return 0;
}

}  // namespace

DesktopAppEvents::DesktopAppEvents(std::filesystem::path dataDir, std::string eventsUrl, Net* net, Log& log)
    : file_(dataDir / kFile), sentFile_(dataDir / kSentFile), eventsUrl_(std::move(eventsUrl)), net_(net), log_(log) {
  // An empty address is a valid choice and is not logged. A bad one is cleared, since onEvents
  // takes an empty address to mean that nothing is sent.
  if (std::string error = checkWebAddress(eventsUrl_); !eventsUrl_.empty() && !error.empty()) {
    log_.engine("app events: the events address is not used: " + error);
    eventsUrl_.clear();
  }
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  // O_APPEND puts each write at the file's current end, so no seek is needed even after ftruncate
  // has shortened it. The file is readable and writable by its owner only.
  fd_ = ::open(file_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    log_.engine("app events: cannot open " + file_.string() + "; events are not kept");
    return;
  }
  struct stat st{};
  if (fstat(fd_, &st) == 0) fileSize_ = static_cast<uint64_t>(st.st_size);
  // A line cut short by a crash in the middle of a write is dropped, so the next one starts clean.
  if (fileSize_ > 0) {
    std::ifstream in(file_, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t lastEnd = all.rfind('\n');
    // The size up to and including the last newline. For "a\nb\ncut" that is 4 of 7 bytes, so the
    // last three go; with no newline at all the file is emptied.
    const uint64_t whole = lastEnd == std::string::npos ? 0 : lastEnd + 1;
    if (whole != fileSize_) {
      log_.engine("app events: dropped a line cut short at the end of " + file_.string());
      if (ftruncate(fd_, static_cast<off_t>(whole)) == 0) fileSize_ = whole;
    }
  }
  // The saved offset may lie past the end of the file. Without the limit, the unsigned subtraction
  // in unsentBytes would wrap to a huge number.
  sentOffset_ = std::min(readOffset(sentFile_), fileSize_);
}

DesktopAppEvents::~DesktopAppEvents() {
  if (fd_ >= 0) ::close(fd_);
}

// The callback waits for onEvents and does not run inside this call; several calls made before
// then complete together.
void DesktopAppEvents::initialize(Initialized done) { waiting_.push_back(std::move(done)); }

void DesktopAppEvents::activateApp() {
  AppEvent e{AppEvent::Kind::Activation, {}, {}, {}};
  // Written before record, which moves the event's contents away.
  append(e);
  record(std::move(e));
}

void DesktopAppEvents::logEvent(const std::string& name, std::optional<float> valueToSum,
                                const std::map<std::string, std::string>& parameters) {
  AppEvent e{AppEvent::Kind::Event, name, valueToSum, parameters};
  append(e);
  record(std::move(e));
}

void DesktopAppEvents::append(const AppEvent& e) {
  if (fd_ < 0) return;
  nlohmann::json line{{"id", randomId()},
                      {"type", e.kind == AppEvent::Kind::Activation ? "activation" : "event"},
                      {"time", utcNow()}};
  if (e.kind == AppEvent::Kind::Event) {
    line["name"] = e.name;
    // An event without a value gets an explicit null, so that the key is present in each event
    // line. Activation lines have none of these three keys.
    line["valueToSum"] = e.valueToSum ? nlohmann::json(*e.valueToSum) : nlohmann::json();
    line["parameters"] = e.parameters;
  }
  // The indent of -1 keeps the object on one line, and newlines inside strings are escaped, so a
  // raw newline marks only the end of a record. Invalid UTF-8 is replaced instead of raising an
  // exception.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // One write per line: once it returns the line is the kernel's, whatever becomes of the process.
  const ssize_t n = ::write(fd_, text.data(), text.size());
  if (n != static_cast<ssize_t>(text.size())) {
    log_.engine("app events: could not append to " + file_.string());
    // After a partial write the file is cut back to fileSize_, the end of the last whole line, so
    // the next event does not join onto a fragment.
    if (n > 0 && ftruncate(fd_, static_cast<off_t>(fileSize_)) != 0) log_.engine("app events: the file keeps a cut line");
    return;
  }
  fileSize_ += text.size();
}

void DesktopAppEvents::onEvents(World&) {
  if (!waiting_.empty()) {
    initialized_ = true;
    // Moved out before the callbacks run, so one that calls initialize again joins the next
    // frame's list and does not disturb this loop.
    auto ready = std::move(waiting_);
    waiting_.clear();
    for (auto& done : ready)
      if (done) done();
  }
  if (inFlight_ || eventsUrl_.empty() || !net_ || fd_ < 0 || unsentBytes() == 0) return;
  // After a failure for lack of internet only reachability counts; after other failures the delay
  // set by settle must run out.
  if (waitForNetwork_ ? !net_->internetReachable() : steadySeconds() < nextTry_) return;
  sendNext();
}

void DesktopAppEvents::sendNext() {
  std::ifstream in(file_, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(sentOffset_));
  std::string batch(static_cast<size_t>(std::min<uint64_t>(unsentBytes(), kBatchBytes)), '\0');
  in.read(batch.data(), static_cast<std::streamsize>(batch.size()));
  batch.resize(static_cast<size_t>(in.gcount()));
  // The read may stop in the middle of a line, so the batch is cut after its last newline and the
  // remainder goes with the next one.
  size_t end = batch.rfind('\n');
  if (end == std::string::npos) {
    // One line longer than a batch cannot be sent; it is skipped so the rest still go.
    log_.engine("app events: a line longer than a batch was skipped");
    std::string rest;
    std::getline(in, rest);
    // The final 1 is the newline that getline removes. A line of 300,000 bytes with its newline is
    // 262,144 in the batch, 37,855 in rest and 1 more.
    sentOffset_ += batch.size() + rest.size() + 1;
    return;
  }
  batch.resize(end + 1);
  // Fixed now because events logged while the batch is under way move fileSize_, and those are not
  // part of what the server takes.
  inFlightEnd_ = sentOffset_ + batch.size();
  inFlight_ = net_->post(eventsUrl_, std::move(batch), "application/x-ndjson", RequestKind::Events,
                         [this](const HttpRequest& r) { settle(r.result()); });
}

void DesktopAppEvents::settle(const HttpResult& result) {
  inFlight_.reset();
  if (!result.ok()) {
    waitForNetwork_ = result.noInternet;
    nextTry_ = steadySeconds() + backoffSeconds_;
    // Repeated failures wait 1, 2, 4, 8, 16, 32 and then 60 seconds each; a batch that is taken
    // sets the delay back to 1.
    backoffSeconds_ = std::min(backoffSeconds_ * 2, 60.0);
    log_.engine("app events: a batch was not taken (" + result.error + "); it stays for later");
    return;
  }
  waitForNetwork_ = false;
  backoffSeconds_ = 1;
  // Advanced in memory first: if the write below fails, this run still goes on from the right
  // place, and only a later start would send these lines again.
  sentOffset_ = inFlightEnd_;
  const std::string text = std::to_string(sentOffset_);
  std::string error;
  if (!writeFileAtomically(sentFile_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error))
    log_.engine("app events: could not keep what was sent: " + error);
  compact();
}

// Once everything has gone, a large file starts again from nothing. Should the game die between
// the two steps, the next start finds an offset past the file's end and takes the end instead.
void DesktopAppEvents::compact() {
  // Needs every line to have been taken and at least 1,048,576 bytes in the file, so small files
  // are left alone.
  if (sentOffset_ != fileSize_ || fileSize_ < (1u << 20)) return;
  if (ftruncate(fd_, 0) != 0) return;
  fileSize_ = sentOffset_ = 0;
  std::string error;
  const uint8_t zero = '0';
  writeFileAtomically(sentFile_, {&zero, 1}, error);
}

}  // namespace ds
