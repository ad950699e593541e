#pragma once
// Move: an endless track of tiles. The object travels along `forward` at `speed` world units a
// second of game time; tiles from `Tiles` are placed one after another every 50 units along z
// (two before the first frame, then one whenever the next place is less than 100 units ahead of
// the object, at most one a frame), from pools of two instances each (PoolManager), never two in
// a row from the same template. With fewer than two templates the one there is placed every
// time; with none, nothing is placed.

#include <memory>
#include <vector>

#include "engine/assets/asset_ref.h"
#include "engine/scene/scene.h"
#include "math/math.h"

class Move : public sq::Component {
 public:
  float speed = 0.0f;
  std::vector<sq::AssetRef<sq::Template>> Tiles;

  static constexpr float kTileLength = 50.0f;
  static constexpr float kAhead = 100.0f;
  static constexpr int kPoolSize = 2;

  float ZPos() const { return zPos; }
  // The key of the template placed last (0 before the first placement).
  int PrevRand() const { return prevRand; }

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  int Choose();
  void Place();

  sq::Vec3 forward{0, 0, 1};
  float zPos = 0.0f;
  int starTiles = 2;
  int prevRand = 0;
  int num = 0;
};
