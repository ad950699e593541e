#pragma once
// Gallery icons drawn from a toy's own template: every mesh of the template (nested template
// instances included, inactive objects left out) placed by its transforms and coloured by its
// vertex colours times its material's "_Color", drawn as one model by the toy renderer of
// tools/toymesh. The unlocked icon is the lit toy, the locked one its dark silhouette under a
// padlock (`itemicons` writes them for the catalogues).

#include <filesystem>
#include <string>
#include <vector>

#include "tools/toymesh/toymesh.h"

namespace sq::toys {

struct TemplateMesh {
  tools::ToyMesh mesh;  // in the OBJ convention, centred, largest side 1
  std::string error;    // "" on success
  bool Ok() const { return error.empty(); }
};

// The meshes of the template at `templatePath` (under the assets tree `assets`) as one model.
// Fails on an unreadable file, a template nested more than 16 deep, or a template with no mesh.
TemplateMesh LoadTemplateMesh(const std::filesystem::path& assets, const std::string& templatePath);

// Writes the size × size PNG icons of the template: `icon` the lit toy, `locked` the silhouette
// under a padlock. Returns "" or the problem.
std::string WriteTemplateIcons(const std::filesystem::path& assets, const std::string& templatePath,
                               const std::filesystem::path& icon, const std::filesystem::path& locked,
                               int size = 256);

// One toy of a catalogue: its game template and where its two icons go, all under the assets
// tree, as its GameItemSettings asset names them.
struct CatalogueIcon {
  std::string gameTemplate, icon, lockedIcon;
};
// The toys of the ItemsCollection asset at `collectionPath`, in order. Returns "" or the problem.
std::string ReadCatalogueIcons(const std::filesystem::path& assets, const std::string& collectionPath,
                               std::vector<CatalogueIcon>& out);

}  // namespace sq::toys
