/*
 * Shows queued messages one at a time on a single strip that is built when first needed and then
 * reused. makeToast starts the queue when it is idle; after that afterFrame moves it on as each
 * message's time runs out, and an emptied queue hides the strip. The timing uses the world's real
 * clock.
 */
#include "platform/services/Toast.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ds {

void Toasts::makeToast(const std::string& text) {
  posted_.push_back(text);
  waiting_.push_back(text);
  // While a toast is up the new one only queues; calling showNext here would cut the current one
  // short.
  if (!showingOne_) showNext();
}

std::string Toasts::showing() const {
  const Text* t = text_.get();
  return showingOne_ && t ? t->text : std::string();
}

// A rounded dark strip at the bottom centre with the message on it.
void Toasts::build() {
  SceneObject& layer = world_.createObject("Toast");
  Canvas& canvas = layer.add<Canvas>();
  canvas.sortingOrder = kSortingOrder;
  layer.add<RectTransform>();
  SceneObject& strip = layer.createChild("ToastPanel");
  strip.add<RectTransform>().pin({0.5f, 0.0f}, {0, 110}, {760, 72});
  Image& back = strip.add<Image>();
  back.color = Color{0.12f, 0.12f, 0.14f, 0.88f};
  back.cornerRadius = 36;
  back.raycastTarget = false;
  SceneObject& label = strip.createChild("ToastText");
  label.add<RectTransform>().pin({0.5f, 0.5f}, {0, 0}, {720, 64});
  Text& text = label.add<Text>();
  text.fontSize = 26;
  text.alignment = TextAlignment::MiddleCenter;
  text.color = Color{1, 1, 1, 1};
  text.raycastTarget = false;
  world_.keepAcrossLoads(layer);
  layer_ = ref(layer);
  text_ = ref(text);
}

void Toasts::showNext() {
  if (waiting_.empty()) {
    showingOne_ = false;
    if (SceneObject* layer = layer_.get()) layer->setActive(false);
    return;
  }
  // An empty handle means the layer was not built yet or is gone, so it is built anew before the
  // text is set.
  if (!layer_.get()) build();
  text_.get()->text = waiting_.front();
  waiting_.pop_front();
  layer_.get()->setActive(true);
  shownUntil_ = world_.clock().realTime() + kSeconds;
  showingOne_ = true;
}

void Toasts::afterFrame(World& world) {
  // The small tolerance lets a frame that lands on the deadline count despite rounding: shown at
  // 10, a toast ends at 13.5 even if the clock reads 13.4999999.
  if (showingOne_ && world.clock().realTime() >= shownUntil_ - 1e-6) showNext();
}

}  // namespace ds
