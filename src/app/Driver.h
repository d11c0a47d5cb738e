// The driver: one JSON command per line in, one JSON answer per line out, in order. Every answer
// carries "ok" and, when false, an "error" text; a malformed line is answered the same way and
// the driver goes on. The driver never steps the world by itself.
//
// Commands are entries in one table: add(name, handler). A handler reads its command and answers
// the fields to add to {"ok": true}, or throws CommandError.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/FieldVisitor.h"

namespace ds {
class Component;
class SceneObject;
}  // namespace ds

namespace ds::app {

class Game;

struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Driver {
 public:
  using Handler = std::function<Value(const Value& command)>;
  // Adds what a platform service knows about an object to the "object" command's answer.
  using ObjectFacet = std::function<void(SceneObject& object, Value& answer)>;

  explicit Driver(Game& game);

  void add(std::string name, Handler handler);
  // Runs before every frame the driver steps (the desktop window hands over its events there).
  void setBeforeStep(std::function<void()> hook) { beforeStep_ = std::move(hook); }
  void addObjectFacet(ObjectFacet facet) { facets_.push_back(std::move(facet)); }

  // Answers one command line.
  std::string handle(std::string_view line);
  // Reads commands until "quit" or the end of input; answers each on `out`.
  void run(std::istream& in, std::ostream& out);
  bool quitRequested() const { return quit_; }

  // --- for handlers ------------------------------------------------------------------------------
  Game& game() { return game_; }
  // O: an object name (first match, survivors included), a path of names, or "#id".
  SceneObject& object(const Value& command, const char* key = "object");
  // The component C on O, or C's registered instance when O is left out.
  Component& component(const Value& command);

 private:
  void addCoreCommands();
  void stepWorld(double dt);
  Value describe(SceneObject& object);

  Game& game_;
  std::map<std::string, Handler, std::less<>> commands_;
  std::vector<ObjectFacet> facets_;
  std::function<void()> beforeStep_;
  bool quit_ = false;
};

// The commands of the outside services (app events, push, notifications, the log, links opened).
void addServiceCommands(Driver& driver);

// Reads a required member of a command, with a clear error when it is missing or mistyped.
template <class T>
T member(const Value& command, const char* key);

}  // namespace ds::app
