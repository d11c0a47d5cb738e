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

  // Bullet keeps ready-made contact records and pair algorithms in pools, 4096 of each unless told
  // otherwise (about 4 MB). Bodies here fly through colliders and only the walking player touches
  // anything, so small pools do; past them Bullet simply allocates.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration configuration{poolSizes()};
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
