/*
 * Checks which template a DynamicPrefab yields, and the exact log lines it writes on the way,
 * against real JSON files in a temporary folder. The fixture writes the files and opens a database
 * on them, Make builds a reference with a path, a direct template or both, and a log capture
 * records what GetPrefab reports. Two tests at the end need no fixture: one reads the build
 * markers, the other loads a settings asset from a folder of its own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/build_pipeline_settings.h"
#include "core/core_types.h"
#include "core/dynamic_prefab.h"
#include "engine/assets/registry.h"
#include "engine/log/log.h"

namespace {

namespace fs = std::filesystem;
using Ostvale::GameCore::DynamicPrefab;

class PreviewProbe : public sq::Component {};
class OtherProbe : public sq::Component {};
// Initializing these constants registers the probe types before main runs, so the names are known
// by the time a template mentions them.
const auto kPreviewProbe = sq::ComponentType<PreviewProbe>(sq::TypeRegistry::Global(), "PreviewProbe");
const auto kOtherProbe = sq::ComponentType<OtherProbe>(sq::TypeRegistry::Global(), "OtherProbe");

// An assets folder with two templates: "bear" whose root carries a PreviewProbe, and "plain"
// whose root carries none.
class DynamicPrefabTest : public ::testing::Test {
 protected:
  // The comma expression creates the folder before the database is constructed on it. The process
  // id in the name keeps test binaries running at once apart.
  DynamicPrefabTest()
      : root_(fs::temp_directory_path() / ("squish-core-" + std::to_string(getpid()))),
        db_((fs::create_directories(root_ / "toys"), root_)) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(root_ / "toys/bear.json")
        << R"({"object": {"components": [{"type": "PreviewProbe"}]}})";
    std::ofstream(root_ / "toys/plain.json") << R"({"object": {"components": [{"type": "OtherProbe"}]}})";
    // Loaded here, before a test body starts its capture, so this load adds no lines to the logs
    // compared below.
    direct_ = db_.Get<sq::Template>("toys/plain.json");
  }
  ~DynamicPrefabTest() override { fs::remove_all(root_); }

  template <typename T>
  DynamicPrefab<T> Make(std::string path, bool direct) {
    // Fields not set here keep their defaults, which is why the expected logs say isDynamic :
    // true.
    DynamicPrefab<T> p;
    p.prefabID = "toy-1";
    p.prefabPath = std::move(path);
    if (direct) p.buildPrefab = sq::AssetRef<sq::Template>("toys/plain.json", direct_);
    return p;
  }

  static std::vector<std::string> Messages(const sq::ScopedLogCapture& log) {
    std::vector<std::string> out;
    for (const sq::LogLine& l : log.Lines()) out.push_back(l.message);
    return out;
  }

  // Members are initialized in the order declared, so root_ has to stay ahead of db_, whose
  // initializer uses it.
  fs::path root_;
  sq::AssetDatabase db_;
  std::shared_ptr<sq::Template> direct_;
};

TEST_F(DynamicPrefabTest, LoadsByPathBeforeTheDirectReferenceAndLogsEachStep) {
  struct Case {
    const char* what;
    std::string path;
    bool direct;
    const char* yields;  // template name, or "" for none
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"path and direct reference: the path wins", "toys/bear", true, "bear",
       {" prefabID: toy-1, isDynamic : true  prefabPath : toys/bear,  buildPrefab : plain",
        "DP Load from resource toys/bear"}},
      {"no path: the direct reference", "", true, "plain",
       {" prefabID: toy-1, isDynamic : true  prefabPath : ,  buildPrefab : plain",
        "DP Build prefab. Type: SceneObject, Name: plain"}},
      {"neither", "", false, "",
       {" prefabID: toy-1, isDynamic : true  prefabPath : ,  buildPrefab : null",
        "DP return null"}},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps the lines of earlier cases out of the comparison.
    sq::ScopedLogCapture log;
    const auto prefab = Make<sq::SceneObject>(c.path, c.direct);
    const auto got = prefab.GetPrefab(db_);
    EXPECT_EQ(got ? got->Name() : "", c.yields) << c.what;
    EXPECT_EQ(Messages(log), c.log) << c.what;
    for (const sq::LogLine& l : log.Lines()) EXPECT_EQ(l.level, sq::LogLevel::Info) << c.what;
  }
}

TEST_F(DynamicPrefabTest, AComponentKindYieldsOnlyTemplatesWhoseRootCarriesIt) {
  {
    sq::ScopedLogCapture log;
    const auto got = Make<PreviewProbe>("toys/bear", false).GetPrefab(db_);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Name(), "bear");
  }
  {
    sq::ScopedLogCapture log;
    // The file exists, but its root carries only an OtherProbe. The direct reference is set as
    // well, to show that a rejected path doesn't fall back to it.
    EXPECT_FALSE(Make<PreviewProbe>("toys/plain", true).GetPrefab(db_));
    EXPECT_EQ(log.Lines().back().level, sq::LogLevel::Warning);
  }
  {
    sq::ScopedLogCapture log;
    EXPECT_FALSE(Make<PreviewProbe>("toys/missing", true).GetPrefab(db_))
        << "a path that names nothing does not fall back to the direct reference";
    // A missing file ends in an error, while a template of the wrong kind, above, gives only a
    // warning.
    EXPECT_EQ(log.Lines().back().level, sq::LogLevel::Error);
  }
  sq::ScopedLogCapture log;
  Make<PreviewProbe>("", true).GetPrefab(db_);
  // The kind appears under its registered name, which KindName finds in the global registry.
  EXPECT_EQ(Messages(log).back(), "DP Build prefab. Type: PreviewProbe, Name: plain");
}

TEST_F(DynamicPrefabTest, EveryCallLogsAgain) {
  sq::ScopedLogCapture log;
  const auto prefab = Make<sq::SceneObject>("", true);
  prefab.GetPrefab(db_);
  prefab.Prefab(db_);
  // Two calls with two lines each, the fields and the build line; Prefab only forwards to
  // GetPrefab, so it logs just the same.
  EXPECT_EQ(log.Lines().size(), 4u);
}

TEST(BuildSteps, DynamicPrefabNamesItsBuildFunctionsAndOtherTypesNone) {
  using Main::Scripts::BuildPipeline::BuildStepsOf;
  const auto steps = BuildStepsOf<DynamicPrefab<PreviewProbe>>();
  ASSERT_EQ(steps.size(), 2u);
  // The order matters: the marker for before the build comes first, then the one for after it.
  EXPECT_NE(dynamic_cast<const Ostvale::GameCore::PreBuildAttribute*>(steps[0]), nullptr);
  EXPECT_EQ(steps[0]->FunctionName(), "PrepareBuild");
  EXPECT_NE(dynamic_cast<const Main::Scripts::BuildPipeline::PostBuildAttribute*>(steps[1]),
            nullptr);
  EXPECT_EQ(steps[1]->FunctionName(), "PostBuild");
  // PreviewProbe has no BuildSteps function, so the concept fails and the empty span is returned.
  EXPECT_TRUE(BuildStepsOf<PreviewProbe>().empty());
}

TEST(BuildPipelineSettings, ReadsFromItsFileAndDescribesItself) {
  const fs::path root = fs::temp_directory_path() / ("squish-core-bp-" + std::to_string(getpid()));
  fs::create_directories(root);
  std::ofstream(root / "bp.json") << R"({"class": "BuildPipelineSettings",
      "scanAllAssetsInProject": true, "ObjectToScan": ["toys/a.json", "toys/b.json"]})";
  // The class has to be registered before the load, since the file names it by its registered
  // string.
  Ostvale::GameCore::RegisterCoreTypes(sq::TypeRegistry::Global());
  sq::AssetDatabase db(root);
  auto settings = db.Get<Main::Scripts::BuildPipeline::BuildPipelineSettings>("bp.json");
  // Removed ahead of the assertions, because a failing ASSERT_TRUE returns at once and would leave
  // the folder behind.
  fs::remove_all(root);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->ToString(), "ScanAllAssetsInProject: true. Objects to scan 2 ");
}

}  // namespace
