/*
 * Instantiates one template by path at start and keeps a reference to the result; without an asset
 * database it logs an error and makes nothing.
 */
#include "effects/test.h"

#include "engine/assets/asset_database.h"
#include "engine/log/log.h"

void Test::OnStart() {
  sq::AssetDatabase* assets = GetWorld().Service<sq::AssetDatabase>();
  if (!assets) {
    sq::Log::Error("{0}: no asset database to load '{1}' from", Object().Name(), path);
    return;
  }
  if (const std::shared_ptr<sq::Template> templ = assets->Get<sq::Template>(path))
    instance_ = &templ->Instantiate(GetScene());
}
