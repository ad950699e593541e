// The gallery icons drawn from the toys' own templates.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cmake/test_folder.h"
#include "engine/render/texture.h"
#include "toyimport/template_icons.h"

namespace {

namespace fs = std::filesystem;
const fs::path kAssets = fs::path(SQUISH_SOURCE_DIR) / "assets";

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TemplateIcons : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir = TestFolder("squish-icons")); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Every toy of both catalogues: drawing its icons afresh gives the committed pictures.
TEST_F(TemplateIcons, RegenerateTheCommittedIconsOfBothCatalogues) {
  for (const char* collection : {"settings/soft/ItemsCollection.json", "settings/gadget/ItemsCollection.json"}) {
    std::vector<sq::toys::CatalogueIcon> toys;
    ASSERT_EQ(sq::toys::ReadCatalogueIcons(kAssets, collection, toys), "");
    ASSERT_GE(toys.size(), 4u) << collection;
    for (const sq::toys::CatalogueIcon& toy : toys) {
      const fs::path icon = dir / "icon.png", locked = dir / "locked.png";
      ASSERT_EQ(sq::toys::WriteTemplateIcons(kAssets, toy.gameTemplate, icon, locked), "");
      EXPECT_TRUE(Bytes(icon) == Bytes(kAssets / toy.icon))
          << "rerun itemicons and commit " << toy.icon;
      EXPECT_TRUE(Bytes(locked) == Bytes(kAssets / toy.lockedIcon))
          << "rerun itemicons and commit " << toy.lockedIcon;
    }
  }
}

// A gadget is several meshes: the icon shows them all, each in its material's colour, and the
// locked one is dark with a light padlock in the middle.
TEST_F(TemplateIcons, GadgetIconShowsEveryPartAndTheLockedOneALock) {
  const fs::path icon = dir / "radio.png", locked = dir / "radio.locked.png";
  ASSERT_EQ(sq::toys::WriteTemplateIcons(kAssets, "gadgets/radio.json", icon, locked), "");
  const sq::Image lit = sq::Image::LoadPng(icon), dark = sq::Image::LoadPng(locked);
  ASSERT_FALSE(lit.Empty());
  ASSERT_FALSE(dark.Empty());
  // The case's coral, and the cream of its keys in front of it.
  int coral = 0, cream = 0;
  for (int y = 0; y < lit.height; ++y)
    for (int x = 0; x < lit.width; ++x) {
      const sq::Color4 c = lit.Pixel(x, y);
      coral += c.r > 0.6f && c.g < 0.5f && c.b < 0.5f;
      cream += c.r > 0.8f && c.g > 0.75f && c.b > 0.6f && c.b < 0.8f;
    }
  EXPECT_GT(coral, 2000);
  EXPECT_GT(cream, 200);
  const sq::Color4 middle = dark.Pixel(dark.width * 6 / 10, dark.height * 7 / 10);
  EXPECT_GT(middle.r, 0.85f) << "the padlock's body";
  const sq::Color4 side = dark.Pixel(dark.width / 2 - dark.width * 3 / 10, dark.height / 2);
  EXPECT_LT(side.r + side.g + side.b, 0.9f) << "the silhouette beside the lock";
}

TEST_F(TemplateIcons, RefuseATemplateWithoutMeshesAndAMissingFile) {
  EXPECT_NE(sq::toys::LoadTemplateMesh(kAssets, "toys/light_button.json").error.find("no mesh"),
            std::string::npos);
  EXPECT_FALSE(sq::toys::LoadTemplateMesh(kAssets, "toys/none/none.json").Ok());
}

}  // namespace
