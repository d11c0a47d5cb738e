// The engine side of PhysicsWorld, shared by its .cpp files in this folder.
#pragma once

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/BodyProxy.h"
#include "platform/physics/ColliderProxy.h"
#include "platform/physics/PhysicsWorld.h"

namespace ds {

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
  std::vector<std::unique_ptr<ColliderProxy>> colliders;
  std::vector<std::unique_ptr<BodyProxy>> bodies;
};

// Which colliders a query sees: seen ones on a layer of the mask, outside an excluded hierarchy.
struct QueryFilter {
  uint32_t layerMask = PhysicsWorld::kAllLayers;
  const SceneObject* excludedRoot = nullptr;  // this object and everything below it are skipped

  // The collider behind an engine proxy if the query sees it, else nullptr.
  Collider* accept(const btBroadphaseProxy* proxy) const;
};

}  // namespace ds
