// Meshes, materials, shaders, components and the frame on the null device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/log/log.h"
#include "engine/meshio/meshio.h"
#include "engine/render/bloom.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null/null_device.h"
#include "engine/render/overlay.h"
#include "engine/render/post_effect.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"

namespace sq {
namespace {

// Checks the rendering module without a graphics card by running it on a null device that records
// clears and draws instead of making pixels. Small tests build meshes, materials, lines, fonts or
// painters directly and compare their results. The frame tests set up a world, step it once or
// more, and read back the draws that the step left on the device. The asset tests write files to a
// temporary folder and load them through a database. Immediate draws pass through one static
// queue, so tests that use it must clear it around themselves.
std::shared_ptr<Mesh> Quad() {
  auto m = std::make_shared<Mesh>("Quad");
  // Seen from -z (a camera at the origin looking along +z), clockwise.
  m->SetVertices(std::vector<Vec3>{{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  m->SetUvs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  // The order gives the facing: for 0, 1, 2 the edges are (0, 2, 0) and (2, 2, 0), whose cross
  // product is (0, 0, -4), so the normal points to -z. Swapping two indices would turn the quad
  // away from the camera and break the normal test.
  m->SetTriangles({0, 1, 2, 0, 2, 3});
  // Setting vertices leaves the bounds as they were, so they must be asked for here, after the
  // positions are in.
  m->RecalculateBounds();
  return m;
}

// ---- Mesh ----

TEST(Mesh, NormalsBoundsAndTangentsOfAQuadFacingTheCamera) {
  auto m = Quad();
  m->RecalculateNormals();
  ASSERT_EQ(m->Normals().size(), 4u);
  for (Vec3 n : m->Normals()) EXPECT_EQ(n, (Vec3{0, 0, -1}));
  EXPECT_EQ(m->GetBounds().center, Vec3::Zero());
  EXPECT_EQ(m->GetBounds().extents, (Vec3{1, 1, 0}));
  // Needs positions, UVs and normals in place. From corner 0 to corner 3 x goes from -1 to 1 while
  // u goes from 0 to 1 and v stays, which makes the tangent (1, 0, 0).
  m->RecalculateTangents();
  ASSERT_EQ(m->Tangents().size(), 4u);
  for (Vec4 t : m->Tangents()) {
    EXPECT_NEAR(t.x, 1.0f, 1e-5f);  // u grows along +x
    EXPECT_NEAR(t.y, 0.0f, 1e-5f);
    // The w part holds the handedness of the tangent frame, so its size is 1. The test leaves the
    // sign open.
    EXPECT_NEAR(std::fabs(t.w), 1.0f, 1e-6f);
  }
}

TEST(Mesh, NormalsFollowMovedVerticesAndBoundsOnlyWhenAsked) {
  auto m = Quad();
  m->RecalculateNormals();
  std::vector<Vec3> moved = m->Vertices();
  // Swapping y and z takes corner (-1, 1, 0) to (-1, 0, 1). The braces build the new point from
  // the old values before the assignment, so no temporary is needed for the swap.
  for (Vec3& p : moved) p = {p.x, p.z, p.y};  // the quad now lies in the xz plane
  m->SetVertices(std::move(moved));
  EXPECT_EQ(m->Normals().size(), 4u);  // same count: kept
  // Until this call the four normals are still those of the upright quad. Keeping them on an equal
  // vertex count saves the arrays but not their correctness, so code that moves vertices must
  // recalculate.
  m->RecalculateNormals();
  EXPECT_NEAR(std::fabs(m->Normals()[0].y), 1.0f, 1e-5f);
  EXPECT_EQ(m->GetBounds().extents, (Vec3{1, 1, 0}));  // unchanged until recalculated
  m->RecalculateBounds();
  EXPECT_EQ(m->GetBounds().extents, (Vec3{1, 0, 1}));
}

// A roof with its ridge along z: the left slope faces (-1, 1, 0), the right one (1, 1, 0).
TEST(Mesh, CopiesOfAVertexAlongASeamShareOneNormal) {
  Mesh m("Roof");
  // The ridge twice (0, 1 and 4, 5), as a UV seam repeats it, once for each slope.
  m.SetVertices(std::vector<Vec3>{{0, 1, 0}, {0, 1, 1}, {-1, 0, 0}, {-1, 0, 1},
                                  {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}});
  // Both slopes are wound to face outwards: 0, 2, 1 gives (-1, 1, 0) and 4, 5, 6 gives (1, 1, 0).
  // The slopes share no index, so smoothing across the ridge can come only from matching vertex
  // positions.
  m.SetTriangles({0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6});
  m.RecalculateNormals();
  const auto& n = m.Normals();
  // At each ridge point both slopes meet with a total angle of 90 degrees, so their normals weigh
  // the same. The x parts cancel and the sum points to (0, 1, 0), for the vertex and its copy
  // alike.
  for (auto [a, b] : {std::pair{0, 4}, std::pair{1, 5}}) {
    EXPECT_EQ(n[a], n[b]) << "vertex " << a << " and its copy " << b;
    EXPECT_NEAR(n[a].x, 0.0f, 1e-6f) << "between the slopes";
    EXPECT_NEAR(n[a].y, 1.0f, 1e-6f);
  }
  EXPECT_NEAR(n[2].x, -std::sqrt(0.5f), 1e-6f) << "the eaves keep their slope's normal";
}

TEST(Mesh, ANormalWeighsItsTrianglesByTheirAngleNotTheirSize) {
  // Two triangles on a ridge vertex with the same angle there; the left one four times larger.
  Mesh m("Ridge");
  m.SetVertices(std::vector<Vec3>{{0, 0, 0}, {-2, -2, -1}, {-2, -2, 1}, {1, -1, 0.5f}, {1, -1, -0.5f}});
  // The two cross products are (-4, 4, 0) and (1, 1, 0). Weighted by area they would add up to
  // (-3, 5, 0), with x near -0.51 after normalizing. The angle at vertex 0 has cosine 7/9 on both
  // sides, so weighting by angle gives exactly (0, 1, 0).
  m.SetTriangles({0, 1, 2, 0, 3, 4});
  m.RecalculateNormals();
  EXPECT_NEAR(m.Normals()[0].x, 0.0f, 1e-6f) << m.Normals()[0];
  EXPECT_NEAR(m.Normals()[0].y, 1.0f, 1e-6f);
}

TEST(Mesh, VertexCountChangeDropsMismatchedArraysAndBadTrianglesAreRefused) {
  auto m = Quad();
  // Compared with "greater than" below, so the test asks that a vertex change raises the version,
  // not by how much.
  const auto version = m->VertexVersion();
  // Going from 4 vertices to 3 leaves the quad's 4 UVs without a matching vertex each, so they are
  // dropped rather than cut to length.
  m->SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_GT(m->VertexVersion(), version);
  EXPECT_TRUE(m->Uvs().empty());
  ScopedLogCapture capture;
  m->SetTriangles({0, 1, 2}, 0);
  EXPECT_EQ(m->Triangles().size(), 3u);
  // One bad index refuses the whole list. The triangles set just before stay in place, so a failed
  // call never leaves a half-written index array.
  m->SetTriangles({0, 1, 7}, 0);  // 7 is out of range
  EXPECT_EQ(m->Triangles(), (std::vector<std::uint32_t>{0, 1, 2}));
  ASSERT_FALSE(capture.Lines().empty());
  EXPECT_NE(capture.Lines().back().message.find("out of range"), std::string::npos);
  // One UV for three vertices is refused too, which leaves the UV array empty as it was.
  m->SetUvs({{0, 0}});  // wrong length
  EXPECT_TRUE(m->Uvs().empty());
  // Fewer vertices than the triangles name: the triangles go, never indices past the end.
  m->SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}});
  EXPECT_TRUE(m->Triangles().empty());
}

TEST(Mesh, CopiesAreIndependentResources) {
  auto m = Quad();
  Mesh copy(*m);
  // A copy gets an id of its own, so anything keyed by id treats it as a separate resource and not
  // as the mesh it came from.
  EXPECT_NE(copy.Id(), m->Id());
  copy.SetVertices(std::vector<Vec3>(4, Vec3{5, 5, 5}));
  EXPECT_EQ(m->Vertices()[0], (Vec3{-1, -1, 0}));
}

TEST(Mesh, FromDataKeepsSubmeshesAndComputesNormals) {
  MeshData d = MakeGeodesicSphere(2);
  // Without this the normals that came with the sphere would be kept and the calculation would go
  // untested.
  d.normals.clear();
  const auto n = static_cast<std::uint32_t>(d.indices.size());
  // Each pair is a start and a count. Half the indices is rounded down to a multiple of 3 so that
  // no triangle is split: with 15 indices, 15 / 2 is 7 and 7 - 1 is 6, which gives {0, 6} and {6,
  // 9}.
  d.submeshes = {{0, n / 2 - (n / 2) % 3}, {n / 2 - (n / 2) % 3, n - (n / 2 - (n / 2) % 3)}};
  auto m = Mesh::FromData(d, "Sphere");
  EXPECT_EQ(m->SubMeshCount(), 2);
  EXPECT_EQ(m->IndexCount(), d.indices.size());
  ASSERT_EQ(m->Normals().size(), m->VertexCount());
  // Outward normals on a sphere around the origin.
  for (std::size_t i = 0; i < m->VertexCount(); i += 7)
    EXPECT_GT(Dot(m->Normals()[i], m->Vertices()[i].Normalized()), 0.9f);
  EXPECT_NEAR(m->GetBounds().extents.x, 1.0f, 1e-4f);
}

// ---- Shader and material ----

TEST(Shader, PragmasSetStateAndDefaultsAndBadOnesAreNamed) {
  ScopedLogCapture capture;
  Shader s("Test",
           "#pragma squish blend alpha\n"
           "#pragma squish zwrite off\n"
           "#pragma squish queue 3100\n"
           "#pragma squish property _Tint color 1 0 0 1\n"
           "#pragma squish property _Power float 2.5\n"
           "#pragma squish property _Broken float\n"
           "void main() {}\n");
  EXPECT_EQ(s.State().blend, BlendMode::Alpha);
  EXPECT_FALSE(s.State().depthWrite);
  EXPECT_EQ(s.State().queue, 3100);
  Material m(std::make_shared<Shader>(s));
  EXPECT_EQ(m.GetColor("_Tint"), (Color4{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(m.GetFloat("_Power"), 2.5f);
  EXPECT_FALSE(m.HasProperty("_Broken"));
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].message, "Shader 'Test' line 6: float property needs one number");
  // Pragma lines are blanked, line numbers kept.
  EXPECT_EQ(std::count(s.Body().begin(), s.Body().end(), '\n'), 7);
  EXPECT_EQ(s.Body().find("pragma"), std::string::npos);
}

TEST(Shader, IncludedPiecesBringTheirCodeAndStateAndUnknownOnesAreNamed) {
  ScopedLogCapture capture;
  Shader s("Test",
           "#pragma squish blend additive\n"
           "#pragma squish include screen_pass\n"
           "#pragma squish include no_such_piece\n"
           "#pragma squish include\n");
  // The piece adds depth test and culling settings while the blend mode set on the line above the
  // include survives, so including merges state and does not reset it.
  EXPECT_EQ(s.State().blend, BlendMode::Additive);
  EXPECT_FALSE(s.State().depthTest);  // from the piece
  EXPECT_EQ(s.State().cull, CullMode::Off);
  EXPECT_NE(s.Body().find("gl_Position = vec4(sq_Position.xy, 0.0, 1.0);"), std::string::npos);
  EXPECT_EQ(s.Body().find("pragma"), std::string::npos);
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0].message,
            "Shader 'Test' line 3: no shader piece 'no_such_piece' to include");
  EXPECT_EQ(capture.Lines()[1].message, "Shader 'Test' line 4: include takes one name");
}

TEST(Shader, BuiltinsAreFoundByName) {
  for (const char* name : {"Squish/Lit", "Squish/Unlit", "Squish/VertexColor", "Squish/Sprite", "Squish/Blit",
                           "Squish/BloomPrefilter", "Squish/BloomBlur", "Squish/BloomUpsample",
                           "Squish/BloomComposite"}) {
    auto s = Shader::Find(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->Name(), name);
    // Built-in sources carry a FRAGMENT section inside one text, so finding the marker shows that
    // a whole shader came back and not just a name.
    EXPECT_NE(s->Body().find("#ifdef FRAGMENT"), std::string::npos) << name;
  }
  ScopedLogCapture capture;
  // An unknown name gives null and one log line, so callers have to check the pointer.
  EXPECT_EQ(Shader::Find("Squish/Nope"), nullptr);
  EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST(Material, StartsWithShaderDefaultsAndInstancesAreIndependent) {
  auto lit = Material::Create("Squish/Lit", "Toy");
  // The fallback of -1 tells the cases apart: reading 0 proves that the shader declares the
  // property with default 0, while a missing property would read as -1.
  EXPECT_FLOAT_EQ(lit->GetFloat("_UseEmission", -1), 0.0f);
  EXPECT_EQ(lit->GetColor("_Color"), Color4::White());
  lit->SetFloat("_UseEmission", 1);
  lit->SetVector("_MousePosition", {1, 2, 3, 0});
  Mat4 frame = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), Vec3::One());
  lit->SetMatrix("_NormalMatrix", frame);
  // The instance copies the values held at this moment, including the float, vector and matrix set
  // above. Later writes to one side must not reach the other.
  auto inst = lit->Instantiate();
  EXPECT_EQ(inst->Name(), "Toy (Instance)");
  EXPECT_NE(inst->Id(), lit->Id());
  inst->SetFloat("_UseEmission", 0);
  EXPECT_FLOAT_EQ(lit->GetFloat("_UseEmission"), 1.0f);
  EXPECT_EQ(inst->GetVector("_MousePosition"), (Vec4{1, 2, 3, 0}));
  EXPECT_EQ(inst->GetMatrix("_NormalMatrix"), frame);
  // Colours and vectors read as each other; a missing name reads as the fallback.
  EXPECT_EQ(lit->GetVector("_Color"), (Vec4{1, 1, 1, 1}));
  // Nothing has set _DecalSize on this material, so the value passed in by the caller comes back.
  EXPECT_FLOAT_EQ(lit->GetFloat("_DecalSize", 7), 7.0f);
  EXPECT_EQ(lit->GetTexture("_Nothing"), nullptr);
}

// ---- Components ----

TEST(MeshFilter, InstanceMeshIsACopyMadeOnFirstAccess) {
  World world;
  SceneObject& o = world.CurrentScene().CreateObject("Toy");
  auto& filter = o.AddComponent<MeshFilter>();
  auto shared = Quad();
  filter.SetSharedMesh(shared);
  // Has to be asked before InstanceMesh is called, because that call makes the copy. Until then
  // the shared mesh is the one drawn.
  EXPECT_FALSE(filter.HasInstanceMesh());
  EXPECT_EQ(filter.DrawnMesh(), shared);
  auto inst = filter.InstanceMesh();
  EXPECT_NE(inst, shared);
  EXPECT_EQ(filter.InstanceMesh(), inst);  // same copy later
  EXPECT_EQ(filter.DrawnMesh(), inst);
  // Writing to the instance must leave the shared mesh alone, since other objects may be drawing
  // the same one.
  inst->SetVertices(std::vector<Vec3>(4, Vec3{}));
  EXPECT_EQ(shared->Vertices()[2], (Vec3{1, 1, 0}));
}

TEST(MeshRenderer, InstanceMaterialIsCopiedOnceAndAssignedMaterialsAreKept) {
  World world;
  auto& r = world.CurrentScene().CreateObject("Toy").AddComponent<MeshRenderer>();
  // With no material assigned there is nothing to copy, so the result is null and not an empty
  // material.
  EXPECT_EQ(r.InstanceMaterial(), nullptr);
  auto shared = Material::Create("Squish/Lit", "Toy");
  r.SetSharedMaterial(shared);
  auto own = r.InstanceMaterial();
  EXPECT_NE(own, shared);
  EXPECT_EQ(r.InstanceMaterial(), own);
  // Once made, the instance replaces the assigned material in the renderer, so both getters now
  // return the same object. The material that was assigned first is no longer reachable through
  // the renderer.
  EXPECT_EQ(r.SharedMaterial(), own);
  own->SetFloat("_UseEmission", 1);
  EXPECT_FLOAT_EQ(shared->GetFloat("_UseEmission"), 0.0f);
  // Swapping to another material and back to the own instance keeps that instance.
  auto down = Material::Create("Squish/Unlit", "Down");
  r.SetMaterial(down);
  EXPECT_EQ(r.SharedMaterial(), down);
  // The renderer must recognize its own instance when it comes back. If it took it for a foreign
  // material, the next InstanceMaterial call would copy it again and pointers held by game code
  // would go stale.
  r.SetMaterial(own);
  EXPECT_EQ(r.InstanceMaterial(), own);
}

// ---- Frames on the null device ----

class NullFrame : public ::testing::Test {
 protected:
  // The fixture never tells the renderer to draw. Stepping the world is what leads to a frame, so
  // tests change the scene first, step, and then read the device.
  NullFrame() : renderer_(world_, device_) { renderer_.SetScreenSize(320, 240); }
  // The queue is static and outlives the fixture. Clearing it on both sides keeps draws left by
  // one test out of the next one's counts.
  void SetUp() override { Graphics::ClearQueue(); }
  void TearDown() override { Graphics::ClearQueue(); }

  // The default position is five units down -z. With no rotation set the camera looks along +z and
  // sees the front of the quads, which face -z.
  Camera& AddCamera(Vec3 pos = {0, 0, -5}) {
    SceneObject& o = world_.CurrentScene().CreateObject("Camera");
    o.GetTransform().SetPosition(pos);
    Camera& c = o.AddComponent<Camera>();
    c.SetMain(true);
    return c;
  }
  SceneObject& AddToy(const char* name, std::shared_ptr<Material> mat, Vec3 pos = {}) {
    SceneObject& o = world_.CurrentScene().CreateObject(name);
    o.GetTransform().SetPosition(pos);
    // A fresh quad for each toy, so a test that edits one toy's mesh does not change another's.
    o.AddComponent<MeshFilter>().SetSharedMesh(Quad());
    o.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(mat));
    return o;
  }
  // Draws of the last frame into the frame target with the given shader.
  std::vector<RecordedDraw> FrameDraws(const std::string& shader = "") const {
    std::vector<RecordedDraw> out;
    // Frame() is one past the last drawn frame, hence the minus one. A step that finds nothing
    // changed draws no frame, and this then still returns the draws of the earlier one. Draws to
    // "screen" are left out, which keeps counts to the scene, effects and UI.
    for (const auto& d : device_.DrawsOfFrame(device_.Frame() - 1))
      if (d.target != "screen" && (shader.empty() || d.shaderName == shader)) out.push_back(d);
    return out;
  }

  // Declaration order matters: members are built from top to bottom and destroyed in reverse, so
  // the world and the device exist before the renderer is given them and go away after it.
  World world_;
  NullDevice device_;
  Renderer renderer_;
};

TEST_F(NullFrame, RecordsSceneAndImmediateDrawsWithTheirValues) {
  Camera& cam = AddCamera();
  cam.backgroundColor = {0.1f, 0.2f, 0.3f, 1};
  SceneObject& toy = AddToy("Toy", Material::Create("Squish/Lit"), {1, 2, 3});
  toy.SetLayer(4);

  auto decal = Material::Create("Squish/Unlit", "Decal");
  decal->SetFloat("_DecalPower", 0.75f);
  decal->SetVector("_MousePosition", {0.1f, 0.2f, 0.3f, 0});
  auto mark = Quad();
  Graphics::DrawMesh(mark, Mat4::Identity(), decal, 4);
  // Values set after submission but before the frame is drawn are the ones drawn.
  decal->SetFloat("_DecalSize", 0.5f);
  world_.Step(1.0 / 60);

  // The camera clears its target before anything is drawn, so the first recorded clear must carry
  // its background colour.
  ASSERT_EQ(device_.Clears().front().clearColor, cam.backgroundColor);
  const auto lit = FrameDraws("Squish/Lit");
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0].layer, 4);
  EXPECT_EQ(lit[0].model, toy.GetTransform().LocalToWorldMatrix());
  EXPECT_EQ(lit[0].pass.view, cam.WorldToCameraMatrix());
  const auto unlit = FrameDraws("Squish/Unlit");
  ASSERT_EQ(unlit.size(), 1u);
  // Compares the address only, which is sound because the test still holds the mesh.
  EXPECT_EQ(unlit[0].mesh, mark.get());
  EXPECT_EQ(unlit[0].model, Mat4::Identity());
  EXPECT_FLOAT_EQ(unlit[0].material.GetFloat("_DecalPower"), 0.75f);
  // Each recorded draw keeps the material values as they were when it was drawn. The value set
  // after DrawMesh shows up here, so the queue refers to the material and does not copy it on
  // submission.
  EXPECT_FLOAT_EQ(unlit[0].material.GetFloat("_DecalSize"), 0.5f);
  EXPECT_EQ(unlit[0].material.GetVector("_MousePosition"), (Vec4{0.1f, 0.2f, 0.3f, 0}));

  // The queue is empty after the frame: the next frame draws the toy only.
  EXPECT_TRUE(Graphics::Queue().empty());
  world_.Step(1.0 / 60);
  EXPECT_TRUE(FrameDraws("Squish/Unlit").empty());
  EXPECT_EQ(FrameDraws("Squish/Lit").size(), 1u);
  // The second step presents again because the decal is gone and the picture differs. An identical
  // frame would have been skipped and the count would stay at 1.
  EXPECT_EQ(device_.Presented(), 2);
}

TEST_F(NullFrame, ImmediateDrawsGoToEveryCameraWhoseMaskHoldsTheLayer) {
  Camera& a = AddCamera();
  // A different position is needed here: the counts below tell the cameras apart by their view
  // matrices, which would be equal for two cameras in one place.
  Camera& b = AddCamera({0, 0, -8});
  b.depth = 1;
  // The second camera clears depth only, so it draws over the first camera's picture instead of
  // wiping it.
  b.clear = CameraClear::Depth;
  // Takes bit 5 out of a full mask, so this camera sees each layer except 5.
  b.cullingMask = ~(1u << 5);
  auto mat = Material::Create("Squish/Unlit");
  Graphics::DrawMesh(Quad(), Mat4::Identity(), mat, 0);
  Graphics::DrawMesh(Quad(), Mat4::Identity(), mat, 5);
  // Naming a camera limits the draw to it, even though the other camera's mask holds layer 0.
  Graphics::DrawMesh(Quad(), Mat4::Identity(), mat, 0, 0, &a);
  world_.Step(1.0 / 60);
  const auto draws = FrameDraws("Squish/Unlit");
  const auto forA = std::count_if(draws.begin(), draws.end(),
                                  [&](const RecordedDraw& d) { return d.pass.view == a.WorldToCameraMatrix(); });
  const auto forB = std::count_if(draws.begin(), draws.end(),
                                  [&](const RecordedDraw& d) { return d.pass.view == b.WorldToCameraMatrix(); });
  // The first camera gets the layer 0 draw, the layer 5 draw and the one aimed at it, 3 in all.
  // The second one gets only the layer 0 draw open to both.
  EXPECT_EQ(forA, 3);
  EXPECT_EQ(forB, 1);
}

TEST_F(NullFrame, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
  AddCamera();
  SceneObject& a = AddToy("A", Material::Create("Squish/Lit"));
  SceneObject& b = AddToy("B", Material::Create("Squish/Lit"));
  a.GetComponent<MeshRenderer>()->SetEnabled(false);
  world_.Step(1.0 / 60);
  EXPECT_EQ(FrameDraws("Squish/Lit").size(), 1u);
  // Switching an object off stops its renderer without disabling the component itself. With both
  // toys out, the frame must still be drawn anew, or FrameDraws would return the previous frame
  // and find a toy in it.
  b.SetActive(false);
  world_.Step(1.0 / 60);
  EXPECT_TRUE(FrameDraws("Squish/Lit").empty());
}

TEST_F(NullFrame, TransparentDrawsComeAfterOpaqueOnesFarthestFirst) {
  AddCamera({0, 0, -10});
  auto glass = Material::Create("Squish/VertexColor");
  // The near glass is created first on purpose. From the camera at z = -10 the distances are 8 for
  // this one, 14 for the far glass and 18 for the solid, so neither creation order nor distance
  // alone would give the expected order.
  AddToy("NearGlass", glass, {0, 0, -2});
  AddToy("FarGlass", glass, {0, 0, 4});
  AddToy("Solid", Material::Create("Squish/Lit"), {0, 0, 8});
  world_.Step(1.0 / 60);
  const auto draws = FrameDraws();
  ASSERT_GE(draws.size(), 3u);
  EXPECT_EQ(draws[0].shaderName, "Squish/Lit");
  // Row 2, column 3 of the model matrix is the z translation, which tells the two glass quads
  // apart: 4 for the far one, then -2 for the near one.
  EXPECT_FLOAT_EQ(draws[1].model.m[2][3], 4.0f);
  EXPECT_FLOAT_EQ(draws[2].model.m[2][3], -2.0f);
}

TEST_F(NullFrame, FirstLightAndAmbientReachThePass) {
  AddCamera();
  SceneObject& sun = world_.CurrentScene().CreateObject("Sun");
  // A light shines along its forward axis +z. Turning it 90 degrees about x takes that to (0, -1,
  // 0), the direction expected in the pass.
  sun.GetTransform().SetEulerAngles({90, 0, 0});  // shining straight down
  Light& light = sun.AddComponent<Light>();
  light.color = {1, 0.5f, 0.25f, 1};
  light.intensity = 2;
  renderer_.ambientColor = {0.1f, 0.1f, 0.1f, 1};
  AddToy("Toy", Material::Create("Squish/Lit"));
  world_.Step(1.0 / 60);
  // Taken by value because the vector returned by FrameDraws is gone at the end of this line.
  const auto d = FrameDraws("Squish/Lit").at(0);
  EXPECT_EQ(d.pass.lightDirection, (Vec3{0, -1, 0}));
  // Intensity scales red, green and blue but not alpha: (1, 0.5, 0.25) times 2 is (2, 1, 0.5),
  // with alpha still 1.
  EXPECT_EQ(d.pass.lightColor, (Color4{2, 1, 0.5f, 1}));
  EXPECT_EQ(d.pass.ambient, renderer_.ambientColor);
}

// An idle frame draws nothing; any change to what it would draw draws it again.
struct FrameChange {
  // Picks the change in the test body by comparing strings and also names the test case, so both
  // places must use the same spelling. A name that matches no branch changes nothing, which is how
  // "nothing" works.
  const char* name;
  bool draws;  // the frame after the change is drawn
};

class NullFrameChanges : public NullFrame, public ::testing::WithParamInterface<FrameChange> {};

TEST_P(NullFrameChanges, AFrameIsDrawnAndShownOnlyWhenWhatItDrawsChanged) {
  AddCamera();
  auto mat = Material::Create("Squish/Lit");
  SceneObject& toy = AddToy("Toy", mat);
  auto picture = std::make_shared<Texture>(2, 2, "Picture");
  mat->SetTexture("_MainTex", picture);
  std::string label = "idle";
  // The label is captured by reference, so changing the string later changes the picture without
  // any call to the renderer. The rectangle is 40 wide for "idle" and 70 for "changed".
  renderer_.AddUiPass([&label](Painter2D& p) {
    p.DrawRect({10, 10, 10.0f * static_cast<float>(label.size()), 20}, Color4::White());
  });
  world_.Step(1.0 / 60);
  world_.Step(1.0 / 60);
  // The counters are read after the scene has been drawn and before the idle step, so that the
  // checks below compare with a settled state.
  const int drawn = device_.Frame(), shown = device_.Presented();
  const std::size_t draws = device_.Draws().size();
  world_.Step(1.0 / 60);
  // An assertion that stops the test: if an idle step drew a frame, the comparison after the
  // change would prove nothing.
  ASSERT_EQ(device_.Frame(), drawn) << "nothing changed: not drawn";
  EXPECT_EQ(device_.Draws().size(), draws);
  EXPECT_EQ(device_.Presented(), shown) << "nor shown again";
  EXPECT_TRUE(renderer_.Stats().unchanged);

  const std::string change = GetParam().name;
  if (change == "moved") toy.GetTransform().SetPosition({0.5f, 0, 0});
  if (change == "material") mat->SetColor("_Color", {1, 0, 0, 1});
  // Sixteen bytes are 2 by 2 pixels of four channels. The material still points to the same
  // texture object, so the renderer has to notice new contents behind an unchanged pointer.
  if (change == "texture") picture->SetPixels(Image{2, 2, std::vector<std::uint8_t>(16, 0)});
  // Raises one corner from y = 1 to y = 2 and keeps the count at four. Here too the object stays
  // the same and only its contents change.
  if (change == "mesh") toy.GetComponent<MeshFilter>()->SharedMesh()->SetVertices(
      std::vector<Vec3>{{-1, -1, 0}, {-1, 2, 0}, {1, 1, 0}, {1, -1, 0}});
  if (change == "ui") label = "changed";
  if (change == "light") world_.CurrentScene().CreateObject("Light").AddComponent<Light>();
  if (change == "screen") renderer_.SetScreenSize(640, 480);
  // Asks for a redraw although nothing in the scene differs, for changes that the renderer cannot
  // see by itself.
  if (change == "invalidated") renderer_.Invalidate();
  if (change == "time") world_.Step(1.0 / 60);  // time alone: no shader here reads it
  world_.Step(1.0 / 60);
  EXPECT_EQ(device_.Frame() > drawn, GetParam().draws);
  EXPECT_EQ(device_.Presented() > shown, GetParam().draws);
  // The statistics flag must agree with the counters: it is true exactly when the step was
  // skipped.
  EXPECT_EQ(renderer_.Stats().unchanged, !GetParam().draws);
}

// The last argument turns the change's name into the suffix of the test name. GoogleTest needs
// these suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, NullFrameChanges,
                         ::testing::Values(FrameChange{"nothing", false}, FrameChange{"time", false},
                                           FrameChange{"moved", true}, FrameChange{"material", true},
                                           FrameChange{"texture", true}, FrameChange{"mesh", true},
                                           FrameChange{"ui", true}, FrameChange{"light", true},
                                           FrameChange{"screen", true},
                                           FrameChange{"invalidated", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NullFrame, BloomRunsItsPassesWithTheComponentsValues) {
  Camera& cam = AddCamera();
  AddToy("Toy", Material::Create("Squish/Lit"));
  // The component sits on the camera's own object, which is how it finds the camera whose picture
  // it works on.
  Bloom& bloom = cam.Object().AddComponent<Bloom>();
  bloom.threshold = 0.3f;
  bloom.amount = 2.1f;
  bloom.color = {1, 0.8f, 0.6f, 1};
  bloom.blurAmount = 0.75f;
  world_.Step(1.0 / 60);
  const auto pre = FrameDraws("Squish/BloomPrefilter");
  ASSERT_EQ(pre.size(), 1u);
  EXPECT_FLOAT_EQ(pre[0].material.GetFloat("_Threshold"), 0.3f);
  // The prefilter fills the first level, so 4 levels take 3 blur passes on the way down and 3
  // upsample passes on the way back.
  EXPECT_EQ(FrameDraws("Squish/BloomBlur").size(), 3u);  // 1 + round(0.75 * 4) = 4 levels
  EXPECT_EQ(FrameDraws("Squish/BloomUpsample").size(), 3u);
  const auto comp = FrameDraws("Squish/BloomComposite");
  ASSERT_EQ(comp.size(), 1u);
  EXPECT_EQ(comp[0].target, "Frame");
  EXPECT_FLOAT_EQ(comp[0].material.GetFloat("_BloomAmount"), 2.1f);
  EXPECT_EQ(comp[0].material.GetColor("_BloomColor"), bloom.color);
  // The scene went to the camera's own target first.
  EXPECT_EQ(FrameDraws("Squish/Lit").at(0).target, "CameraColor");

  bloom.SetEnabled(false);
  world_.Step(1.0 / 60);
  EXPECT_TRUE(FrameDraws("Squish/BloomComposite").empty());
  // With no effect left to read the scene, the camera draws straight to the frame and the
  // intermediate target is not used.
  EXPECT_EQ(FrameDraws("Squish/Lit").at(0).target, "Frame");
}

// A post effect that copies its source with one blit and remembers what it was given.
class TintEffect final : public PostEffect {
 public:
  std::string_view Name() const override { return "Tint"; }
  // The source has to be on the material before Draw, since the blit shader reads it as _MainTex.
  // Only target names are stored for the checks, which show where the renderer placed this effect
  // in the chain.
  void Apply(PostEffectPass& pass, const std::shared_ptr<RenderTexture>& source, RenderTexture& dest) override {
    material->SetTexture("_MainTex", source);
    pass.Draw(dest, *material);
    sources.push_back(source->Name());
    dests.push_back(dest.Name());
  }
  std::shared_ptr<Material> material = Material::Create("Squish/Blit", "Tint");
  std::vector<std::string> sources, dests;
};

TEST_F(NullFrame, PostEffectsSwitchedOffDrawNothingAndOnesSwitchedOnRunInOrder) {
  Camera& cam = AddCamera();
  AddToy("Toy", Material::Create("Squish/Lit"));
  // Steps once and returns the target and shader of each draw in order. The whole path of a frame
  // can then be compared as one list.
  auto record = [&] {
    world_.Step(1.0 / 60);
    std::vector<std::pair<std::string, std::string>> out;  // target, shader
    for (const auto& d : FrameDraws()) out.emplace_back(d.target, d.shaderName);
    return out;
  };
  const auto plain = record();
  ASSERT_EQ(plain, (std::vector<std::pair<std::string, std::string>>{{"Frame", "Squish/Lit"}}));

  auto bloom = std::make_shared<BloomEffect>();
  bloom->settings.blurAmount = 0.25f;  // 1 + round(0.25 * 4) = 2 levels
  auto tint = std::make_shared<TintEffect>();
  // The order in this list is the order in which the effects run.
  cam.postEffects = {bloom, tint};
  bloom->SetEnabled(false);
  tint->SetEnabled(false);
  // Whether this step draws again or is skipped as unchanged, the draws read back have to be those
  // of the frame without effects.
  EXPECT_EQ(record(), plain);
  EXPECT_TRUE(tint->sources.empty());

  bloom->SetEnabled(true);
  tint->SetEnabled(true);
  // Each effect reads what the one before it wrote. Bloom is not the last effect, so its composite
  // goes to PostEffectColor, and the tint pass reads that and writes the frame. Two levels mean
  // one blur down to Bloom1 and one upsample back to Bloom0.
  EXPECT_EQ(record(), (std::vector<std::pair<std::string, std::string>>{
                          {"CameraColor", "Squish/Lit"},
                          {"Bloom0", "Squish/BloomPrefilter"},
                          {"Bloom1", "Squish/BloomBlur"},
                          {"Bloom0", "Squish/BloomUpsample"},
                          {"PostEffectColor", "Squish/BloomComposite"},
                          {"Frame", "Squish/Blit"}}));
  // A single entry also shows that Apply was not called during the frames in which the effect was
  // off.
  EXPECT_EQ(tint->sources, std::vector<std::string>{"PostEffectColor"});
  EXPECT_EQ(renderer_.Stats().draws, 6);

  // One left on: it reads the scene and writes the frame.
  bloom->SetEnabled(false);
  EXPECT_EQ(record(), (std::vector<std::pair<std::string, std::string>>{{"CameraColor", "Squish/Lit"},
                                                                        {"Frame", "Squish/Blit"}}));
  EXPECT_EQ(tint->sources.back(), "CameraColor");
}

TEST_F(NullFrame, PassCarriesTheKeyLightAndTheFirstPointLights) {
  AddCamera();
  AddToy("Toy", Material::Create("Squish/Lit"));
  // Makes a light on its own object. Kind, colour and position vary, while intensity 2 and range 3
  // are fixed, so a colour of 0.5 reaches the pass as 1.
  auto add = [&](LightKind kind, Vec3 pos, Color4 color, bool enabled = true) -> Light& {
    SceneObject& o = world_.CurrentScene().CreateObject("Light");
    o.GetTransform().SetPosition(pos);
    Light& l = o.AddComponent<Light>();
    l.kind = kind;
    l.color = color;
    l.intensity = 2;
    l.range = 3;
    l.SetEnabled(enabled);
    return l;
  };
  // Placed first so that it would take the first slot if disabled lights counted. Slot 0 must
  // instead hold the light at (0, 1, 0).
  add(LightKind::Point, {0, 0, 0}, {1, 0, 0, 1}, false);  // off: skipped
  // Two lights more than the pass can hold. The extra ones are left out, and the first ones keep
  // their slots.
  for (int i = 0; i < kMaxPointLights + 2; ++i) add(LightKind::Point, {static_cast<float>(i), 1, 0}, {0, 0.5f, 0, 1});
  add(LightKind::Directional, {}, {0.5f, 0.5f, 0.5f, 1});
  world_.Step(1.0 / 60);
  // A copy, since the list of draws it comes from is a temporary.
  const PassParams pass = FrameDraws("Squish/Lit").at(0).pass;
  EXPECT_EQ(pass.lightColor, (Color4{1, 1, 1, 1}));  // the directional one, though made last
  ASSERT_EQ(pass.pointLightCount, kMaxPointLights);
  for (int i = 0; i < kMaxPointLights; ++i) {
    const PassPointLight& p = pass.pointLights[static_cast<std::size_t>(i)];
    EXPECT_EQ(p.position, (Vec3{static_cast<float>(i), 1, 0}));  // creation order
    EXPECT_EQ(p.color, (Color4{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(p.range, 3);
  }
}

TEST_F(NullFrame, ScreenshotWithoutPixelsFailsWithAMessage) {
  AddCamera();
  world_.Step(1.0 / 60);
  // Starts after the step, so the one line expected below can come only from the screenshot call.
  ScopedLogCapture capture;
  EXPECT_FALSE(renderer_.SaveScreenshot(testing::TempDir() + "/none.png"));
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_NE(capture.Lines()[0].message.find("no pixels"), std::string::npos);
}

}  // namespace
}  // namespace sq

namespace sq {
namespace {

// ---- Lines, fonts, painter, overlay and UI passes ----

TEST(LineRenderer, StripFacesTheCameraWithTheGivenWidthsInWorldOrLocalSpace) {
  World world;
  SceneObject& o = world.CurrentScene().CreateObject("Arc");
  o.GetTransform().SetPosition({0, 10, 0});
  LineRenderer& line = o.AddComponent<LineRenderer>();
  line.startWidth = 0.2f;
  line.endWidth = 0.4f;
  const std::vector<Vec3> pts{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  line.SetPositions(pts);
  Mesh mesh;
  // Three points give a pair of vertices each, 6 in all, and two segments of two triangles give 12
  // indices. The line runs along x and the eye is level with it, so the strip widens along y, by
  // half the width to each side: 0.2 puts the first vertex at y = -0.1.
  ASSERT_TRUE(line.BuildMesh({1, 0, -10}, mesh));
  ASSERT_EQ(mesh.VertexCount(), 6u);
  EXPECT_EQ(mesh.Triangles().size(), 12u);
  EXPECT_NEAR(Distance(mesh.Vertices()[0], mesh.Vertices()[1]), 0.2f, 1e-5f);
  EXPECT_NEAR(Distance(mesh.Vertices()[4], mesh.Vertices()[5]), 0.4f, 1e-5f);
  EXPECT_NEAR(mesh.Vertices()[0].z, 0.0f, 1e-5f);  // widened across the view (y), not towards it
  EXPECT_NEAR(mesh.Vertices()[0].y, -0.1f, 1e-5f);
  line.useWorldSpace = false;  // now relative to the object at y = 10
  // The eye moves up with the line, so the view stays level and the strip stays centred on the
  // object's height. The same mesh object is filled again.
  ASSERT_TRUE(line.BuildMesh({1, 10, -10}, mesh));
  EXPECT_NEAR(mesh.GetBounds().center.y, 10.0f, 1e-4f);
}

TEST(LineRenderer, PositionCountKeepsTheFirstPointsAndShortLinesDrawNothing) {
  World world;
  LineRenderer& line = world.CurrentScene().CreateObject("L").AddComponent<LineRenderer>();
  const std::vector<Vec3> pts{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  line.SetPositions(pts);
  line.SetPositionCount(2);
  EXPECT_EQ(line.GetPosition(1), (Vec3{2, 0, 0}));
  // Growing the count adds points at the origin, so index 3 reads as zero, while index 9 is still
  // outside and gives one log line.
  line.SetPositionCount(4);
  EXPECT_EQ(line.GetPosition(3), Vec3::Zero());
  ScopedLogCapture capture;
  line.SetPosition(9, {1, 1, 1});
  EXPECT_EQ(capture.Lines().size(), 1u);
  line.SetPositionCount(1);
  Mesh mesh;
  // A single point has no segment to widen. The false result tells the caller that there is
  // nothing to draw.
  EXPECT_FALSE(line.BuildMesh({0, 0, -5}, mesh));
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip inside SetUp also skips the test body, so the tests below can use the pointer without
    // checking it.
    font_ = Font::Default();
    if (!font_) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  }
  std::shared_ptr<const Font> font_;
};

TEST_F(FontTest, MeasuresLinesAndScalesWithSize) {
  const Vec2 one = font_->MeasureText("Hello", 20);
  const Vec2 two = font_->MeasureText("Hello\nHi", 20);
  EXPECT_GT(one.x, 20.0f);
  // The box of several lines is as wide as the widest line and as tall as the line height times
  // their number.
  EXPECT_FLOAT_EQ(two.x, one.x);  // the wider line
  EXPECT_FLOAT_EQ(two.y, 2 * font_->LineHeight(20));
  EXPECT_NEAR(font_->MeasureText("Hello", 40).x, 2 * one.x, 0.5f);
  EXPECT_NEAR(font_->LineHeight(100), 116.4f, 1.0f);  // DejaVu Sans: 1.164 em
  EXPECT_FLOAT_EQ(font_->MeasureText("", 20).x, 0.0f);
  // Glyph quads lie inside the measured box.
  const TextLayout layout = font_->Layout("Hello", 20, {10, 5});
  ASSERT_EQ(layout.quads.size(), 5u);
  for (const GlyphQuad& q : layout.quads) {
    // The text starts at x = 10. Glyph edges may pass the measured width by up to one pixel on
    // either side, so the limits are 9 and 11 plus the width.
    EXPECT_GE(q.rect.x, 9.0f);
    EXPECT_LE(q.rect.XMax(), 10 + one.x + 1);
    EXPECT_GE(q.rect.y, 5.0f);
    EXPECT_LE(q.rect.YMax(), 5 + font_->LineHeight(20));
  }
  // Asking for the same size again returns the atlas that the layout used, so the glyph quads and
  // the texture drawn with them belong together.
  EXPECT_EQ(font_->Atlas(20), layout.atlas);
}

TEST_F(FontTest, WrapsAtSpacesAndShowsUnknownCharactersAsQuestionMarks) {
  const float w = font_->MeasureText("alpha beta", 16).x;
  // The extra pixel lets "alpha beta" fit with no dependence on rounding, while adding " gamma"
  // goes over the limit and breaks at the space.
  EXPECT_EQ(font_->WrapLines("alpha beta gamma", 16, w + 1),
            (std::vector<std::string>{"alpha beta", "gamma"}));
  // A width of 0 turns wrapping off, so lines end only at line breaks in the text.
  EXPECT_EQ(font_->WrapLines("one\ntwo", 16, 0), (std::vector<std::string>{"one", "two"}));
  EXPECT_FLOAT_EQ(font_->MeasureText("\xE2\x82\xAC", 16).x, font_->MeasureText("?", 16).x);  // euro sign
  // A byte that is not valid UTF-8 takes up the width of one question mark, so damaged text stays
  // visible and does not end the measuring.
  EXPECT_FLOAT_EQ(font_->MeasureText("\xFF", 16).x, font_->MeasureText("?", 16).x);          // bad UTF-8
  EXPECT_GT(font_->MeasureText("\xC3\xA9", 16).x, 0.0f);  // é is in the atlas
}

TEST(Font, MissingOrBrokenFileIsAnErrorNotACrash) {
  ScopedLogCapture capture;
  EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
  const std::string path = testing::TempDir() + "/not_a_font.ttf";
  {
    // The block closes the stream and so writes the text out before the font loader opens the
    // file.
    std::ofstream f(path);
    f << "hello";
  }
  EXPECT_EQ(Font::Load(path), nullptr);
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[1].message, path + ": not a TrueType font");
}

TEST(Painter, BatchesRunsOfOneTextureAndPlacesTextByAnchor) {
  Painter2D p(200, 100);
  auto tex = Texture::Solid({1, 0, 0, 1});
  p.DrawRect({0, 0, 10, 10}, Color4::White());
  p.DrawRect({10, 0, 10, 10}, Color4::White());
  p.DrawImage({0, 0, 5, 5}, tex);
  p.DrawRect({0, 0, 1, 1}, Color4::White());
  p.DrawRect({0, 0, 0, 5}, Color4::White());  // empty: nothing
  // The first two rectangles join into one batch of 12 indices, 6 for each quad. The last
  // rectangle cannot join them although it uses the same texture, because the image lies between
  // and the drawing order must hold.
  ASSERT_EQ(p.Batches().size(), 3u);
  EXPECT_EQ(p.Batches()[0].indexCount, 12u);
  EXPECT_EQ(p.Batches()[1].texture, tex);
  // Four quads of four vertices make 16, so the rectangle with zero width added none.
  EXPECT_EQ(p.Vertices().size(), 16u);

  auto font = Font::Default();
  if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
  // Finds the left and right ends of what was painted. The limits start inverted so that the first
  // vertex sets both.
  auto bounds = [](const Painter2D& q) {
    float lo = 1e9f, hi = -1e9f;
    for (const auto& v : q.Vertices()) lo = std::min(lo, v.position.x), hi = std::max(hi, v.position.x);
    return std::pair{lo, hi};
  };
  Painter2D left(200, 100), centre(200, 100), right(200, 100);
  left.DrawText(font.get(), {0, 0, 200, 100}, "Hi", 20, Color4::White(), TextAnchor::UpperLeft);
  centre.DrawText(font.get(), {0, 0, 200, 100}, "Hi", 20, Color4::White(), TextAnchor::MiddleCenter);
  right.DrawText(font.get(), {0, 0, 200, 100}, "Hi", 20, Color4::White(), TextAnchor::LowerRight);
  EXPECT_LT(bounds(left).first, 5.0f);
  EXPECT_NEAR((bounds(centre).first + bounds(centre).second) * 0.5f, 100.0f, 3.0f);
  EXPECT_GT(bounds(right).second, 195.0f);
}

TEST(Painter, AClipCutsQuadsAndTheirUvsAndDropsWhatLiesOutside) {
  Painter2D p(200, 100);
  // The clip reaches from x = 50 to 150 and from y = 20 to 60, which the numbers below follow
  // from.
  p.SetClip(Rect{50, 20, 100, 40});
  // Half out on the left and above: the kept part keeps its own piece of the picture.
  p.DrawImage({0, 0, 100, 40}, nullptr, Color4::White(), {0, 0, 1, 1});
  p.DrawRect({160, 0, 10, 10}, Color4::White());  // wholly outside: nothing
  p.DrawRect({60, 59, 10, 10}, Color4::White());  // one pixel row inside
  ASSERT_EQ(p.Vertices().size(), 8u);
  EXPECT_EQ(p.Vertices()[0].position, (Vec2{50, 20}));
  EXPECT_EQ(p.Vertices()[2].position, (Vec2{100, 40}));
  // The image loses its left half and upper half, so its first corner moves to (50, 20) and its UV
  // to (0.5, 0.5). Moving only the position would squeeze the whole picture into the part that is
  // kept.
  EXPECT_EQ(p.Vertices()[0].uv, (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(p.Vertices()[2].uv, (Vec2{1, 1}));
  EXPECT_EQ(p.Vertices()[4].position, (Vec2{60, 59}));
  // This rectangle went from y = 59 to 69 and is cut at 60. Vertices 4 and 6 are its opposite
  // corners.
  EXPECT_EQ(p.Vertices()[6].position, (Vec2{70, 60}));
  // An empty option lifts the clip, so the rectangle that was dropped before now adds its four
  // vertices.
  p.SetClip(std::nullopt);
  p.DrawRect({160, 0, 10, 10}, Color4::White());
  EXPECT_EQ(p.Vertices().size(), 12u);
}

class Hud : public Component {
 public:
  void OnOverlay(Overlay& overlay) override {
    ++calls;
    // Whole-number division drops the fraction: a height of 1920 gives 3840 / 100 = 38. This is
    // also the font size, and so it decides which atlas is used.
    const int h = overlay.Height() * 2 / 100;
    overlay.DrawText(Rect{0, 0, static_cast<float>(overlay.Width()), static_cast<float>(h)}, "16.7 ms (60 fps)",
                     static_cast<float>(h), Color4::White());
  }
  int calls = 0;
};

TEST_F(NullFrame, OverlayAndUiPassesDrawAfterThePostEffectsInOrder) {
  renderer_.SetScreenSize(1080, 1920);
  Camera& cam = AddCamera();
  cam.Object().AddComponent<Bloom>();
  Hud& hud = world_.CurrentScene().CreateObject("Hud").AddComponent<Hud>();
  std::vector<std::string> order;
  // The returned handle is what removes this pass again further down.
  const auto first = renderer_.AddUiPass([&](Painter2D& p) {
    order.push_back("first");
    p.DrawRect({0, 0, 10, 10}, {1, 0, 0, 1});
  });
  renderer_.AddUiPass([&](Painter2D&) { order.push_back("second"); });
  world_.Step(1.0 / 60);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(hud.calls, 1);
  const auto draws = FrameDraws();
  ASSERT_GE(draws.size(), 3u);
  // Composite, then the UI rect, then the overlay text (when the font is there).
  std::vector<std::string> shaders;
  for (const auto& d : draws) shaders.push_back(d.shaderName);
  const auto composite = std::find(shaders.begin(), shaders.end(), "Squish/BloomComposite");
  const auto sprite = std::find(shaders.begin(), shaders.end(), "Squish/Sprite");
  ASSERT_NE(composite, shaders.end());
  ASSERT_NE(sprite, shaders.end());
  // The UI has to be drawn after the composite, or bloom would spread its bright parts over the
  // picture.
  EXPECT_LT(composite, sprite);
  const auto spriteDraws = std::count(shaders.begin(), shaders.end(), "Squish/Sprite");
  // The plain rectangle and the text use different textures, so they cannot share a batch. Without
  // the font the text is not drawn and one sprite draw is left.
  EXPECT_EQ(spriteDraws, Font::Default() ? 2 : 1);
  if (Font::Default()) {
    EXPECT_EQ(draws.back().material.GetTexture("_MainTex")->Name(), "FontAtlas38");  // 1920 * 2 / 100
  }

  // Only the pass with this handle goes and the other keeps its place. The disabled component is
  // no longer asked for its overlay either, so its call count stays at 1.
  renderer_.RemoveUiPass(first);
  hud.SetEnabled(false);
  order.clear();
  world_.Step(1.0 / 60);
  EXPECT_EQ(order, (std::vector<std::string>{"second"}));
  EXPECT_EQ(hud.calls, 1);
}

TEST_F(NullFrame, LinesAreDrawnWithTheirMaterial) {
  AddCamera();
  LineRenderer& line = world_.CurrentScene().CreateObject("Line").AddComponent<LineRenderer>();
  const std::vector<Vec3> pts{{0, 0, 0}, {1, 0, 0}};
  line.SetPositions(pts);
  line.material->SetColor("_Color", {0, 1, 0, 1});
  world_.Step(1.0 / 60);
  const auto draws = FrameDraws("Squish/VertexColor");
  ASSERT_EQ(draws.size(), 1u);
  // Two points give two pairs of vertices.
  EXPECT_EQ(draws[0].vertexCount, 4u);
  EXPECT_EQ(draws[0].material.GetColor("_Color"), (Color4{0, 1, 0, 1}));
}

TEST_F(NullFrame, MaterialWithoutShaderIsLoggedOnceAndSkipped) {
  AddCamera();
  auto broken = std::make_shared<Material>(nullptr, "Broken");
  AddToy("Toy", broken);
  ScopedLogCapture capture;
  world_.Step(1.0 / 60);
  // The second step is there to show that the message does not come again for the same material.
  world_.Step(1.0 / 60);
  for (const auto& d : FrameDraws()) EXPECT_NE(d.material.Name(), "Broken");
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].message, "Renderer: material 'Broken' has no shader; not drawn");
}

TEST(Graphics, AQueueNobodyTakesIsDroppedInsteadOfGrowing) {
  Graphics::ClearQueue();
  auto mesh = std::make_shared<Mesh>();
  auto mat = Material::Create("Squish/Unlit");
  ScopedLogCapture capture;
  // The queue drops its whole contents when one more draw would pass the limit. The first
  // kMaxQueued calls fill it, the next one empties it and starts over, and 10 draws remain with
  // one log line for the drop.
  for (std::size_t i = 0; i < Graphics::kMaxQueued + 10; ++i) Graphics::DrawMesh(mesh, Mat4::Identity(), mat, 0);
  EXPECT_EQ(Graphics::Queue().size(), 10u);
  EXPECT_EQ(capture.Lines().size(), 1u);
  // A draw without a mesh is refused at submission, so it does not change the size of the queue.
  Graphics::DrawMesh(nullptr, Mat4::Identity(), mat, 0);
  EXPECT_EQ(Graphics::Queue().size(), 10u);
  Graphics::ClearQueue();
}

}  // namespace
}  // namespace sq

// ---- Assets: render components in templates, materials, shaders, pictures and meshes ----

#include "engine/assets/asset_database.h"

namespace sq {
namespace {

class RenderAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folders.
    root_ = std::filesystem::path(testing::TempDir()) / ("render_assets_" + std::to_string(::getpid()));
    // Process ids are reused and the fixture does not clean up afterwards, so files of an earlier
    // run may still be here.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "materials");
    Write("meshes/tri.obj", "v 0 0 0\nv 0 1 0\nv 1 0 0\nf 1 2 3\n");
    Write("shaders/tint.glsl", "#pragma squish property _Tint color 1 1 1 1\n#pragma squish queue 3000\nvoid main() {}\n");
    Image img;
    img.width = img.height = 2;
    img.rgba.assign(16, 200);
    ASSERT_TRUE(img.SavePng(root_ / "textures/mark.png"));
  }
  void Write(const std::string& path, const std::string& text) {
    // Creates missing parent folders first, since an output stream makes the file but not the
    // folders above it. The temporary stream on the next line closes at the end of its statement,
    // so the file can be read as soon as this returns.
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  std::filesystem::path root_;
};

TEST_F(RenderAssets, MaterialFilesTakeTheShadersPropertyTypes) {
  Write("materials/toy.json", R"({"shader": "Squish/Lit", "name": "Toy", "properties": {
      "_Color": "#ff8000", "_UseEmission": 1, "_EmissionColor": [0, 0.5, 0, 1],
      "_MainTex": "textures/mark.png", "_MousePosition": [1, 2, 3, 0],
      "_NormalMatrix": [1,0,0,5, 0,1,0,6, 0,0,1,7, 0,0,0,1]}})");
  Write("materials/tint.json", R"({"shader": "shaders/tint.glsl", "renderQueue": 3100,
      "properties": {"_Tint": [0.5, 0.5, 0.5]}})");
  AssetDatabase db(root_);
  auto toy = db.Load<Material>("materials/toy.json");
  ASSERT_TRUE(toy) << toy.error;
  EXPECT_EQ(toy->Name(), "Toy");
  EXPECT_EQ(toy->GetShader()->Name(), "Squish/Lit");
  // The shader's declared type decides how the JSON is read: as a colour, "#ff8000" gives 255, 128
  // and 0, each divided by 255, with alpha 1.
  EXPECT_EQ(toy->GetColor("_Color"), (Color4{1, 128 / 255.0f, 0, 1}));
  EXPECT_FLOAT_EQ(toy->GetFloat("_UseEmission"), 1.0f);
  EXPECT_EQ(toy->GetColor("_EmissionColor"), (Color4{0, 0.5f, 0, 1}));
  ASSERT_NE(toy->GetTexture("_MainTex"), nullptr);
  EXPECT_EQ(toy->GetTexture("_MainTex")->Width(), 2);
  EXPECT_EQ(toy->GetVector("_MousePosition"), (Vec4{1, 2, 3, 0}));
  // The 16 numbers are read row by row, so 5, 6 and 7 at the row ends form the translation column.
  EXPECT_EQ(toy->GetMatrix("_NormalMatrix"), Mat4::Translate({5, 6, 7}));
  auto tint = db.Load<Material>("materials/tint.json");
  ASSERT_TRUE(tint) << tint.error;
  // Three numbers are enough for a colour, and alpha is then 1.
  EXPECT_EQ(tint->GetColor("_Tint"), (Color4{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(tint->RenderQueue(), 3100);
  EXPECT_EQ(db.Load<Material>("materials/toy.json").asset, toy.asset);  // shared
}

TEST_F(RenderAssets, BadMaterialsAreRefusedWithThePlace) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Each error names the file, then the place inside the JSON, then the reason. Some entries hold
  // just a part of the message, because the check below searches for the text and does not compare
  // the whole.
  const Case cases[] = {
      {R"({"properties": {}})", "materials/bad.json: /: missing \"shader\""},
      {R"({"shader": "Squish/Nope"})", "materials/bad.json: /shader: unknown built-in shader 'Squish/Nope'"},
      {R"({"shader": "Squish/Lit", "propertys": {}})",
       "materials/bad.json: /propertys: unknown member (a material has shader, name, renderQueue and properties)"},
      {R"({"shader": "Squish/Lit", "properties": {"_UseEmission": "on"}})",
       "materials/bad.json: /properties/_UseEmission: expected a number, got a string"},
      {R"({"shader": "Squish/Lit", "properties": {"_MainTex": "textures/none.png"}})", "textures/none.png"},
      {R"({"shader": "Squish/Lit", "properties": {"_Odd": [1, 2]}})", "/properties/_Odd: expected a number"},
  };
  for (const Case& c : cases) {
    Write("materials/bad.json", c.json);
    // A new database for each case, since a database shares what it has loaded by path and the
    // same file is rewritten each time.
    AssetDatabase db(root_);
    ScopedLogCapture capture;
    auto m = db.Load<Material>("materials/bad.json");
    EXPECT_FALSE(m) << c.json;
    EXPECT_NE(m.error.find(c.error), std::string::npos) << m.error;
    // Messages must fit on one line of the log, even when they pass on an error from deeper down.
    EXPECT_EQ(m.error.find('\n'), std::string::npos) << m.error;
  }
}

TEST_F(RenderAssets, TemplatesSetRenderComponentFields) {
  Write("materials/toy.json", R"({"shader": "Squish/Lit", "properties": {"_UseEmission": 1}})");
  Write("templates/toy.json", R"({"object": {"name": "Toy", "layer": 3, "components": [
      {"type": "MeshFilter", "fields": {"mesh": "meshes/tri.obj"}},
      {"type": "MeshRenderer", "fields": {"materials": ["materials/toy.json"]}},
      {"type": "LineRenderer", "fields": {"startWidth": 0.3, "positions": [[0, 0, 0], [1, 0, 0]],
                                          "useWorldSpace": false}}],
    "children": [
      {"name": "Camera", "components": [
        {"type": "Camera", "fields": {"main": true, "fieldOfView": 40, "backgroundColor": "#000000",
                                      "clear": "Depth", "cullingMask": 8}},
        {"type": "Bloom", "enabled": false, "fields": {"blurAmount": 0.75, "amount": 2.1, "threshold": 0.15}}]},
      {"name": "Sun", "components": [{"type": "Light", "fields": {"intensity": 0.8, "color": [1, 0.9, 0.8]}}]},
      {"name": "Lamp", "components": [{"type": "Light", "fields": {"kind": "Point", "range": 2.5}}]}]}})");
  AssetDatabase db(root_);
  auto t = db.Load<Template>("templates/toy.json");
  ASSERT_TRUE(t) << t.error;
  World world;
  // Two instances of one template, so the test can tell what they share from what belongs to each.
  SceneObject& a = t->Instantiate(world.CurrentScene());
  SceneObject& b = t->Instantiate(world.CurrentScene());
  ASSERT_NE(a.GetComponent<MeshFilter>()->SharedMesh(), nullptr);
  EXPECT_EQ(a.GetComponent<MeshFilter>()->SharedMesh()->VertexCount(), 3u);
  EXPECT_EQ(a.GetComponent<MeshFilter>()->SharedMesh(), b.GetComponent<MeshFilter>()->SharedMesh());
  MeshRenderer& ra = *a.GetComponent<MeshRenderer>();
  MeshRenderer& rb = *b.GetComponent<MeshRenderer>();
  EXPECT_EQ(ra.SharedMaterial(), rb.SharedMaterial());  // one shared material asset
  // Takes a private copy for the first object before writing. The second object still uses the
  // shared asset, so its own copy, made on the next line, starts with emission at 1.
  ra.InstanceMaterial()->SetFloat("_UseEmission", 0);
  EXPECT_FLOAT_EQ(rb.InstanceMaterial()->GetFloat("_UseEmission"), 1.0f);
  const LineRenderer& line = *a.GetComponent<LineRenderer>();
  EXPECT_FLOAT_EQ(line.startWidth, 0.3f);
  EXPECT_EQ(line.PositionCount(), 2);
  EXPECT_FALSE(line.useWorldSpace);
  ASSERT_NE(line.material, nullptr);  // the default line material stays
  const Camera& cam = *a.FindChild("Camera")->GetComponent<Camera>();
  EXPECT_TRUE(cam.IsMain());
  EXPECT_FLOAT_EQ(cam.fieldOfView, 40);
  EXPECT_EQ(cam.clear, CameraClear::Depth);
  // The value 8 is bit 3, so this camera draws layer 3, the layer the template gives the toy.
  EXPECT_EQ(cam.cullingMask, 8u);
  EXPECT_EQ(cam.backgroundColor, Color4::Black());
  const Bloom& bloom = *a.FindChild("Camera")->GetComponent<Bloom>();
  EXPECT_FALSE(bloom.Enabled());
  EXPECT_FLOAT_EQ(bloom.amount, 2.1f);
  // Switched off, but on its camera's list, ready to be switched on.
  ASSERT_EQ(cam.postEffects.size(), 1u);
  // The component and the camera's list hold the same effect object, so switching the component on
  // later needs no new entry in the list.
  EXPECT_EQ(cam.postEffects[0].get(), &bloom.Effect());
  EXPECT_FALSE(bloom.Effect().Enabled());
  const Light& sun = *a.FindChild("Sun")->GetComponent<Light>();
  EXPECT_FLOAT_EQ(sun.intensity, 0.8f);
  // The template names no kind for this light, so it shows the default.
  EXPECT_EQ(sun.kind, LightKind::Directional);
  const Light& lamp = *a.FindChild("Lamp")->GetComponent<Light>();
  EXPECT_EQ(lamp.kind, LightKind::Point);
  EXPECT_FLOAT_EQ(lamp.range, 2.5f);
  // Both instances carry a camera marked as main, and the one created first is returned.
  EXPECT_EQ(Camera::Main(world.CurrentScene()), &cam);
}

TEST_F(RenderAssets, BadMeshOrPictureNamesTheFile) {
  // A face that names three vertices in a file that has none.
  Write("meshes/broken.obj", "f 1 2 3\n");
  Write("templates/t.json", R"({"object": {"components": [{"type": "MeshFilter", "fields": {"mesh": "meshes/broken.obj"}}]}})");
  AssetDatabase db(root_);
  ScopedLogCapture capture;
  auto t = db.Load<Template>("templates/t.json");
  EXPECT_FALSE(t);
  // The mesh fails while the template is being loaded, so the template fails as a whole and its
  // error names the mesh file that caused it.
  EXPECT_NE(t.error.find("meshes/broken.obj"), std::string::npos) << t.error;
  Write("textures/bad.png", "not a png");
  auto tex = db.Load<Texture>("textures/bad.png");
  EXPECT_FALSE(tex);
  EXPECT_NE(tex.error.find("not a readable picture"), std::string::npos) << tex.error;
}

}  // namespace
}  // namespace sq
