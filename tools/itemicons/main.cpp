// itemicons: draws the gallery icons of the toy catalogues from each toy's own game template.
//
//   itemicons ASSETS_DIR COLLECTION...
//
// For every toy of each ItemsCollection asset (a path under ASSETS_DIR, e.g.
// settings/soft/ItemsCollection.json) writes the PNGs its GameItemSettings names as `icon` (the
// lit toy) and `lockedIcon` (its silhouette under a padlock).

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "toyimport/template_icons.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: itemicons ASSETS_DIR COLLECTION...\n");
    return 2;
  }
  const std::filesystem::path assets = argv[1];
  int status = 0;
  for (int a = 2; a < argc; ++a) {
    std::vector<sq::toys::CatalogueIcon> toys;
    if (std::string e = sq::toys::ReadCatalogueIcons(assets, argv[a], toys); !e.empty()) {
      std::fprintf(stderr, "%s\n", e.c_str());
      status = 1;
      continue;
    }
    for (const sq::toys::CatalogueIcon& toy : toys) {
      const std::string e = sq::toys::WriteTemplateIcons(assets, toy.gameTemplate, assets / toy.icon,
                                                         assets / toy.lockedIcon);
      if (!e.empty()) {
        std::fprintf(stderr, "%s\n", e.c_str());
        status = 1;
      } else {
        std::printf("%s: %s, %s\n", toy.gameTemplate.c_str(), toy.icon.c_str(), toy.lockedIcon.c_str());
      }
    }
  }
  return status;
}
