/*
 * Loads assets from real files through AssetDatabase and checks what comes out, both for a whole
 * object template and for materials that must be refused. The fixture registers the engine's asset
 * types and empties a folder, each test writes its files there, and only then does a database open
 * on that folder. The template test follows references from the object to its mesh and material,
 * while the failure test looks for the file name and the place in the error text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/engine_types.h"
#include "engine/assets/asset_database.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

namespace sq {
namespace {

struct EngineTypes : ::testing::Test {
  std::filesystem::path root = std::filesystem::temp_directory_path() / "squish-engine-types";
  void SetUp() override {
    RegisterEngineAssetTypes();
    // The folder name is the same on every run, so files from an earlier run have to go first.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "m");
  }
  void Write(const std::string& path, const std::string& text) {
    // The unnamed stream is destroyed at the end of the statement, which closes the file before a
    // Load reads it.
    std::ofstream(root / path) << text;
  }
};

TEST_F(EngineTypes, TemplateWithMeshRendererCameraAndColliders) {
  Write("m/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  Write("m/red.json", R"({"shader": "Squish/Lit", "properties": {"_Color": [1, 0, 0, 1],
                          "_UseEmission": 1}})");
  Write("m/thing.json", R"({"object": {"name": "Thing", "components": [
      {"type": "MeshFilter", "fields": {"mesh": "m/tri.obj"}},
      {"type": "MeshRenderer", "fields": {"materials": ["m/red.json"]}},
      {"type": "BoxCollider", "fields": {"size": [2, 2, 2]}},
      {"type": "Camera", "fields": {"fieldOfView": 40, "main": true}}]}})");
  AssetDatabase db(root);
  Loaded<Template> t = db.Load<Template>("m/thing.json");
  ASSERT_TRUE(t) << t.error;
  World world;
  SceneObject& o = t->Instantiate(world.CurrentScene());
  ASSERT_NE(o.GetComponent<MeshFilter>()->SharedMesh(), nullptr);
  EXPECT_EQ(o.GetComponent<MeshFilter>()->SharedMesh()->VertexCount(), 3u);
  const auto material = o.GetComponent<MeshRenderer>()->SharedMaterial();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetColor("_Color"), (Color4{1, 0, 0, 1}));
  // The JSON gives a whole number here, which must still be readable as a float.
  EXPECT_EQ(material->GetFloat("_UseEmission"), 1);
  EXPECT_EQ(o.GetComponent<BoxCollider>()->Size(), (Vec3{2, 2, 2}));
  EXPECT_EQ(o.GetComponent<Camera>()->fieldOfView, 40);
  EXPECT_EQ(Camera::Main(world.CurrentScene()), o.GetComponent<Camera>());
}

TEST_F(EngineTypes, BadMaterialsNameTheFileAndPlace) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"properties": {}})", "/shader: expected the name"},
      {R"({"shader": "Squish/Nope"})", "/shader: no built-in shader"},
      {R"({"shader": "Squish/Lit", "properties": {"_Color": [1, 2]}})",
       "/properties/_Color: expected a number, 4 numbers"},
      {R"({"shader": "Squish/Lit", "properties": {"_MainTex": "m/none.png"}})",
       "/properties/_MainTex: "},
  };
  // Every case rewrites the same path, so each opens its own database and cannot be answered with
  // a result loaded for an earlier text.
  for (const Case& c : cases) {
    Write("m/bad.json", c.text);
    AssetDatabase db(root);
    Loaded<Material> m = db.Load<Material>("m/bad.json");
    ASSERT_FALSE(m) << c.text;
    EXPECT_NE(m.error.find("bad.json"), std::string::npos) << m.error;
    EXPECT_NE(m.error.find(c.message), std::string::npos) << m.error;
  }
}

}  // namespace
}  // namespace sq
