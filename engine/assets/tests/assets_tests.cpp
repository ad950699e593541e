/*
 * Drives asset loading from JSON text on disk to live objects: a test writes files into a scratch
 * folder, opens an AssetDatabase on it, loads by path and then instantiates the template or reads
 * the settings. The component and settings classes are registered in the global TypeRegistry by
 * namespace-scope constants, so they exist before a test body runs, and JSON refers to them by the
 * registered strings, not the C++ names. Failures are compared with exact error text, so rewording
 * a loader message breaks tests here. Later groups step a world frame by frame through scene
 * changes and validate a whole folder.
 */
#include <gtest/gtest.h>

#include "cmake/test_folder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/json_template.h"
#include "engine/assets/registry.h"
#include "engine/assets/scenes.h"
#include "engine/assets/validate.h"
#include "engine/log/log.h"
#include "engine/meshio/meshio.h"
#include "engine/scene/scene.h"

namespace sq {
namespace {

namespace fs = std::filesystem;

// ---- test types ----

enum class Mode { Off, Blink, On };
// JSON holds these strings, and the error for an unknown value lists them in this order: "Dim" is
// answered with "one of Off, Blink, On".
const EnumType<Mode> kMode(TypeRegistry::Global(), "TestMode",
                           {{"Off", Mode::Off}, {"Blink", Mode::Blink}, {"On", Mode::On}});

// A plain record, read from a nested JSON object either as a single field or as a list element.
struct Link {
  std::string url;
  // Stays 1 when the file leaves the member out, which the settings test relies on for {"url":
  // "a"}.
  int weight = 1;
};
const auto kLink = RecordType<Link>(TypeRegistry::Global(), "TestLink")
                       .Field("url", &Link::url)
                       .Field("weight", &Link::weight);

// The usual target of references and wired events. Each method leaves its own trace in a member,
// so a test can tell which call reached which lamp and with what argument.
class Lamp : public Component {
 public:
  bool on = false;
  int presses = 0;
  float level = 0;
  std::string label;
  void ToOn() {
    on = true;
    ++presses;
  }
  void ToOff() { on = false; }
  void SetLevel(float v) { level = v; }
  void SetLabel(const std::string& s) { label = s; }
};
// Fields can be set from JSON and methods can be named by wired events. level and label are not
// registered, so a template cannot set them, and a changed value in a test means that a call
// arrived.
const auto kLamp = ComponentType<Lamp>(TypeRegistry::Global(), "TestLamp")
                       .Field("on", &Lamp::on)
                       .Method("ToOn", &Lamp::ToOn)
                       .Method("ToOff", &Lamp::ToOff)
                       .Method("SetLevel", &Lamp::SetLevel)
                       .Method("SetLabel", &Lamp::SetLabel);

// A lamp that counts its own calls, registered as deriving from Lamp.
class BigLamp : public Lamp {
 public:
  float size = 1;
};
// Base<Lamp>() makes the fields and methods registered for Lamp available under this type too, so
// a wired event can name ToOn on a TestBigLamp. "on" and "lit" are then two names for the same
// bool.
const auto kBigLamp = ComponentType<BigLamp>(TypeRegistry::Global(), "TestBigLamp")
                          .Base<Lamp>()
                          .Field("size", &BigLamp::size)
                          .Field("lit", &BigLamp::on);  // a field declared in the base class

// Holds the reference forms a template has to resolve: events with and without an argument, a
// component, an object, and a list of components.
class Button : public Component {
 public:
  WiredEvent onClick;
  // The raised float goes to the wired methods, except where a call carries its own "argument" in
  // the file or in Wire; such a call gets that fixed value.
  WiredEventOf<float> onValue;
  Ref<Lamp> lamp;
  Ref<SceneObject> panel;
  std::vector<Ref<Lamp>> lamps;
};
const auto kButton = ComponentType<Button>(TypeRegistry::Global(), "TestButton")
                         .Field("onClick", &Button::onClick)
                         .Field("onValue", &Button::onValue)
                         .Field("lamp", &Button::lamp)
                         .Field("panel", &Button::panel)
                         .Field("lamps", &Button::lamps);

// A settings class with defaults that differ from zero and empty, so a test can tell a member
// missing from the file from one that was read.
class TestSettings : public SettingsAsset {
 public:
  float radius = 0.15f;
  std::string title = "default";
  // Refers to the class it sits in, so one settings file can point at another.
  AssetRef<TestSettings> next;
  std::vector<Link> links;
};
const auto kTestSettings = SettingsType<TestSettings>(TypeRegistry::Global(), "TestSettings")
                               .Field("radius", &TestSettings::radius)
                               .Field("title", &TestSettings::title)
                               .Field("next", &TestSettings::next)
                               .Field("links", &TestSettings::links);

class SpecialSettings : public TestSettings {
 public:
  int level = 0;
};
// Base<TestSettings>() lets a file of this class be loaded or referenced as TestSettings as well.
// The reverse is refused: a TestSettings file cannot be loaded as SpecialSettings.
const auto kSpecialSettings =
    SettingsType<SpecialSettings>(TypeRegistry::Global(), "SpecialSettings")
        .Base<TestSettings>()
        .Field("level", &SpecialSettings::level);

// A plain settings struct that does not derive from SettingsAsset.
struct PlainSettings {
  int count = 0;
};
// Registered without a base, so a reference typed as TestSettings refuses a file of this class;
// the bad-input table has that case.
const auto kPlainSettings = SettingsType<PlainSettings>(TypeRegistry::Global(), "PlainSettings")
                                .Field("count", &PlainSettings::count);

// One member for each kind of value the field reader is tested on. The bad-input table uses the
// same component to put a wrong value into a field of a known kind.
class Everything : public Component {
 public:
  bool flag = false;
  int count = 0;
  // The test stores 200, which fits 0 to 255 but not a signed char (at most 127), so reading it as
  // signed would show.
  unsigned char small = 0;
  float radius = 0;
  double precise = 0;
  std::string title;
  Vec2 v2;
  Vec3 v3;
  Vec4 v4;
  Color4 tint;
  // Same type as tint, but written as a hex string where tint is an array. euler and quat pair up
  // the same way: three angles in degrees against four components.
  Color4 hex;
  Quat euler;
  Quat quat;
  Mode mode = Mode::Off;
  std::vector<Vec3> points;
  std::vector<Mode> modes;
  Link link;
  AssetRef<TestSettings> settings;
  AssetRef<Template> spawn;
  AssetRef<MeshData> mesh;
};
const auto kEverything = ComponentType<Everything>(TypeRegistry::Global(), "TestEverything")
                             .Field("flag", &Everything::flag)
                             .Field("count", &Everything::count)
                             .Field("small", &Everything::small)
                             .Field("radius", &Everything::radius)
                             .Field("precise", &Everything::precise)
                             .Field("title", &Everything::title)
                             .Field("v2", &Everything::v2)
                             .Field("v3", &Everything::v3)
                             .Field("v4", &Everything::v4)
                             .Field("tint", &Everything::tint)
                             .Field("hex", &Everything::hex)
                             .Field("euler", &Everything::euler)
                             .Field("quat", &Everything::quat)
                             .Field("mode", &Everything::mode)
                             .Field("points", &Everything::points)
                             .Field("modes", &Everything::modes)
                             .Field("link", &Everything::link)
                             .Field("settings", &Everything::settings)
                             .Field("spawn", &Everything::spawn)
                             .Field("mesh", &Everything::mesh);

// ---- fixture ----

struct AssetsFixture : ::testing::Test {
  fs::path root;
  // A fixture member, while the databases are locals of the test bodies: objects instantiated here
  // outlive the database that loaded their templates.
  World world;
  // Must stay below world, since members are initialised in declaration order. A reference cannot
  // be rebound, so it goes on naming the scene that was current at construction; tests that change
  // scenes ask world.CurrentScene() again instead.
  Scene& scene = world.CurrentScene();

  AssetsFixture() {
    root = TestFolder("squish-assets");
    // Clears what a run that ended before its destructor may have left, so a stale file cannot
    // satisfy a load that should fail.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~AssetsFixture() override { fs::remove_all(root); }

  // Takes a path relative to root, the same form the database is given, creates the folders on the
  // way and replaces a file that is already there.
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and a
    // load right after it sees the full text.
    std::ofstream(root / path) << text;
  }
};

// A panel whose button refers to objects in its own tree. Paths go down by child names joined with
// "/", and "." is the root object itself. SetLabel carries a fixed argument, while SetLevel has
// none and takes the float the event passes.
constexpr const char* kPanel = R"({"object": {
  "name": "Panel",
  "components": [{"type": "TestButton", "fields": {
      "lamp": "Bulb",
      "panel": ".",
      "lamps": ["Bulb", "Shelf/Spare"],
      "onClick": [{"target": "Bulb", "method": "ToOn"},
                  {"target": "Shelf/Spare", "method": "SetLabel", "argument": "clicked"}],
      "onValue": [{"target": "Bulb", "method": "SetLevel"}]}}],
  "children": [
    {"name": "Bulb", "components": [{"type": "TestLamp"}]},
    {"name": "Shelf", "children": [{"name": "Spare", "components": [{"type": "TestLamp"}]}]}
  ]}})";

TEST_F(AssetsFixture, TwoInstancesAreIndependentTreesWithTheirOwnReferencesAndEvents) {
  Write("templates/panel.json", kPanel);
  AssetDatabase db(root);
  Loaded<Template> panel = db.Load<Template>("templates/panel.json");
  ASSERT_TRUE(panel) << panel.error;

  // One loaded template serves both instances; loading and checking are done once, and each call
  // builds a separate tree.
  SceneObject& a = panel->Instantiate(scene);
  SceneObject& b = panel->Instantiate(scene);
  Button* buttonA = a.GetComponent<Button>();
  Button* buttonB = b.GetComponent<Button>();
  ASSERT_TRUE(buttonA && buttonB);
  Lamp* bulbA = a.FindChild("Bulb")->GetComponent<Lamp>();
  Lamp* bulbB = b.FindChild("Bulb")->GetComponent<Lamp>();
  Lamp* spareA = a.FindChild("Shelf")->FindChild("Spare")->GetComponent<Lamp>();
  Lamp* spareB = b.FindChild("Shelf")->FindChild("Spare")->GetComponent<Lamp>();

  // Both fields were written as "Bulb". Getting a different lamp for each button shows that the
  // path is resolved inside each copy, not once for the template.
  EXPECT_EQ(buttonA->lamp.Get(), bulbA);
  EXPECT_EQ(buttonB->lamp.Get(), bulbB);
  EXPECT_EQ(buttonA->panel.Get(), &a);
  ASSERT_EQ(buttonA->lamps.size(), 2u);
  // Element 1 is "Shelf/Spare": a path inside a list is resolved too, and through more than one
  // level.
  EXPECT_EQ(buttonA->lamps[1].Get(), spareA);

  // Makes two calls in a's tree: ToOn on Bulb and SetLabel("clicked") on Spare. The checks on b
  // below would fail if the instances shared their wiring.
  buttonA->onClick.Raise();
  EXPECT_TRUE(bulbA->on);
  EXPECT_EQ(spareA->label, "clicked");
  EXPECT_FALSE(bulbB->on);
  EXPECT_EQ(spareB->label, "");

  // The file gives this call no argument, so 0.25 itself reaches SetLevel.
  buttonB->onValue.Raise(0.25f);
  EXPECT_FLOAT_EQ(bulbB->level, 0.25f);
  EXPECT_FLOAT_EQ(bulbA->level, 0.0f);

  // A destroyed target is skipped; the rest of the calls still run.
  scene.Destroy(*a.FindChild("Bulb"));
  // Lets a frame pass between the destroy and the next raise. bulbA points to a destroyed
  // component from here on and must not be read again.
  world.Step(1.0 / 60);
  // The first raise already left "clicked" here; without clearing it the check below would pass
  // even if no call ran.
  spareA->label.clear();
  buttonA->onClick.Raise();
  EXPECT_EQ(spareA->label, "clicked");
}

TEST_F(AssetsFixture, WiredCallsRunInOrderBeforeCodeListeners) {
  Write("t.json", R"({"object": {"name": "Root", "components": [
      {"type": "TestLamp"},
      {"type": "TestButton", "fields": {"onClick": [
          {"target": ".", "method": "ToOn"},
          {"target": ".", "method": "SetLabel", "argument": "second"}]}}]}})");
  AssetDatabase db(root);
  auto t = db.Load<Template>("t.json");
  ASSERT_TRUE(t) << t.error;
  SceneObject& o = t->Instantiate(scene);
  Lamp* lamp = o.GetComponent<Lamp>();
  std::vector<std::string> seen;
  // Records what it sees at the moment it runs. Had listeners run before the wired calls, the
  // entries would be "listener before on" and an empty label.
  o.GetComponent<Button>()->onClick.AddListener([&] {
    seen.push_back(lamp->on ? "listener after on" : "listener before on");
    seen.push_back(lamp->label);
  });
  o.GetComponent<Button>()->onClick.Raise();
  EXPECT_EQ(seen, (std::vector<std::string>{"listener after on", "second"}));
}

TEST_F(AssetsFixture, ReadsEveryFieldKind) {
  // The three files that all.json refers to must be on disk before it is loaded, because loading a
  // template follows its references and fails on one that is absent.
  Write("settings/a.json", R"({"class": "TestSettings", "radius": 0.5})");
  Write("templates/small.json", R"({"object": {"name": "Small"}})");
  Write("meshes/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  // Several values use a less obvious spelling on purpose: precise is a whole number, tint has
  // three components, hex carries an alpha pair, quat is not of unit length and spawn leaves out
  // ".json".
  Write("templates/all.json",
        R"({"object": {"name": "All", "components": [{"type": "TestEverything",
    "fields": {"flag": true, "count": -7, "small": 200, "radius": 1.5, "precise": 2,
               "title": "hi", "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
               "tint": [0.5, 0.25, 1], "hex": "#ff000080", "euler": [0, 90, 0],
               "quat": [0, 0, 0, 2], "mode": "Blink", "points": [[1, 0, 0], [0, 1, 0]],
               "modes": ["On", "Off"], "link": {"url": "https://example.org", "weight": 3},
               "settings": "settings/a.json", "spawn": "templates/small", "mesh": "meshes/tri.obj"}}],
    "children": [{"name": "Big", "components": [{"type": "TestBigLamp", "fields": {"lit": true}}]}]}})");
  AssetDatabase db(root);
  auto t = db.Load<Template>("templates/all.json");
  ASSERT_TRUE(t) << t.error;
  SceneObject& all = t->Instantiate(scene);
  Everything* e = all.GetComponent<Everything>();
  ASSERT_TRUE(e);
  // The file set "lit", which TestBigLamp registers on the bool declared in Lamp.
  EXPECT_TRUE(all.FindChild("Big")->GetComponent<BigLamp>()->on);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, -7);
  EXPECT_EQ(e->small, 200);
  EXPECT_FLOAT_EQ(e->radius, 1.5f);
  EXPECT_DOUBLE_EQ(e->precise, 2.0);
  EXPECT_EQ(e->title, "hi");
  EXPECT_EQ(e->v2, (Vec2{1, 2}));
  EXPECT_EQ(e->v3, (Vec3{1, 2, 3}));
  EXPECT_EQ(e->v4, (Vec4{1, 2, 3, 4}));
  // The array gives only red, green and blue; the missing alpha becomes 1.
  EXPECT_EQ(e->tint, (Color4{0.5f, 0.25f, 1, 1}));
  EXPECT_FLOAT_EQ(e->hex.r, 1);
  // The last hex pair is 80, which is 128, so alpha is 128 / 255, about 0.502.
  EXPECT_NEAR(e->hex.a, 128 / 255.0f, 1e-6);
  EXPECT_NEAR((e->euler * Vec3::Forward()).x, 1, 1e-5);  // 90 degrees about y turns +z to +x
  // The file holds [0, 0, 0, 2]; it is normalised on reading, so w becomes 2 / 2 = 1.
  EXPECT_FLOAT_EQ(e->quat.w, 1);
  EXPECT_EQ(e->mode, Mode::Blink);
  ASSERT_EQ(e->points.size(), 2u);
  EXPECT_EQ(e->points[1], (Vec3{0, 1, 0}));
  EXPECT_EQ(e->modes, (std::vector<Mode>{Mode::On, Mode::Off}));
  EXPECT_EQ(e->link.url, "https://example.org");
  EXPECT_EQ(e->link.weight, 3);
  ASSERT_TRUE(e->settings);
  EXPECT_FLOAT_EQ(e->settings->radius, 0.5f);
  EXPECT_EQ(e->settings.Path(), "settings/a.json");
  // A reference and a direct load of the same path yield the same object, not two equal ones.
  EXPECT_EQ(e->settings.Get(), db.Load<TestSettings>("settings/a.json").asset.get());
  ASSERT_TRUE(e->spawn);
  // "templates/small" was resolved to templates/small.json.
  EXPECT_EQ(e->spawn->Name(), "Small");
  ASSERT_TRUE(e->mesh);
  EXPECT_EQ(e->mesh->TriangleCount(), 1u);
}

TEST_F(AssetsFixture, NestedTemplatesKeepTheirOwnReferencesAndTakeOverrides) {
  Write("templates/panel.json", kPanel);
  // Left changes its instance through overrides, Right starts inactive and gains a component, and
  // Master reaches into both. An override's "path" starts at the root of the nested instance,
  // while a reference such as "Right/Bulb" starts at Board, the root of this file, even when a
  // deeper object holds it.
  Write("templates/board.json", R"({"object": {"name": "Board", "children": [
      {"template": "templates/panel.json", "name": "Left", "transform": {"position": [-1, 0, 0]},
       "overrides": [{"path": "Shelf/Spare", "component": "TestLamp", "fields": {"on": true}},
                     {"path": ".", "component": "TestButton", "fields": {
                         "onValue": [{"target": "Master", "method": "SetLevel"}]}}]},
      {"template": "templates/panel.json", "name": "Right", "active": false,
       "components": [{"type": "TestBigLamp", "fields": {"size": 2}}]},
      {"name": "Master", "components": [{"type": "TestLamp"}, {"type": "TestButton", "fields": {
          "lamp": "Right/Bulb",
          "onClick": [{"target": "Left/Shelf/Spare", "method": "ToOn"},
                      {"target": "Right", "component": "TestBigLamp", "method": "ToOn"}]}}]}]}})");
  AssetDatabase db(root);
  auto t = db.Load<Template>("templates/board.json");
  ASSERT_TRUE(t) << t.error;
  SceneObject& board = t->Instantiate(scene);
  SceneObject* left = board.FindChild("Left");
  SceneObject* right = board.FindChild("Right");
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->GetTransform().LocalPosition(), (Vec3{-1, 0, 0}));
  EXPECT_FALSE(right->ActiveSelf());
  // The nested template has no BigLamp; listing "components" beside "template" adds to the
  // instance's root and keeps the panel's own button.
  ASSERT_TRUE(right->GetComponent<BigLamp>());
  EXPECT_FLOAT_EQ(right->GetComponent<BigLamp>()->size, 2);

  // The nested panel's own references point into its own copy.
  EXPECT_EQ(left->GetComponent<Button>()->lamp.Get(),
            left->FindChild("Bulb")->GetComponent<Lamp>());
  Button* master = board.FindChild("Master")->GetComponent<Button>();
  // A path of the outer file may go on into a nested instance: Right is the instance, Bulb comes
  // from panel.json.
  EXPECT_EQ(master->lamp.Get(), right->FindChild("Bulb")->GetComponent<Lamp>());
  // Overrides: a value set on a component inside the instance, and a wired event of the
  // instance's button retargeted (in this file's terms) at an object outside the instance.
  Lamp* leftSpare = left->FindChild("Shelf")->FindChild("Spare")->GetComponent<Lamp>();
  EXPECT_TRUE(leftSpare->on);
  // Right comes from the same template, so this shows that Left's override changed its own
  // instance and not the shared panel.
  EXPECT_FALSE(right->FindChild("Shelf")->FindChild("Spare")->GetComponent<Lamp>()->on);
  // The override replaces the list of calls and does not add to it: Master gets 0.5, while Bulb,
  // the target written in panel.json, stays at 0.
  left->GetComponent<Button>()->onValue.Raise(0.5f);
  EXPECT_FLOAT_EQ(board.FindChild("Master")->GetComponent<Lamp>()->level, 0.5f);
  EXPECT_FLOAT_EQ(left->FindChild("Bulb")->GetComponent<Lamp>()->level, 0.0f);

  // The override had already switched it on; reset it so that the next check proves the wired
  // call.
  leftSpare->on = false;
  master->onClick.Raise();
  EXPECT_TRUE(leftSpare->on);
  // "component" in the call says which component of the target is meant, and ToOn is found through
  // the registered base Lamp. The call arrives although Right is inactive.
  EXPECT_TRUE(right->GetComponent<BigLamp>()->on);
  EXPECT_FALSE(right->FindChild("Bulb")->GetComponent<Lamp>()->on);
}

TEST_F(AssetsFixture, AVariantIsATemplateWhoseRootIsAnInstance) {
  Write("templates/panel.json", kPanel);
  Write("templates/variant.json", R"({"object": {"template": "templates/panel.json",
      "name": "Variant", "overrides": [{"path": "Bulb", "component": "TestLamp", "fields": {"on": true}}]}})");
  AssetDatabase db(root);
  auto t = db.Load<Template>("templates/variant.json");
  ASSERT_TRUE(t) << t.error;
  // The outer file's name replaces "Panel", already on the template and not just on its instances.
  EXPECT_EQ(t->Name(), "Variant");
  SceneObject& v = t->Instantiate(scene);
  EXPECT_EQ(v.Name(), "Variant");
  Lamp* bulb = v.FindChild("Bulb")->GetComponent<Lamp>();
  EXPECT_TRUE(bulb->on);
  // The button comes from panel.json unchanged, yet its "Bulb" resolves to the lamp of this
  // instance, the one the override switched on.
  EXPECT_EQ(v.GetComponent<Button>()->lamp.Get(), bulb);
}

TEST_F(AssetsFixture, SettingsAssetsAreSharedPerPathAndLoadByTheirClass) {
  Write("settings/special.json", R"({"class": "SpecialSettings", "radius": 2, "level": 4,
      "next": "settings/plain-base.json", "links": [{"url": "a"}, {"url": "b", "weight": 2}]})");
  Write("settings/plain-base.json", R"({"class": "TestSettings"})");
  Write("settings/plain.json", R"({"class": "PlainSettings", "count": 9})");
  AssetDatabase db(root);
  auto base = db.Load<TestSettings>("settings/special.json");
  ASSERT_TRUE(base) << base.error;
  // The same file, now without its extension and asked for as the derived class. The "class" in
  // the file decided what the first load built, so the object made for the TestSettings request
  // already is a SpecialSettings and can be handed out again.
  auto special = db.Load<SpecialSettings>("settings/special");
  ASSERT_TRUE(special) << special.error;
  EXPECT_EQ(base.asset.get(), special.asset.get());
  EXPECT_EQ(special->level, 4);
  EXPECT_FLOAT_EQ(special->radius, 2);
  // Not in the file, so the default from the base class remains.
  EXPECT_EQ(special->title, "default");
  EXPECT_EQ(special->ClassName(), "SpecialSettings");
  EXPECT_EQ(special->AssetPath(), "settings/special.json");
  ASSERT_EQ(special->links.size(), 2u);
  // The first link gives only a url, so weight keeps its default.
  EXPECT_EQ(special->links[0].weight, 1);
  EXPECT_EQ(special->links[1].url, "b");
  EXPECT_EQ(special->next.Get(), db.Load<TestSettings>("settings/plain-base.json").asset.get());

  auto plain = db.Load<PlainSettings>("settings/plain.json");
  ASSERT_TRUE(plain) << plain.error;
  EXPECT_EQ(plain->count, 9);

  // The file is already loaded at this point through "next", as a TestSettings. Asking for it as a
  // derived class must fail and not hand out an object of the wrong type.
  auto wrong = db.Load<SpecialSettings>("settings/plain-base.json");
  EXPECT_FALSE(wrong);
  EXPECT_EQ(wrong.error, db.DisplayName("settings/plain-base.json") +
                             ": is a TestSettings, not a SpecialSettings");
}

// ---- bad input ----

struct BadCase {
  // Becomes part of the gtest test name, so it must be unique and hold just letters, digits and
  // underscores.
  const char* name;
  // Pairs of path and text, written before the load. The pointers are not owned, so the text must
  // outlive the table: string literals, or a string with static lifetime.
  std::vector<std::pair<const char*, const char*>> files;
  const char* load;     // template to load
  // Differs from load when the fault lies in a file that was reached through a reference.
  const char* errorAt;  // file the error names
  const char* message;  // after "<file>: "
};

// gtest prints a parameter with this when a case fails; without it the report would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BadCase& c) {
  return os << c.name;
}

// Field values nested far deeper than any template needs.
const std::string kDeepFields =
    R"({"object": {"name": "A", "components": [{"type": "TestEverything", "fields": {"v3": )" +
    std::string(100000, '[') + std::string(100000, ']') + "}}]}}";

// kDeepFields must stay above this table, which stores its c_str(): objects at namespace scope in
// one file are initialised in the order they are written. Text that does not parse is reported by
// line and column, and a fault found later by the path of members and indices leading to it. The
// two range cases show the border: 1e400 does not fit a double and fails in the parser, while 1e39
// parses but exceeds the largest float, about 3.4e38, and fails at
// /object/components/0/fields/v3/1.
const BadCase kBadCases[] = {
    {"NumberOutOfRange",
     {{"t.json", R"({"object": {"name": "A", "layer": 1e400}})"}},
     "t.json",
     "t.json",
     "line 1, column 39: number overflow parsing '1e400'"},
    {"NestedTooDeep",
     {{"t.json", kDeepFields.c_str()}},
     "t.json",
     "t.json",
     "/object/components/0/fields/v3/0/0/0/...: nested deeper than 256 levels"},
    {"FloatOutOfRange",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestEverything", "fields": {"v3": [0, 1e39, 0]}}]}})"}},
     "t.json",
     "t.json",
     "/object/components/0/fields/v3/1: 1e+39 is out of range"},

    {"MalformedJson",
     {{"t.json", "{\"object\": {\"name\": \"A\",}}"}},
     "t.json",
     "t.json",
     "line 1, column 25: syntax error while parsing object key - unexpected '}'; expected string "
     "literal"},
    {"UnknownComponent",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestLamp"}, {"type": "Nope"}]}})"}},
     "t.json",
     "t.json",
     "/object/components/1/type: unknown component type 'Nope'"},
    {"UnknownField",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestLamp", "fields": {"onn": true}}]}})"}},
     "t.json",
     "t.json",
     "/object/components/0/fields/onn: unknown field 'onn' of TestLamp"},
    {"WrongType",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestEverything", "fields": {"radius": "big"}}]}})"}},
     "t.json",
     "t.json",
     "/object/components/0/fields/radius: expected a number, got a string"},
    {"WrongVectorLength",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestEverything", "fields": {"points": [[1, 2]]}}]}})"}},
     "t.json",
     "t.json",
     "/object/components/0/fields/points/0: expected an array of 3 numbers, got an array of 2"},
    {"UnknownEnumValue",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestEverything", "fields": {"mode": "Dim"}}]}})"}},
     "t.json",
     "t.json",
     "/object/components/0/fields/mode: unknown TestMode 'Dim' (one of Off, Blink, On)"},
    {"DanglingInternalPath",
     {{"t.json",
       R"({"object": {"name": "A", "children": [{"name": "B"}], "components": [{"type": "TestButton", "fields": {"lamp": "B/C"}}]}})"}},
     "t.json",
     "t.json",
     "/object/components/0/fields/lamp: no object at the path 'B/C'"},
    {"ReferenceToMissingComponent",
     {{"t.json",
       R"({"object": {"name": "A", "children": [{"name": "B"}], "components": [{"type": "TestButton", "fields": {"lamp": "B"}}]}})"}},
     "t.json",
     "t.json",
     "/object/components/0/fields/lamp: the object 'B' has no TestLamp"},
    {"UnknownWiredMethod",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestLamp"}, {"type": "TestButton", "fields": {"onClick": [{"target": ".", "method": "Explode"}]}}]}})"}},
     "t.json",
     "t.json",
     "/object/components/1/fields/onClick/0/method: no registered method 'Explode' on any "
     "component "
     "of the object '.'"},
    {"WiredMethodNeedsArgument",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestLamp"}, {"type": "TestButton", "fields": {"onClick": [{"target": ".", "method": "SetLevel"}]}}]}})"}},
     "t.json",
     "t.json",
     "/object/components/1/fields/onClick/0/method: the method 'SetLevel' takes a float and the "
     "event passes no argument; give the call an \"argument\""},
    {"WiredArgumentOfWrongType",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestLamp"}, {"type": "TestButton", "fields": {"onClick": [{"target": ".", "method": "SetLevel", "argument": "x"}]}}]}})"}},
     "t.json",
     "t.json",
     "/object/components/1/fields/onClick/0/method/argument: expected a number, got a string"},
    {"MissingAssetFile",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestEverything", "fields": {"mesh": "meshes/none.obj"}}]}})"}},
     "t.json",
     "t.json",
     "/object/components/0/fields/mesh: no asset file 'meshes/none.obj'"},
    {"MissingNestedTemplate",
     {{"t.json", R"({"object": {"name": "A", "children": [{"template": "gone.json"}]}})"}},
     "t.json",
     "t.json",
     "/object/children/0/template: no asset file 'gone.json'"},
    {"MalformedReferencedAsset",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestEverything", "fields": {"settings": "s.json"}}]}})"},
      {"s.json", R"({"class": "TestSettings", "radius": [1]})"}},
     "t.json",
     "s.json",
     "/radius: expected a number, got an array"},
    {"UnknownSettingsClass",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestEverything", "fields": {"settings": "s.json"}}]}})"},
      {"s.json", R"({"class": "Mystery"})"}},
     "t.json",
     "s.json",
     "/class: unknown settings class 'Mystery'"},
    {"ReferencedAssetOfWrongClass",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestEverything", "fields": {"settings": "s.json"}}]}})"},
      {"s.json", R"({"class": "PlainSettings"})"}},
     "t.json",
     "t.json",
     "/object/components/0/fields/settings: 's.json' is a PlainSettings, not a TestSettings"},
    {"PathLeavingTheRoot",
     {{"t.json",
       R"({"object": {"name": "A", "components": [{"type": "TestEverything", "fields": {"spawn": "../t.json"}}]}})"}},
     "t.json",
     "t.json",
     "/object/components/0/fields/spawn: the asset path '../t.json' leaves the assets folder"},
    {"ReferenceCycle",
     {{"t.json", R"({"object": {"name": "A", "children": [{"template": "u.json"}]}})"},
      {"u.json", R"({"object": {"name": "U", "children": [{"template": "t.json"}]}})"}},
     "t.json",
     "u.json",
     "/object/children/0/template: the reference to 't.json' makes a cycle"},
    {"UnknownObjectMember",
     {{"t.json", R"({"object": {"name": "A", "children": [{"name": "B", "component": []}]}})"}},
     "t.json",
     "t.json",
     "/object/children/0/component: unknown member 'component' of an object (one of name, active, "
     "layer, transform, components, children, template, overrides)"},
    {"ChildWithoutName",
     {{"t.json", R"({"object": {"name": "A", "children": [{"active": false}]}})"}},
     "t.json",
     "t.json",
     "/object/children/0: the object has no \"name\""},
    {"OverridePathOutsideTheInstance",
     {{"p.json",
       R"({"object": {"name": "P", "children": [{"name": "Bulb", "components": [{"type": "TestLamp"}]}]}})"},
      {"t.json",
       R"({"object": {"name": "A", "children": [{"template": "p.json", "overrides": [{"path": "Bulb/Nope", "component": "TestLamp"}]}]}})"}},
     "t.json",
     "t.json",
     "/object/children/0/overrides/0/path: no object at the path 'Bulb/Nope' inside 'p.json'"},
    {"OverrideOfAComponentNotThere",
     {{"p.json",
       R"({"object": {"name": "P", "children": [{"name": "Bulb", "components": [{"type": "TestLamp"}]}]}})"},
      {"t.json",
       R"({"object": {"name": "A", "children": [{"template": "p.json", "overrides": [{"path": "Bulb", "component": "TestButton", "fields": {}}]}]}})"}},
     "t.json",
     "t.json",
     "/object/children/0/overrides/0/component: the object 'Bulb' has no TestButton"},
    {"OverrideFieldOfWrongType",
     {{"p.json",
       R"({"object": {"name": "P", "children": [{"name": "Bulb", "components": [{"type": "TestLamp"}]}]}})"},
      {"t.json",
       R"({"object": {"name": "A", "children": [{"template": "p.json", "overrides": [{"path": "Bulb", "component": "TestLamp", "fields": {"on": "yes"}}]}]}})"}},
     "t.json",
     "t.json",
     "/object/children/0/overrides/0/fields/on: expected a bool, got a string"},
    {"DuplicateMember",
     {{"t.json",
       R"({"object": {"name": "A", "children": [{"name": "B"}, {"name": "C", "active": true, "active": false}]}})"}},
     "t.json",
     "t.json",
     "/object/children/1/active: the member 'active' is given twice"},
    {"NotATemplate",
     {{"t.json", R"({"class": "TestSettings"})"}},
     "t.json",
     "t.json",
     "/: expected a template: an object with an \"object\" member (the root object)"},
};

// Runs the fixture once per table row, so each case has an empty folder and a world of its own.
struct BadInput : AssetsFixture, ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInput, FailsWithOneLineAndCreatesNothing) {
  const BadCase& c = GetParam();
  for (const auto& [path, text] : c.files) Write(path, text);
  AssetDatabase db(root);
  // Counted before the load, so that an object created on the way to an error would be noticed.
  const std::size_t before = scene.ObjectCount();
  Loaded<Template> t = db.Load<Template>(c.load);
  EXPECT_FALSE(t);
  // The file named is the one holding the fault. In the cycle case t.json is loaded, but u.json
  // holds the reference that closes the loop, so u.json is named.
  EXPECT_EQ(t.error, db.DisplayName(c.errorAt) + ": " + c.message);
  EXPECT_EQ(t.error.find('\n'), std::string::npos);
  // A failed asset does not count as loaded.
  EXPECT_FALSE(db.IsLoaded(c.load));
  EXPECT_EQ(scene.ObjectCount(), before);

  // Get logs the same line as an error.
  ScopedLogCapture capture;
  // Repeats the failing load through the call that returns a pointer. The capture starts after
  // Load, so the single line counted below comes from Get.
  EXPECT_EQ(db.Get<Template>(c.load), nullptr);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], (LogLine{LogLevel::Error, t.error}));
}

// Names each test after its row, so one case can be picked with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssetsFixture, MissingTopLevelFileAndUnloadableTypes) {
  AssetDatabase db(root);
  auto missing = db.Load<Template>("nothing/here.json");
  // A file missing at the top level has wording of its own; inside another file the error gives
  // the place of the reference and says "no asset file" with the path.
  EXPECT_EQ(missing.error, db.DisplayName("nothing/here.json") + ": no such asset file");
  // The kind lets a caller tell an absent file from a faulty one without comparing text.
  EXPECT_EQ(missing.kind, AssetError::Kind::NotFound);

  // The file has to exist, or the load would fail as not found before the missing loader mattered.
  Write("x.bin", "data");
  auto noLoader = db.Load<Lamp>("x.bin");
  EXPECT_EQ(noLoader.error, db.DisplayName("x.bin") + ": no loader for assets of type TestLamp");
}

TEST_F(AssetsFixture, PluggedLoadersAndAddedAssetsAreSharedLikeLoadedOnes) {
  struct Clip {
    std::string text;
  };
  Write("sounds/beep.txt", "beep");
  AssetDatabase db(root);
  int calls = 0;
  // The lambda captures calls by reference, so the counter shows how often the database really
  // runs the loader. r.file is what the loader opens; r.path, used by the mesh loader below, is
  // the asset path.
  db.SetLoader<Clip>([&](const AssetLoadRequest& r) {
    ++calls;
    std::ifstream in(r.file);
    auto clip = std::make_shared<Clip>();
    in >> clip->text;
    if (clip->text.empty()) r.Fail("empty clip");
    return clip;
  });
  auto a = db.Load<Clip>("sounds/beep.txt");
  // "sounds/./beep.txt" is reduced to the same path as above, so this returns the shared clip and
  // calls stays at 1.
  auto b = db.Load<Clip>("sounds/./beep.txt");
  ASSERT_TRUE(a) << a.error;
  EXPECT_EQ(a.asset.get(), b.asset.get());
  EXPECT_EQ(a->text, "beep");
  EXPECT_EQ(calls, 1);

  // One file may be loaded as several kinds of asset: a GPU-side mesh made from the MeshData of
  // the same file, and a template file used as a scene.
  struct GpuMesh {
    std::shared_ptr<MeshData> source;
  };
  Write("meshes/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  db.SetLoader<GpuMesh>([](const AssetLoadRequest& r) {
    // Asks the database for the same path as another type. Assets are told apart by type as well
    // as by path, so this is not taken for a reference to itself.
    Loaded<MeshData> data = r.db.Load<MeshData>(r.path);
    // Passes the text of the inner failure on as the error of this load.
    if (!data) throw AssetError(data.error);
    // The shared pointer keeps the MeshData alive for as long as the GpuMesh exists.
    return std::make_shared<GpuMesh>(GpuMesh{data.asset});
  });
  auto gpu = db.Load<GpuMesh>("meshes/tri.obj");
  ASSERT_TRUE(gpu) << gpu.error;
  EXPECT_EQ(gpu->source.get(), db.Load<MeshData>("meshes/tri.obj").asset.get());
  Write("templates/one.json", R"({"object": {"name": "One"}})");
  EXPECT_TRUE(db.Load<Template>("templates/one.json"));
  EXPECT_TRUE(db.Load<SceneAsset>("templates/one.json"));

  auto code =
      std::make_shared<CodeTemplate>("Coded", [](SceneObject& o) { o.AddComponent<Lamp>(); });
  // Puts an asset under a path that has no file. It must be added before t.json is loaded, since
  // the reference to it is resolved during that load and would otherwise find nothing.
  db.Add<Template>("templates/coded.json", code);
  Write(
      "t.json",
      R"({"object": {"name": "A", "components": [{"type": "TestEverything", "fields": {"spawn": "templates/coded.json"}}]}})");
  auto t = db.Load<Template>("t.json");
  ASSERT_TRUE(t) << t.error;
  // The reference gives back the very object that was added, not a copy.
  EXPECT_EQ(t->Instantiate(scene).GetComponent<Everything>()->spawn.Get(), code.get());
}

TEST_F(AssetsFixture, CodeWiringChecksTheRegisteredMethods) {
  SceneObject& o = scene.CreateObject("o");
  Lamp& lamp = o.AddComponent<Lamp>();
  WiredEventOf<float> e;
  ScopedLogCapture capture;
  EXPECT_TRUE(e.Wire(lamp, "SetLevel"));
  // Accepted although the event passes a float: the fixed string is used in its place.
  EXPECT_TRUE(e.Wire(lamp, "SetLabel", std::string("fixed")));
  EXPECT_FALSE(e.Wire(lamp, "SetLabel"));  // takes a string, the event passes a float
  EXPECT_FALSE(e.Wire(lamp, "Missing"));
  // One line for each refused Wire call; the two accepted ones log nothing.
  EXPECT_EQ(capture.Lines().size(), 2u);
  // Only the two accepted calls run: SetLevel gets 0.75 and SetLabel gets "fixed".
  e.Raise(0.75f);
  EXPECT_FLOAT_EQ(lamp.level, 0.75f);
  EXPECT_EQ(lamp.label, "fixed");
}

// Not registered elsewhere, so that in the test below its name is the only thing that clashes.
class Unregistered : public Component {};

TEST(Registry, SecondRegistrationIsRefusedAndBasesContribute) {
  ScopedLogCapture capture;
  // The class is already registered as TestLamp, so a second name for it is refused. The chained
  // Field call has to cope with a refused registration.
  const auto again =
      ComponentType<Lamp>(TypeRegistry::Global(), "OtherLamp").Field("on", &Lamp::on);
  // The opposite clash: a new class under a name that is taken.
  const auto sameName = ComponentType<Unregistered>(TypeRegistry::Global(), "TestLamp");
  EXPECT_EQ(again.Info(), nullptr);
  EXPECT_EQ(sameName.Info(), nullptr);
  EXPECT_EQ(capture.Lines().size(), 2u);
  // A refused registration leaves no entry behind under its new name.
  EXPECT_EQ(TypeRegistry::Global().Find("OtherLamp"), nullptr);

  const TypeInfo* big = TypeRegistry::Global().Find("TestBigLamp");
  ASSERT_TRUE(big);
  EXPECT_TRUE(big->FindField("size"));
  EXPECT_TRUE(big->FindField("on"));  // from Lamp
  EXPECT_TRUE(big->FindMethod("ToOn"));
  // The relation runs one way: a TestBigLamp is a TestLamp, but not the other way round.
  EXPECT_TRUE(big->IsA(*TypeRegistry::Global().Find("TestLamp")));
  EXPECT_FALSE(TypeRegistry::Global().Find("TestLamp")->IsA(*big));
}

// A registry of its own (a type list under test) looks the bases up in itself, whichever of the
// two was registered first, and stays apart from the global one.
TEST(Registry, OwnRegistryResolvesBasesInItself) {
  TypeRegistry registry;
  // Names Lamp as its base while this registry does not know Lamp yet. The base is therefore
  // looked up when it is needed, not when Base is called.
  const auto big =
      ComponentType<BigLamp>(registry, "Big").Base<Lamp>().Field("size", &BigLamp::size);
  const auto lamp = ComponentType<Lamp>(registry, "Lamp").Field("on", &Lamp::on);
  ASSERT_TRUE(big.Info() && lamp.Info());
  // Big registers only "size" here; "on" comes from the Lamp entry added after it.
  EXPECT_TRUE(big.Info()->FindField("on"));
  EXPECT_FALSE(big.Info()->FindMethod("ToOn"));  // only the global TestLamp has it
  EXPECT_TRUE(big.Info()->IsA(*lamp.Info()));
  EXPECT_EQ(registry.Find("TestLamp"), nullptr);
  EXPECT_EQ(TypeRegistry::Global().Find("Big"), nullptr);
}

TEST(Root, FoundFromTheEnvironmentFirst) {
  const char* old = std::getenv("SQUISH_ASSETS");
  // Copied before the variable is changed, because setenv and unsetenv may invalidate the text
  // that getenv returned.
  const std::string saved = old ? old : "";
  setenv("SQUISH_ASSETS", "/tmp/elsewhere", 1);
  EXPECT_EQ(AssetDatabase::FindRoot(), fs::path("/tmp/elsewhere"));
  // With the variable gone the search has to fall back to looking for the folder.
  unsetenv("SQUISH_ASSETS");
  // From the test binary inside the build tree, the repository's assets folder.
  EXPECT_EQ(fs::weakly_canonical(AssetDatabase::FindRoot()),
            fs::weakly_canonical(fs::path(SQUISH_SOURCE_DIR) / "assets"));
  // Puts the caller's value back for later tests in this process. old is only compared with null
  // here, not read; if the variable was not set at first, it stays unset.
  if (old) setenv("SQUISH_ASSETS", saved.c_str(), 1);
}

// ---- scenes ----

class Starter : public Component {
 public:
  // The counters are raised by the hooks below, so a scene test can check that each hook ran
  // exactly once.
  int starts = 0;
  int creates = 0;
  bool sawLampAtCreate = false;
  Ref<Lamp> lamp;

 protected:
  void OnCreate() override {
    ++creates;
    sawLampAtCreate = lamp.Get() != nullptr;  // fields are set before any OnCreate
  }
  void OnStart() override { ++starts; }
};
// Only the reference is registered; the counters and the flag cannot come from a file.
const auto kStarter =
    ComponentType<Starter>(TypeRegistry::Global(), "TestStarter").Field("lamp", &Starter::lamp);

struct SceneLoading : AssetsFixture {
  SceneLoading() {
    // The position in this list is the build index: 0 is boot, 1 is main, given without its
    // extension.
    Write("scenes/scenes.json", R"({"scenes": ["scenes/boot.json", "scenes/main"]})");
    // A scene may be written like a template, with a single root under "object"; main.json uses
    // the form with a name and several roots under "objects".
    Write("scenes/boot.json",
          R"({"object": {"name": "Boot", "components": [{"type": "TestLamp"}]}})");
    // In a scene, reference paths start at the top-level objects. Play sits below UI, and its
    // "Camera" still means the root of that name.
    Write("scenes/main.json", R"({"name": "Main", "objects": [
        {"name": "Camera", "components": [{"type": "TestLamp"}]},
        {"name": "UI", "children": [{"name": "Play", "components": [
            {"type": "TestStarter", "fields": {"lamp": "Camera"}},
            {"type": "TestButton", "fields": {"onClick": [{"target": "Camera", "method": "ToOn"}]}}]}]}]})");
    // Not in the list above, so it is reached by path alone until a test writes a new list.
    Write(
        "scenes/broken.json",
        R"({"name": "Broken", "objects": [{"name": "A", "components": [{"type": "TestButton", "fields": {"lamp": "Nowhere"}}]}]})");
  }
  // Background loads advance as the world steps, so the tests count these calls to know which
  // stage a load has reached.
  void Frame() { world.Step(1.0 / 60); }
};

TEST_F(SceneLoading, BackgroundLoadByBuildIndexKeepsTheObjectMarkedToSurvive) {
  AssetDatabase db(root);
  SceneManager scenes(world, db);
  // Constructing the manager also makes it available as a service of the world.
  EXPECT_EQ(world.Service<SceneManager>(), &scenes);
  // The direct form finishes within the call: Boot can be found right after it, with no frame in
  // between.
  ASSERT_NE(scenes.LoadScene(0), nullptr);
  SceneObject* boot = world.CurrentScene().Find("Boot");
  ASSERT_TRUE(boot);
  // Marks Boot to be moved into the next scene. Temp, created below without the mark, goes away
  // with the old one.
  world.KeepAcrossSceneChange(*boot);
  Ref<SceneObject> temp = world.CurrentScene().CreateObject("Temp");
  // A Ref turns empty when its object is destroyed, so it can show that Boot survived; the raw
  // pointer could not.
  Ref<SceneObject> bootRef = boot;

  std::shared_ptr<SceneLoad> load = scenes.LoadSceneAsync(1);
  std::vector<std::string> completions;
  // Subscribed before the first frame, so the completion cannot be missed.
  load->completed.Subscribe([&](Scene& s) { completions.push_back(s.Name()); });

  Frame();  // reads and checks the scene
  // After the first frame the new scene is checked but not in place: Temp still lives and Camera
  // does not exist yet.
  EXPECT_FALSE(load->IsDone());
  EXPECT_TRUE(temp);
  EXPECT_EQ(world.CurrentScene().Find("Camera"), nullptr);

  Frame();  // swaps the scenes
  EXPECT_TRUE(load->IsDone());
  EXPECT_EQ(completions, std::vector<std::string>{"Main"});
  // Fetched again because the swap put another scene in place of the old one.
  Scene& main = world.CurrentScene();
  EXPECT_EQ(main.Name(), "Main");
  EXPECT_EQ(scenes.CurrentBuildIndex(), 1);
  EXPECT_FALSE(temp);
  ASSERT_TRUE(bootRef);
  // Boot is the same object as before, moved and not rebuilt.
  EXPECT_EQ(main.Find("Boot"), bootRef.Get());
  ASSERT_EQ(main.Roots().size(), 3u);  // Boot moved over, then Camera and UI in file order
  EXPECT_EQ(main.Roots()[1]->Name(), "Camera");
  EXPECT_EQ(main.Roots()[2]->Name(), "UI");

  SceneObject* play = main.Find("Play");
  ASSERT_TRUE(play);
  Starter* starter = play->GetComponent<Starter>();
  EXPECT_EQ(starter->creates, 1);
  // Camera is the lamp's owner and a different root, so references between roots are set before
  // OnCreate as well.
  EXPECT_TRUE(starter->sawLampAtCreate);
  EXPECT_EQ(starter->starts, 1);  // the new scene's components start in the frame it arrives
  play->GetComponent<Button>()->onClick.Raise();
  EXPECT_TRUE(main.Find("Camera")->GetComponent<Lamp>()->on);

  // One more frame must neither destroy Boot nor report the finished load a second time.
  Frame();
  EXPECT_TRUE(bootRef);
  EXPECT_EQ(completions.size(), 1u);
}

TEST_F(SceneLoading, FailedLoadsKeepTheCurrentSceneAndReportTheError) {
  AssetDatabase db(root);
  SceneManager scenes(world, db);
  ASSERT_NE(scenes.LoadScene(0), nullptr);
  Scene* before = &world.CurrentScene();

  struct Case {
    std::shared_ptr<SceneLoad> load;
    std::string expected;
  };
  ScopedLogCapture capture;
  std::vector<Case> cases;
  // Two ways to fail: an index beyond the two listed scenes, and a file that exists but does not
  // pass its checks. Both loads are started before any frame runs.
  cases.push_back({scenes.LoadSceneAsync(7), "No scene with the build index 7 in " +
                                                 db.DisplayName("scenes/scenes.json") +
                                                 " (2 scenes)"});
  cases.push_back({scenes.LoadSceneAsync("scenes/broken.json"),
                   db.DisplayName("scenes/broken.json") +
                       ": /objects/0/components/0/fields/lamp: no object at the path 'Nowhere'"});
  std::vector<std::string> failures;
  // Subscribed after the loads were requested. Both failures are still heard, because they are
  // reported in a later frame and not inside LoadSceneAsync.
  for (Case& c : cases)
    c.load->failed.Subscribe([&](const std::string& e) { failures.push_back(e); });
  // A successful background load takes two frames, so four leave room for two loads, one after the
  // other.
  for (int i = 0; i < 4; ++i) Frame();

  for (const Case& c : cases) {
    EXPECT_TRUE(c.load->HasFailed());
    EXPECT_EQ(c.load->Error(), c.expected);
  }
  // Failures arrive in the order in which the loads were requested, once each.
  EXPECT_EQ(failures, (std::vector<std::string>{cases[0].expected, cases[1].expected}));
  EXPECT_EQ(&world.CurrentScene(), before);
  EXPECT_TRUE(world.CurrentScene().Find("Boot"));
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[1].message, cases[1].expected);

  // The direct form reports failure by returning null, and it too leaves the current scene as it
  // was.
  EXPECT_EQ(scenes.LoadScene(5), nullptr);
  EXPECT_EQ(&world.CurrentScene(), before);
}

// The start-up check reads every listed scene without building any; each bad one is one line.
TEST_F(SceneLoading, CheckScenesReportsEachBadListedScene) {
  {
    // The inner block ends this database and manager before the list is rewritten, so the second
    // half starts with nothing loaded and one manager at a time on the world.
    AssetDatabase db(root);
    SceneManager scenes(world, db);
    ScopedLogCapture capture;
    EXPECT_TRUE(scenes.CheckScenes());
    EXPECT_TRUE(capture.Lines().empty());
    // The check read boot.json but created none of its objects.
    EXPECT_EQ(world.CurrentScene().Find("Boot"), nullptr);
  }
  // Replaces the list from the fixture: one good scene, then two bad ones, so the check has to go
  // on after its first error.
  Write("scenes/scenes.json",
        R"({"scenes": ["scenes/boot.json", "scenes/unknown.json", "scenes/broken.json"]})");
  Write(
      "scenes/unknown.json",
      R"({"object": {"name": "U", "children": [{"name": "C", "components": [{"type": "Lamp2"}]}]}})");
  AssetDatabase db(root);
  SceneManager scenes(world, db);
  ScopedLogCapture capture;
  EXPECT_FALSE(scenes.CheckScenes());
  std::vector<std::string> lines;
  for (const LogLine& l : capture.Lines()) lines.push_back(l.message);
  // The errors follow the order of the list; boot.json adds no line.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       db.DisplayName("scenes/unknown.json") +
                           ": /object/children/0/components/0/type: unknown component type 'Lamp2'",
                       db.DisplayName("scenes/broken.json") +
                           ": /objects/0/components/0/fields/lamp: no object at the path 'Nowhere'",
                   }));
}

// ---- validation pass ----

TEST_F(AssetsFixture, ValidationPassReportsEveryBadFileOnce) {
  Write("templates/good.json",
        R"({"object": {"name": "G", "components": [{"type": "TestLamp"}]}})");
  // The number 1 is not accepted for a bool; values are not converted between JSON types.
  Write("templates/bad.json",
        R"({"object": {"name": "B", "components": [{"type": "TestLamp", "fields": {"on": 1}}]}})");
  Write("settings/good.json", R"({"class": "PlainSettings", "count": 2})");
  Write("settings/bad.json", R"({"class": "TestSettings", "title": 5})");
  // Names a scene that is not there. The error belongs to this list, the file holding the
  // reference.
  Write("scenes/scenes.json", R"({"scenes": ["scenes/one.json", "scenes/missing.json"]})");
  Write("scenes/one.json", R"({"objects": [{"template": "templates/good.json"}]})");
  // Has neither "object", "objects", "class" nor "scenes", so it is counted as other JSON and adds
  // no error.
  Write("sessions/demo.json", R"({"scene": "scenes/one.json", "steps": []})");
  // Cannot be parsed, so it yields an error but is counted under no kind: there are eight .json
  // files and the counts below add up to seven.
  Write("broken.json", "[1, 2");
  // Shows that files which are not .json are passed over: it appears in no count and no error.
  Write("notes.txt", "not json");

  const AssetReport report = ValidateAssets(root);
  // Needed just to build the display names for the expected errors; the validation is given the
  // folder and not this database.
  AssetDatabase db(root);
  // Faulty files are counted too: good.json and bad.json make two here, and likewise two for
  // settings.
  EXPECT_EQ(report.templates, 2);
  EXPECT_EQ(report.settings, 2);
  EXPECT_EQ(report.scenes, 1);
  EXPECT_EQ(report.sceneLists, 1);
  EXPECT_EQ(report.otherJson, 1);
  // Sorted by path, not by the order of writing. The text "[1, 2" is five characters long, so its
  // end is reported at column 6.
  EXPECT_EQ(
      report.errors,
      (std::vector<std::string>{
          db.DisplayName("broken.json") +
              ": line 1, column 6: syntax error while parsing array - unexpected end of "
              "input; expected ']'",
          db.DisplayName("scenes/scenes.json") + ": /scenes/1: no asset file 'scenes/missing.json'",
          db.DisplayName("settings/bad.json") + ": /title: expected a string, got a number",
          db.DisplayName("templates/bad.json") +
              ": /object/components/0/fields/on: expected a bool, got a number",
      }));
}

}  // namespace
}  // namespace sq
