// Loading indicators on the interface: LoadingCircle turns its rectangle clockwise at rotateSpeed,
// LoadingRotate turns its transform half a turn a second.
#pragma once

#include "platform/core/Component.h"

namespace ds {

class RectTransform;

class LoadingCircle : public Component {
  DS_COMPONENT(LoadingCircle)
 public:
  Ref<RectTransform> rectComponent;  // its own rectangle, found at start
  float rotateSpeed = 200;           // degrees per second

  void onStart() override;
  void onFrame() override;
  void visit(FieldVisitor& v) override;
};

class LoadingRotate : public Component {
  DS_COMPONENT(LoadingRotate)
 public:
  void onStart() override;
  void onFrame() override;
};

}  // namespace ds
