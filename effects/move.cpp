#include "effects/move.h"

#include "engine/random/random.h"
#include "packages/pool/pool_manager.h"

namespace {
sq::PoolManager& Pools() {
  return sq::PoolManager::Instance();
}
}  // namespace

void Move::OnStart() {
  for (const auto& tile : Tiles)
    if (tile) Pools().CreatePool(tile.Shared(), kPoolSize, GetScene());
  for (int i = 0; i < starTiles; ++i) {
    Place();
    zPos += kTileLength;
  }
}

void Move::OnUpdate() {
  if (zPos < GetTransform().Position().z + kAhead) {
    Place();
    zPos += kTileLength;
  }
  GetTransform().SetPosition(GetTransform().Position() +
                             forward * (speed * GetWorld().Time().DeltaTime()));
}

int Move::Choose() {
  // Drawing again while the draw repeats the last template is a uniform draw among the others;
  // when every entry is that template, it is placed again.
  std::vector<int> others;
  for (const auto& tile : Tiles)
    if (const int key = Pools().KeyOf(tile.Shared()); key != prevRand) others.push_back(key);
  if (others.empty()) return prevRand;
  return others[static_cast<std::size_t>(
      sq::Random::Default().Range(0, static_cast<int>(others.size())))];
}

void Move::Place() {
  if (Tiles.empty()) return;
  num = Choose();
  Pools().Reuse(num, {0, 0, zPos}, sq::Quat{});
  prevRand = num;
}
