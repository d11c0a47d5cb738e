/*
 * Runs a walk and a typed line side by side. startMoving sets the animator and starts the walk
 * routine, which raises `move` and starts the typing routine. While `move` is set, onFrame does
 * the actual stepping and the walk routine only counts `distance` down. The typing routine ends by
 * asking the menu to load.
 */
#include "creatures/SniperMoving.h"

#include "frontend/MainUI.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Text.h"

namespace ds {

namespace {

constexpr int kWalkState = 5;
constexpr int kStopState = 6;
constexpr double kTypingStep = 0.05;  // seconds per character

// In UTF-8 every byte after a character's first has the top bits 10, which this mask tests.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t characterCount(const std::string& text) {
  size_t n = 0;
  for (const char c : text) n += continuationByte(c) ? 0 : 1;
  return n;
}

std::string firstCharacters(const std::string& text, size_t count) {
  size_t end = 0, seen = 0;
  // Stops at the first byte of the character after the last one wanted, so a character's trailing
  // bytes stay with it: two characters of "aéb" give three bytes.
  while (end < text.size()) {
    if (!continuationByte(text[end])) {
      if (seen == count) break;
      ++seen;
    }
    ++end;
  }
  return text.substr(0, end);
}

void SniperMoving::onFrame() {
  if (move) transform().translate(forwardVec() * (speed * world().clock().deltaTime()));
}

void SniperMoving::startMoving() {
  if (Animator* a = get<Animator>()) a->setInteger("State", kWalkState);
  startRoutine(makeMovetowardsSea());
}

Routine SniperMoving::makeMovetowardsSea() {
  move = true;
  startRoutine(startTyping());
  // With the defaults, 50 units at 5 per second take about 10 s.
  while (distance > 0) {
    distance -= speed * world().clock().deltaTime();
    co_await nextFrame();
  }
  if (Animator* a = get<Animator>()) a->setInteger("State", kStopState);
  if (ParticleSystem* p = walkParticles.get()) p->Stop();
  move = false;
}

Routine SniperMoving::startTyping() {
  const Text* source = inputText.get();
  if (!source) world().log().error("SniperMoving: no text to type; the label stays empty");
  const std::string line = source ? source->text : std::string();
  const size_t length = characterCount(line);
  // Runs length + 1 times: the first pass empties the label, the last shows the whole line.
  for (size_t i = 0; i <= length; ++i) {
    if (Text* label = displayText.get()) label->text = firstCharacters(line, i);
    co_await seconds(kTypingStep);
  }
  if (MainUI* ui = MainUI::instance.get()) ui->loadGame();
}

void SniperMoving::visit(FieldVisitor& v) {
  v.field("speed", speed);
  v.field("move", move);
  v.field("distance", distance);
  v.field("displayText", displayText);
  v.field("inputText", inputText);
  v.field("walkParticles", walkParticles);
  v.operation("startMoving", [this] { startMoving(); });
}

}  // namespace ds
