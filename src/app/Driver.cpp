/*
 * Turns a line of JSON into a call on the running game and the result back into a line of JSON.
 * handle parses the line, looks its "cmd" up in the handler table and merges the fields the
 * handler answers into the reply. Handlers find their target through object and component, then
 * read or write it through a FieldTable or through the pseudo-components "Transform" and "Object".
 * Failures travel as CommandError up to handle, which makes them error answers. Frames advance
 * only in stepWorld, called by "step" and "tap"; "touch" and "back" just queue input, so a script
 * has to step before it sees their effect.
 */
#include "app/Driver.h"

#include <cmath>
#include <istream>
#include <optional>
#include <ostream>

#include "app/Game.h"
#include "app/AppCommands.h"
#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/media/UrlOpener.h"
#include "platform/net/Net.h"
#include "platform/render/Camera.h"
#include "platform/services/Ads.h"
#include "platform/services/FakeAds.h"
#include "platform/services/Application.h"
#include "platform/services/Toast.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TapCheck.h"
#include "platform/ui/UiSystem.h"

namespace ds::app {

// Checks presence and then type, so a wrong command gets an error that names the key. A double
// also takes a whole number, so 1 is fine for "dt", while an int refuses 1.0. A T outside the four
// kinds tested leaves fits false and is refused for any value.
template <class T>
T member(const Value& command, const char* key) {
  // Has to come before the lookup: indexing a const JSON object with a key it lacks is undefined.
  if (!command.contains(key)) throw CommandError(std::string("missing \"") + key + "\"");
  const Value& v = command[key];
  bool fits = false;
  if constexpr (std::is_same_v<T, bool>) {
    fits = v.is_boolean();
  } else if constexpr (std::is_integral_v<T>) {
    fits = v.is_number_integer();
  } else if constexpr (std::is_floating_point_v<T>) {
    fits = v.is_number();
  } else if constexpr (std::is_same_v<T, std::string>) {
    fits = v.is_string();
  }
  if (!fits) throw CommandError(std::string("\"") + key + "\" has the wrong type: " + v.dump());
  return v.get<T>();
}

// The template's body is in this source file and the header only declares it, so other sources can
// link just the types instantiated here. A new type needs a line here and, if no branch above
// covers it, a branch too.
template bool member<bool>(const Value&, const char*);
template int member<int>(const Value&, const char*);
template double member<double>(const Value&, const char*);
template std::string member<std::string>(const Value&, const char*);

namespace {

Value vec(const Vec3& v) { return detail::toValue(v); }

// Turns the converter's error text into a CommandError, so a value that is no vector is answered
// as a failed command.
Vec3 readVec3(const Value& v) {
  Vec3 out;
  if (std::string error = detail::fromValue(v, out); !error.empty()) throw CommandError(error);
  return out;
}

// The "Transform" pseudo-component: the object's pose.
Value getTransformField(SceneObject& o, const std::string& field) {
  const Transform& t = o.transform();
  if (field == "position") return vec(t.position());
  if (field == "localPosition") return vec(t.localPosition());
  if (field == "eulerAngles") return vec(t.eulerAngles());
  if (field == "localEulerAngles") return vec(t.localEulerAngles());
  if (field == "localScale") return vec(t.localScale());
  if (field == "forward") return vec(t.forward());
  throw CommandError("Transform has no field \"" + field + "\"");
}

// The value is read before the field name is looked at, so a bad vector sent to an unknown field
// is reported as a bad vector. Either error is thrown before the pose is touched.
void setTransformField(SceneObject& o, const std::string& field, const Value& value) {
  Transform& t = o.transform();
  const Vec3 v = readVec3(value);
  if (field == "position") {
    t.setPosition(v);
  } else if (field == "localPosition") {
    t.setLocalPosition(v);
  } else if (field == "eulerAngles") {
    t.setEulerAngles(v);
  } else if (field == "localEulerAngles") {
    t.setLocalEulerAngles(v);
  } else if (field == "localScale") {
    t.setLocalScale(v);
  } else if (field == "forward") {
    t.setForward(v);
  } else {
    throw CommandError("Transform has no field \"" + field + "\"");
  }
}

// The "Object" pseudo-component: name, tag, layer, active.
Value getObjectField(SceneObject& o, const std::string& field) {
  if (field == "name") return o.name();
  if (field == "tag") return o.tag();
  if (field == "layer") return o.layer();
  if (field == "active") return o.activeSelf();
  if (field == "activeInHierarchy") return o.activeInHierarchy();
  throw CommandError("Object has no field \"" + field + "\"");
}

// Each branch tests the name and the value together, so a known field with an unfit value falls
// through to the "cannot take" error. Layer 31 is set, for example, while layer 32 ends there.
// "activeInHierarchy" can be read but not set, so here it counts as an unknown field.
void setObjectField(SceneObject& o, const std::string& field, const Value& value) {
  if (field == "name" && value.is_string()) {
    o.setName(value.get<std::string>());
  } else if (field == "tag" && value.is_string()) {
    o.setTag(value.get<std::string>());
  } else if (field == "layer" && value.is_number_integer() && value.get<int>() >= 0 && value.get<int>() < 32) {
    o.setLayer(value.get<int>());
  } else if (field == "active" && value.is_boolean()) {
    o.setActive(value.get<bool>());
  } else if (field == "name" || field == "tag" || field == "layer" || field == "active") {
    throw CommandError("Object " + field + " cannot take " + value.dump());
  } else {
    throw CommandError("Object has no field \"" + field + "\"");
  }
}

// Where an object's centre is on the screen, in touch coordinates: the canvas that holds a control
// says so, and for anything else the camera drawn last among those that draw its layer and see it.
std::optional<Vec2> screenPointOf(World& world, SceneObject& o) {
  // A RectTransform settles the answer at once, with no look at the cameras.
  if (const RectTransform* rect = o.get<RectTransform>()) return rect->screenCenter();
  const std::vector<Camera*> cameras = Camera::drawOrder(world);
  // Walks the draw order backwards, so the camera drawn last is asked first.
  for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
    const Camera& camera = **it;
    if (!camera.drawsLayer(o.layer())) continue;
    const Vec3 p = camera.worldToScreenPoint(o.transform().position());
    // Only depth is tested: a point with z at or below 0 passes to the next camera. x and y are
    // not held to the screen's edges, so the answer can lie outside them.
    if (p.z > 0) return Vec2(p.x, p.y);
  }
  return std::nullopt;
}

// A template named by "@Name" or "@Name/path/below/its/root": the first live template of that name.
struct TemplateTarget {
  TemplateRef pattern;
  // Empty for the template's root, otherwise the path below it without a leading slash.
  std::string path;
};

// Answers nullopt when the name has no template form, a lone "@" included, so the caller can go on
// to the other forms. A name that has the form but matches no template throws instead of being
// tried as an object name.
std::optional<TemplateTarget> templateTarget(World& world, const std::string& name) {
  if (name.size() < 2 || name[0] != '@') return std::nullopt;
  const size_t slash = name.find('/');
  // For "@Rock/Body/Eye" the slash is at 5, so the name is the 4 characters from 1, "Rock", and
  // the path starts at 6, "Body/Eye". Without a slash the rest of the text is the name.
  const std::string templateName = name.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  for (const TemplateRef& t : world.templates())
    if (t->name == templateName)
      return TemplateTarget{t, slash == std::string::npos ? std::string() : name.substr(slash + 1)};
  throw CommandError("no template \"" + templateName + "\" in the loaded scene");
}

// Answers null when nothing lies at the path, so callers have to check.
SceneObject* findBelow(SceneObject& root, const std::string& path) { return path.empty() ? &root : root.find(path); }

// Sets one field as the "set" command does; answers an error text, empty on success.
std::string setField(SceneObject& o, const std::string& className, const std::string& field, const Value& value,
                     World& world) {
  // Errors come back as text, because this also runs on later copies of a template, where there is
  // no command to answer. The CommandErrors thrown by the two pseudo-component setters are caught
  // here for the same reason.
  try {
    if (className == "Transform") {
      setTransformField(o, field, value);
    } else if (className == "Object") {
      setObjectField(o, field, value);
    } else {
      Component* c = o.getByClassName(className);
      if (!c) return "\"" + o.name() + "\" has no " + className;
      const FieldTable table = FieldTable::of(*c);
      const FieldAccess* access = table.field(field);
      if (!access) return className + " has no field \"" + field + "\"";
      // An empty text from set means the value was taken; anything else gets the class and field
      // put in front.
      if (std::string error = access->set(value, world); !error.empty()) return className + "." + field + ": " + error;
    }
  } catch (const CommandError& e) {
    return e.what();
  }
  return {};
}

Value adState(const AdState& ad) {
  return Value{{"unit", ad.unit}, {"loaded", ad.loaded}, {"pending", ad.pending}, {"showing", ad.showing},
               {"destroyed", ad.destroyed}, {"shows", ad.shows}};
}

// Runs the scripted part first and builds the report afterwards, so the answer shows the ads as
// the settle or close left them. With neither key it is a plain report and works with any network.
Value adsCommand(World& world, const Value& c) {
  AdNetwork* ads = world.system<AdNetwork>();
  if (!ads) throw CommandError("this run has no ad network");
  if (c.contains("settle") || c.contains("close")) {
    // Only the fake network can be scripted; with another one the cast gives null and the error
    // names the network in use.
    auto* fake = dynamic_cast<FakeAdNetwork*>(ads);
    if (!fake) throw CommandError(std::string("the ") + ads->name() + " ad network takes no script: run with --ads fake");
    std::string error;
    // "settle" is looked at first, so a command with both keys settles and ignores "close".
    if (c.contains("settle")) {
      const std::string result = member<std::string>(c, "result");
      // Checked by hand because only equality with "loaded" is passed on; without it a misspelt
      // result would count as a failed load.
      if (result != "loaded" && result != "failed") throw CommandError("\"result\" is loaded or failed");
      const std::string message = c.contains("message") ? member<std::string>(c, "message") : std::string();
      error = fake->settle(member<std::string>(c, "settle"), result == "loaded", message);
    } else {
      // Without "reward" the ad closes with no reward given.
      const bool reward = c.contains("reward") && member<bool>(c, "reward");
      error = fake->close(member<std::string>(c, "close"), reward);
    }
    if (!error.empty()) throw CommandError(error);
  }
  Value interstitials = Value::array();
  for (const auto& ad : ads->interstitials()) interstitials.push_back(adState(*ad));
  const AdState& rewarded = ads->rewardedVideo().state();
  Value r = adState(rewarded);
  // Takes the key out of the answer only; the network's own state is not touched.
  r.erase("destroyed");
  // "muted" and "initialised" are null while the network holds no value for them, which keeps that
  // case apart from false.
  return Value{{"network", ads->name()},
               {"rewarded", r},
               {"interstitials", interstitials},
               {"muted", ads->muted() ? Value(*ads->muted()) : Value()},
               {"muteCalls", ads->muteCalls()},
               {"initialised", ads->initialised() ? Value(*ads->initialised()) : Value()}};
}

}  // namespace

// The handlers added here keep this driver's address and a reference to the game's world, so the
// driver has to stay where it was built and the game has to outlive it. The core commands go in
// first, so a later table entry of the same name would replace one of them.
Driver::Driver(Game& game) : game_(game) {
  addCoreCommands();
  addAppCommands(*this);
  addServiceCommands(*this);
}

// Both ways of advancing a frame come through here, so the hook runs before each frame, and events
// it hands over are in place when the world steps.
void Driver::stepWorld(double dt) {
  if (beforeStep_) beforeStep_();
  game_.world().step(dt);
}

// Assigns rather than inserts, so adding a name again replaces its earlier handler.
void Driver::add(std::string name, Handler handler) { commands_[std::move(name)] = std::move(handler); }

// Two kinds of exception become error answers: the JSON library's own, from parsing or from a
// conversion inside a handler, and CommandError. A handler that wants its failure answered has to
// throw one of these.
std::string Driver::handle(std::string_view line) {
  Value answer;
  try {
    const Value command = Value::parse(line);
    if (!command.is_object()) throw CommandError("a command is a JSON object");
    const std::string name = member<std::string>(command, "cmd");
    const auto it = commands_.find(name);
    if (it == commands_.end()) throw CommandError("unknown command \"" + name + "\"");
    Value fields = it->second(command);
    answer = Value{{"ok", true}};
    // Merged over {"ok": true}, so a handler should not use "ok" as a field of its own. A result
    // that is not an object adds nothing.
    if (fields.is_object()) answer.update(fields);
  } catch (const Value::exception& e) {
    answer = Value{{"ok", false}, {"error", std::string("malformed command: ") + e.what()}};
  } catch (const CommandError& e) {
    answer = Value{{"ok", false}, {"error", e.what()}};
  }
  // The indent of -1 keeps the answer on a single line, which the line protocol depends on. Text
  // that is not valid UTF-8 gets replacement characters; strict dumping would throw here, outside
  // the try block.
  return answer.dump(-1, ' ', false, Value::error_handler_t::replace);
}

void Driver::run(std::istream& in, std::ostream& out) {
  std::string line;
  // quit_ is tested before reading, so the "quit" command still gets its answer but no line after
  // it is consumed.
  while (!quit_ && std::getline(in, line)) {
    // Blank lines, including the lone carriage return of a CRLF ending, are skipped without an
    // answer, so a script should not count on a reply to them.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Flushed per answer, because a program at the other end of a pipe may wait for this reply
    // before it sends its next command.
    out << handle(line) << '\n' << std::flush;
  }
}

// The first character picks the lookup: "@" for a template, "#" for an id, otherwise a name or
// path. Whichever is used, a null result ends in the same "no object" error, so handlers get a
// valid reference or an exception.
SceneObject& Driver::object(const Value& command, const char* key) {
  const std::string name = member<std::string>(command, key);
  World& world = game_.world();
  SceneObject* found = nullptr;
  if (const std::optional<TemplateTarget> target = templateTarget(world, name)) {
    // Gives the template's own prototype or a part of it, so a handler works on the pattern and
    // not on an object placed in the scene.
    found = findBelow(world.prototype(target->pattern), target->path);
  } else if (name.size() > 1 && name[0] == '#') {
    try {
      // stoull throws when there is no number or it is too large; the catch turns both into an
      // error that quotes the name.
      found = world.findById(std::stoull(name.substr(1)));
    } catch (const std::exception&) {
      throw CommandError("\"" + name + "\" is not an object id");
    }
  } else {
    found = world.find(name);
  }
  if (!found) throw CommandError("no object \"" + name + "\"");
  return *found;
}

Component& Driver::component(const Value& command) {
  const std::string className = member<std::string>(command, "component");
  // Without "object" the class name is looked up among the registered instances, which lets a
  // script reach such a component without knowing which object holds it.
  if (!command.contains("object")) {
    Component* registered = InstanceSlot::find(className);
    if (!registered) throw CommandError("no registered " + className + " instance; name an object");
    return *registered;
  }
  SceneObject& o = object(command);
  Component* c = o.getByClassName(className);
  if (!c) throw CommandError("\"" + o.name() + "\" has no " + className);
  return *c;
}

// Builds the "object" answer. "text", "enabled" and "screen" are present only when the object has
// something to report for them.
Value Driver::describe(SceneObject& o) {
  Value children = Value::array();
  for (size_t i = 0; i < o.childCount(); ++i) children.push_back(o.child(i)->name());
  Value components = Value::array();
  for (const auto& c : o.components()) components.push_back(std::string(c->className()));
  Value answer{{"id", o.id()},
               {"name", o.name()},
               {"active", o.activeSelf()},
               {"activeInHierarchy", o.activeInHierarchy()},
               {"tag", o.tag()},
               {"layer", o.layer()},
               {"position", vec(o.transform().position())},
               {"forward", vec(o.transform().forward())},
               {"children", children},
               {"components", components}};
  // The text of a label on it, and the enabled flag of the control or camera on it, if any.
  for (const auto& c : o.components()) {
    // With several matching components the first in component order wins, since a key already in
    // the answer is not written again.
    const FieldTable table = FieldTable::of(*c);
    if (const FieldAccess* text = table.field("text"); text && !answer.contains("text")) answer["text"] = text->get();
    for (const char* kind : {"Button", "Image", "RawImage", "Camera"})
      if (c->className() == kind && !answer.contains("enabled")) answer["enabled"] = c->enabled();
  }
  if (const std::optional<Vec2> at = screenPointOf(game_.world(), o)) answer["screen"] = {at->x, at->y};
  // Facets run last and in the order they were added, so each sees the finished answer and the
  // additions of those before it.
  for (const auto& facet : facets_) facet(o, answer);
  return answer;
}

void Driver::addCoreCommands() {
  // Captured by reference in the handlers below, so it has to refer to the game's world itself and
  // not to a copy.
  World& world = game_.world();

  add("load", [&world](const Value& c) {
    const int scene = member<int>(c, "scene");
    if (!world.loadNow(scene)) throw CommandError("no scene with build index " + std::to_string(scene));
    return Value{{"buildIndex", scene}};
  });

  add("step", [this, &world](const Value& c) {
    const double dt = c.contains("dt") ? member<double>(c, "dt") : 1.0 / 60;
    // Written as a negated comparison so that a NaN is refused as well; dt <= 0 would let it
    // through.
    if (!(dt > 0) || dt > 10) throw CommandError("\"dt\" must be above 0 and at most 10 seconds");
    long frames = 1;
    if (c.contains("seconds")) {
      const double s = member<double>(c, "seconds");
      if (!(s >= 0) || s > 36000) throw CommandError("\"seconds\" must be from 0 to 36000");
      // Rounds up so that at least the time asked for passes: 1 second at a dt of 0.3 is 3.33 and
      // gives 4 frames. The small subtraction absorbs rounding error, so a quotient of
      // 60.0000000001 gives 60 frames and not 61. "seconds" takes precedence over "frames".
      frames = static_cast<long>(std::ceil(s / dt - 1e-9));
    } else if (c.contains("frames")) {
      frames = member<int>(c, "frames");
    }
    if (frames < 0 || frames > 10'000'000) throw CommandError("\"frames\" must be from 0 to 10000000");
    // A quit request ends the loop early, so fewer frames than asked may run; the frame number in
    // the answer shows where it stopped.
    for (long i = 0; i < frames && !world.quitRequested(); ++i) stepWorld(dt);
    return Value{{"frame", world.clock().frame()}, {"time", world.clock().time()}};
  });

  add("get", [this](const Value& c) {
    const std::string className = member<std::string>(c, "component");
    const std::string field = member<std::string>(c, "field");
    // The pseudo-components are handled before the component lookup, as no component backs them.
    // They always need "object"; there is no registered instance to fall back on.
    if (className == "Transform") return Value{{"value", getTransformField(object(c), field)}};
    if (className == "Object") return Value{{"value", getObjectField(object(c), field)}};
    Component& comp = component(c);
    const FieldTable table = FieldTable::of(comp);
    const FieldAccess* access = table.field(field);
    if (!access) throw CommandError(className + " has no field \"" + field + "\"");
    return Value{{"value", access->get()}};
  });

  add("set", [this, &world](const Value& c) {
    const std::string className = member<std::string>(c, "component");
    const std::string field = member<std::string>(c, "field");
    // Tested with contains and not with member, because the value may be of any JSON type; whether
    // it fits is up to the field.
    if (!c.contains("value")) throw CommandError("missing \"value\"");
    const Value& value = c["value"];
    if (className == "Transform" || className == "Object" || c.contains("object")) {
      SceneObject& o = object(c);
      // The target itself is changed first, and a failure throws before the change is recorded for
      // later copies, so a refused value is never stored.
      if (std::string error = setField(o, className, field, value, world); !error.empty()) throw CommandError(error);
      // A change to a template's pattern is made to every copy made afterwards too.
      if (const auto target = templateTarget(world, member<std::string>(c, "object")))
        world.addTemplateChange(target->pattern, [path = target->path, className, field, value, &world](SceneObject& copy) {
          // Runs after this command has returned, so the path, names and value are held as copies.
          // A copy that has no object at the path is passed over, and an error text is dropped.
          if (SceneObject* below = findBelow(copy, path)) setField(*below, className, field, value, world);
        });
    } else {
      Component& comp = component(c);
      const FieldTable table = FieldTable::of(comp);
      const FieldAccess* access = table.field(field);
      if (!access) throw CommandError(className + " has no field \"" + field + "\"");
      if (std::string error = access->set(value, world); !error.empty())
        throw CommandError(className + "." + field + ": " + error);
    }
    return Value::object();
  });

  // Runs a named operation of a component with no argument or one. Leaving out "args" is the same
  // as an empty list.
  add("call", [this](const Value& c) {
    const std::string method = member<std::string>(c, "method");
    Component& comp = component(c);
    const FieldTable table = FieldTable::of(comp);
    const OperationAccess* op = table.operation(method);
    if (!op) throw CommandError(std::string(comp.className()) + " has no operation \"" + method + "\"");
    const Value args = c.contains("args") ? c["args"] : Value::array();
    if (!args.is_array()) throw CommandError("\"args\" must be a list");
    // The count has to match before the call, as args[0] may be read only when the list has an
    // entry. An operation of arity 0 is handed null.
    if (static_cast<int>(args.size()) != op->arity)
      throw CommandError(method + " takes " + std::to_string(op->arity) + " argument(s)");
    std::string error;
    Value result = op->call(op->arity ? args[0] : Value(), error);
    if (!error.empty()) throw CommandError(method + ": " + error);
    // An operation that returns nothing gives a bare {"ok": true}, with no "value" key.
    return result.is_null() ? Value::object() : Value{{"value", result}};
  });

  add("object", [this](const Value& c) { return describe(object(c)); });

  add("templates", [&world](const Value&) {
    Value list = Value::array();
    for (const TemplateRef& t : world.templates()) {
      Value components = Value::array();
      // Read from the prototype, the same object that "@Name" leads to, so the classes listed here
      // can be used with "get" and "set" on that name.
      for (const auto& comp : world.prototype(t).components()) components.push_back(std::string(comp->className()));
      list.push_back({{"name", t->name}, {"components", components}});
    }
    return Value{{"templates", list}};
  });

  add("scene", [&world](const Value&) {
    Scene& s = world.activeScene();
    // "loading" is null when no scene is loading in the background.
    return Value{{"buildIndex", s.buildIndex()},
                 {"name", s.name()},
                 {"fogColor", detail::toValue(s.fogColor)},
                 {"timeScale", world.clock().timeScale()},
                 {"loading", world.loadingInBackground() ? Value(*world.loadingInBackground()) : Value()}};
  });

  // The ad network: what it was told and where every ad stands; with the fake, a pending load
  // settled or an ad on screen closed (its events reach the game in the next stepped frame).
  add("ads", [&world](const Value& c) { return adsCommand(world, c); });
  add("toasts", [&world](const Value&) {
    const auto* toasts = world.system<Toasts>();
    if (!toasts) throw CommandError("this run has no toasts");
    return Value{{"toasts", toasts->posted()}, {"showing", toasts->showing()}};
  });
  add("device", [&world](const Value&) {
    // Looked up as the recording class, which is added for headless and driver runs only; other
    // runs get the error.
    const auto* device = world.system<RecordingApplicationServices>();
    if (!device) throw CommandError("this run has no recording device services");
    return Value{{"screenKeptOn", device->screenKeptOn()}, {"exits", device->exits()}};
  });

  add("find", [&world](const Value& c) {
    // One criterion is used per search: "tag" before "component" before "name", and the others are
    // ignored.
    std::function<bool(SceneObject&)> match;
    if (c.contains("tag")) {
      match = [tag = member<std::string>(c, "tag")](SceneObject& o) { return o.tag() == tag; };
    } else if (c.contains("component")) {
      match = [cls = member<std::string>(c, "component")](SceneObject& o) { return o.getByClassName(cls) != nullptr; };
    } else if (c.contains("name")) {
      match = [name = member<std::string>(c, "name")](SceneObject& o) { return o.name() == name; };
    } else {
      throw CommandError("find needs \"tag\", \"component\" or \"name\"");
    }
    Value objects = Value::array();
    world.forEachObject([&](SceneObject& o) {
      // Objects already marked for destruction are left out. Unlike "object", a search with no
      // match succeeds with an empty list.
      if (!o.destroyRequested() && match(o))
        objects.push_back({{"name", o.name()}, {"id", o.id()}, {"position", vec(o.transform().position())}});
    });
    return Value{{"objects", objects}};
  });

  add("app", [&world](const Value& c) {
    // When both keys are given, the pause notice goes out before the focus notice.
    if (c.contains("paused")) world.notifyPause(member<bool>(c, "paused"));
    if (c.contains("focus")) world.notifyFocus(member<bool>(c, "focus"));
    if (!c.contains("paused") && !c.contains("focus")) throw CommandError("app needs \"paused\" or \"focus\"");
    return Value::object();
  });

  // Input is queued like the window's events and applied by the next stepped frame.
  add("touch", [this](const Value& c) {
    TouchPhase phase;
    if (!parseTouchPhase(member<std::string>(c, "phase"), phase))
      throw CommandError("\"phase\" is one of began, moved, stationary, ended, cancelled");
    // Defaults to 0, so a script with one finger can leave it out; further fingers need ids of
    // their own.
    const int id = c.contains("id") ? member<int>(c, "id") : 0;
    // The order matters: presence, then list, then length, then the entries, so nothing is indexed
    // before it is known to exist.
    if (!c.contains("at") || !c["at"].is_array() || c["at"].size() != 2 || !c["at"][0].is_number() ||
        !c["at"][1].is_number())
      throw CommandError("\"at\" is a screen point [x, y] in pixels from the bottom left");
    const double x = c["at"][0].get<double>();
    const double y = c["at"][1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y)) throw CommandError("\"at\" must be finite");
    game_.input().queueTouch(phase, id, static_cast<float>(x), static_cast<float>(y));
    return Value::object();
  });

  // A tap is a finger pressed and lifted on the control's centre within one stepped frame, through
  // the same hit testing as a player's finger.
  add("tap", [this, &world](const Value& c) {
    SceneObject& o = object(c);
    // Checked before anything is queued, so a refused tap leaves no input behind and steps no
    // frame.
    const TapCheck check = checkTap(world, o);
    if (!check.ok) throw CommandError(o.name() + " cannot be tapped: " + check.error);
    queueTap(game_.input(), check.point);
    // Unlike "touch", a tap steps a frame of 1/60 second itself, so game time moves on. The click
    // is asked about afterwards, because the queued press is only handled within that frame.
    stepWorld(1.0 / 60);
    const UiSystem* ui = world.system<UiSystem>();
    return Value{{"clicked", ui && ui->clicked(o)}, {"at", {check.point.x, check.point.y}}};
  });

  add("back", [this](const Value&) {
    game_.input().queueBack();
    return Value::object();
  });

  // The screen as the game's cameras and canvases see it now: a window's resize or full screen
  // reaches it with the window's events, so it is the live size, not the one the run opened at.
  add("screen", [this](const Value&) {
    const Input& input = game_.input();
    return Value{{"width", input.screenWidth()}, {"height", input.screenHeight()}};
  });

  add("prefs", [this](const Value& c) {
    const std::string key = member<std::string>(c, "key");
    if (key.empty() || key.size() > 256) throw CommandError("a settings key is 1 to 256 characters");
    SettingsStore& prefs = game_.prefs();
    if (c.contains("value")) {
      const Value& v = c["value"];
      // The range is tested at 64 bits before narrowing, so 2147483648 is refused and not wrapped
      // to a negative number.
      if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
        throw CommandError("settings hold 32-bit whole numbers");
      prefs.setInt(key, v.get<int>());
    }
    // Read back after any write, so the answer shows what the store now holds. "present" tells a
    // stored value from what getInt gives for a key that is missing.
    return Value{{"value", prefs.getInt(key)}, {"present", prefs.hasKey(key)}};
  });

  add("time", [&world](const Value&) {
    const Clock& clock = world.clock();
    return Value{{"time", clock.time()},
                 {"realTime", clock.realTime()},
                 {"timeScale", clock.timeScale()},
                 {"deltaTime", clock.deltaTime()},
                 {"frame", clock.frame()}};
  });

  // The network: reachability as the game sees it (overridable; null returns to the machine's own
  // answer), requests still under way, and the outside links opened so far.
  add("net", [this](const Value& c) {
    Net& net = game_.net();
    if (c.contains("reachable")) {
      const Value& r = c["reachable"];
      // Null and absent differ: null clears the override, while leaving the key out keeps it as it
      // is.
      if (!r.is_null() && !r.is_boolean()) throw CommandError("\"reachable\" is true, false or null");
      net.setReachableOverride(r.is_null() ? std::optional<bool>() : std::optional<bool>(r.get<bool>()));
    }
    // Gathered after the override is applied, so "reachable" reflects the change while
    // "platformReachable" is reported beside it for comparison.
    Value answer{{"reachable", net.internetReachable()},
                 {"platformReachable", net.platformReachable()},
                 {"overridden", net.reachableOverride().has_value()},
                 {"pending", net.pending()},
                 {"contentUrl", net.contentBase()}};
    if (const UrlOpener* opener = game_.world().system<UrlOpener>()) answer["opened"] = opener->opened();
    return answer;
  });

  add("quit", [this, &world](const Value&) {
    // Two flags are set: the world's request stops "step" from running more frames, and quit_ ends
    // the loop in run once this answer is written.
    world.requestQuit();
    quit_ = true;
    return Value::object();
  });
}

}  // namespace ds::app
