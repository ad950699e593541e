/*
 * Exercises the container with plain services first, then with factories, then with components
 * copied from templates into a scene. The services and components leave strings in a shared
 * Journal or Trace when they are built, injected or destroyed. The tests compare those strings,
 * the addresses of injected objects and the captured log lines, so they check order and identity
 * as well as values. ContainerFixture gives a test its container and log capture; SceneContainer
 * derives from it, adds a world and makes the basic bindings before the test body runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "packages/di/container.h"
#include "packages/di/factory.h"

namespace sq::di {
namespace {

// ---- Plain services ----------------------------------------------------------------------

struct Settings {
  int value = 0;
};

// Counts constructions and destructions into a shared log.
struct Journal {
  std::vector<std::string> lines;
};

// Needs both a Journal and Settings, so leaving either unbound makes it impossible to build; the
// missing-binding test relies on that.
struct Pacer {
  using Inject = Args<Journal&, Settings&>;
  Pacer(Journal& j, Settings& s) : journal(j), settings(s) { journal.lines.push_back("Pacer+"); }
  // Writes through the reference, so the Journal has to be alive still when the container lets go
  // of its Pacer.
  ~Pacer() { journal.lines.push_back("Pacer-"); }
  Journal& journal;
  Settings& settings;
};

// Three consumers of one Pacer.
struct FlowManager {
  using Inject = Args<Pacer&>;
  explicit FlowManager(Pacer& p) : pacer(p) {}
  Pacer& pacer;
};
struct PrivacyScreen {
  using Inject = Args<Pacer&>;
  explicit PrivacyScreen(Pacer& p) : pacer(p) {}
  Pacer& pacer;
};
// Takes Settings directly as well as through its Pacer, so a binding restricted to Unpacker can
// give it different Settings from those its Pacer holds.
struct Unpacker {
  using Inject = Args<Pacer&, Settings&>;
  Unpacker(Pacer& p, Settings& s) : pacer(p), settings(s) {}
  Pacer& pacer;
  Settings& settings;
};

// Bound with ToNothing in these tests: consumers taking a pointer get null, consumers taking a
// reference can't be built.
struct PromptFactory {};
struct Consent {
  using Inject = Args<PromptFactory*, Journal&>;
  // The pointer parameter makes the factory optional: the constructor still runs when it is null,
  // and the journal line proves it ran.
  Consent(PromptFactory* f, Journal& j) : factory(f) { j.lines.push_back("Consent+"); }
  PromptFactory* factory;
};
struct NeedsPrompt {
  using Inject = Args<PromptFactory&>;
  explicit NeedsPrompt(PromptFactory&) {}
};

// Members die in reverse order of declaration: the container first, then the log capture, the
// settings and the journal. Moving the container up would let its objects outlive what they refer
// to.
struct ContainerFixture : ::testing::Test {
  Journal journal;  // outlives the container, whose objects write to it when they die
  // The 7 reappears in expectations, as in "sub with 7", so changing it breaks those tests.
  Settings settings{7};
  ScopedLogCapture log;
  Container c;

  // Matches whole lines: "Pacer+" counts constructions and leaves "Pacer-" out.
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(journal.lines.begin(), journal.lines.end(), line));
  }
  // Binds the fixture's own objects, so a test can compare an injected reference with &settings.
  void BindBasics(Container& into) {
    into.Bind<Journal>().FromInstance(journal);
    into.Bind<Settings>().FromInstance(settings);
  }
};

TEST_F(ContainerFixture, ASingleInstanceIsMadeOnceForThreeConsumersAndOnlyWhenAsked) {
  c.Install([&](Container& in) {
    BindBasics(in);
    in.Bind<Pacer>().AsSingle();
    in.Bind<FlowManager>().AsSingle().NonLazy();
    in.Bind<PrivacyScreen>().AsSingle();
    in.Bind<Unpacker>().AsSingle();
  });
  EXPECT_EQ(Count("Pacer+"), 1);  // the eager flow manager brought it into being
  PrivacyScreen* privacy = c.Resolve<PrivacyScreen>();
  Unpacker* unpacker = c.Resolve<Unpacker>();
  ASSERT_TRUE(privacy && unpacker);
  EXPECT_EQ(Count("Pacer+"), 1);
  // Comparing addresses shows that the flow manager made at the end of installation and the two
  // consumers made on request share one Pacer.
  EXPECT_EQ(&privacy->pacer, &c.Resolve<FlowManager>()->pacer);
  EXPECT_EQ(&unpacker->pacer, &privacy->pacer);
  EXPECT_EQ(&unpacker->settings, &settings);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ContainerFixture, LazySingleIsNotMadeUntilAsked) {
  c.Install([&](Container& in) {
    BindBasics(in);
    in.Bind<Pacer>().AsSingle();
  });
  EXPECT_EQ(Count("Pacer+"), 0);
  // The first of these two calls makes the Pacer and the other returns the same one, hence a count
  // of 1 below.
  EXPECT_EQ(c.Resolve<Pacer>(), c.Resolve<Pacer>());
  EXPECT_EQ(Count("Pacer+"), 1);
}

// Gets its two references from the arguments of Install<SubInstaller>. It binds the Settings that
// Pacer needs but leaves the Journal to the outer installer, so it depends on both working on the
// same container.
class SubInstaller final : public Installer {
 public:
  SubInstaller(Settings& s, std::vector<std::string>& trace) : settings_(s), trace_(trace) {}
  void InstallBindings(Container& c) override {
    trace_.push_back("sub with " + std::to_string(settings_.value));
    c.Bind<Settings>().FromInstance(settings_);
    c.Bind<Pacer>().AsSingle().NonLazy();
    trace_.push_back(c.Installing() ? "still installing" : "done");
  }

 private:
  Settings& settings_;
  std::vector<std::string>& trace_;
};

class RootInstaller final : public Installer {
 public:
  RootInstaller(Journal& j, Settings& s, std::vector<std::string>& trace)
      : journal_(j), settings_(s), trace_(trace) {}
  void InstallBindings(Container& c) override {
    c.Bind<Journal>().FromInstance(journal_);
    c.Install<SubInstaller>(settings_, trace_);
    // Reads 0 although the sub-installer has already bound Pacer as NonLazy: the end of a nested
    // installer doesn't trigger eager creation, the end of the outermost one does.
    trace_.push_back("after sub, pacers " + std::to_string(journal_.lines.size()));
    c.Bind<FlowManager>().NonLazy();  // constructible classes start as single instances
  }

 private:
  Journal& journal_;
  Settings& settings_;
  std::vector<std::string>& trace_;
};

TEST_F(ContainerFixture, SubInstallersGetTheirParameterAndEagerObjectsWaitForTheEnd) {
  std::vector<std::string> trace;
  c.Install<RootInstaller>(journal, settings, trace);
  EXPECT_EQ(trace,
            (std::vector<std::string>{"sub with 7", "still installing", "after sub, pacers 0"}));
  // Pacer is eager itself and is also needed by the eager FlowManager, yet it is built once.
  EXPECT_EQ(Count("Pacer+"), 1);
  EXPECT_EQ(&c.Resolve<FlowManager>()->pacer.settings, &settings);
}

TEST_F(ContainerFixture, BindingToNothingGivesNullToPointersAndRefusesReferences) {
  c.Install([&](Container& in) {
    BindBasics(in);
    in.Bind<PromptFactory>().ToNothing();
    in.Bind<Consent>().AsSingle().NonLazy();
    in.Bind<NeedsPrompt>().AsSingle();
  });
  ASSERT_NE(c.Resolve<Consent>(), nullptr);
  EXPECT_EQ(c.Resolve<Consent>()->factory, nullptr);
  EXPECT_EQ(c.Resolve<PromptFactory>(), nullptr);
  // Has to come before NeedsPrompt is resolved, since that refusal logs an error. Up to here, null
  // for a pointer or for a direct Resolve counts as normal.
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(c.Resolve<NeedsPrompt>(), nullptr);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_NE(log.Lines()[0].message.find("PromptFactory is bound to nothing"), std::string::npos);
}

TEST_F(ContainerFixture, AMissingBindingRefusesTheConsumerAndItsConsumersWithoutCrashing) {
  c.Install([&](Container& in) {
    in.Bind<Journal>().FromInstance(journal);  // Settings is missing
    in.Bind<Pacer>().AsSingle();
    in.Bind<FlowManager>().AsSingle().NonLazy();
  });
  // The failure travels up: without Settings there is no Pacer, and without a Pacer no
  // FlowManager.
  EXPECT_EQ(c.Resolve<FlowManager>(), nullptr);
  EXPECT_EQ(Count("Pacer+"), 0);
  const auto lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  // The first line names the root cause, the missing type and its direct consumer, not the
  // FlowManager that was asked for. The text includes the full namespaces, so moving these structs
  // changes it.
  EXPECT_EQ(lines[0].message,
            "No binding of sq::di::(anonymous namespace)::Settings (needed by "
            "sq::di::(anonymous namespace)::Pacer)");
  for (const auto& l : lines) EXPECT_EQ(l.level, LogLevel::Error);
  // Adding the binding later lets the object be made on the next request.
  c.Bind<Settings>().FromInstance(settings);
  // A failed attempt isn't remembered: the same FlowManager binding that gave null succeeds once
  // Settings exists.
  EXPECT_NE(c.Resolve<FlowManager>(), nullptr);
}

TEST_F(ContainerFixture, ARestrictedBindingIsSeenOnlyByItsConsumer) {
  Settings special{42};
  c.Install([&](Container& in) {
    BindBasics(in);
    // Sits beside the general Settings binding without counting as a duplicate, which the empty
    // log at the end confirms.
    in.Bind<Settings>().FromInstance(special).WhenInjectedInto<Unpacker>();
    in.Bind<Pacer>().AsSingle();
    in.Bind<Unpacker>().AsSingle();
  });
  EXPECT_EQ(&c.Resolve<Unpacker>()->settings, &special);
  EXPECT_EQ(&c.Resolve<Pacer>()->settings, &settings);
  // A direct request has no consumer, so the restricted binding doesn't apply and the general one
  // answers.
  EXPECT_EQ(c.Resolve<Settings>(), &settings);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ContainerFixture, RebindReplacesEveryEarlierBindingAndKeepsMadeObjectsAlive) {
  Settings second{2};
  c.Install([&](Container& in) {
    BindBasics(in);
    in.Bind<Settings>().FromInstance(second).WhenInjectedInto<Unpacker>();
    in.Bind<Pacer>().AsSingle();
  });
  Pacer* first = c.Resolve<Pacer>();
  c.Rebind<Pacer>().AsSingle();
  Pacer* replaced = c.Resolve<Pacer>();
  EXPECT_NE(first, replaced);
  // Replacing the binding doesn't destroy what the old one made, so references held by earlier
  // consumers stay valid.
  EXPECT_EQ(first->settings.value, 7);  // still alive
  Settings third{3};
  // Drops both Settings bindings, the general one and the one restricted to Unpacker. Had the
  // latter survived, the Unpacker below would get the value 2 instead of 3.
  c.Rebind<Settings>().FromInstance(third);
  EXPECT_EQ(c.Resolve<Settings>(), &third);
  c.Bind<Unpacker>().AsSingle();
  EXPECT_EQ(&c.Resolve<Unpacker>()->settings, &third);  // the restricted one was dropped too
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ContainerFixture, BindingATypeTwiceIsReportedAndTheLaterWins) {
  Settings other{9};
  c.Bind<Settings>().FromInstance(settings);
  c.Bind<Settings>().FromInstance(other);
  EXPECT_EQ(c.Resolve<Settings>(), &other);
  // One error covers the pair of bindings, and its text carries the count.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].message.find("bound 2 times"), std::string::npos);
}

// Declared ahead because Egg's Args and constructor name it before its definition; a reference
// needs no complete type.
struct Chicken;
struct Egg {
  using Inject = Args<Chicken&>;
  explicit Egg(Chicken&) {}
};
struct Chicken {
  using Inject = Args<Egg&>;
  explicit Chicken(Egg&) {}
};

TEST_F(ContainerFixture, ACircularDependencyIsReportedNotRecursedForever) {
  c.Bind<Egg>();
  c.Bind<Chicken>();
  // Making Egg asks for Chicken, which asks for Egg again while the first is unfinished. The
  // container gives up with null there instead of recursing.
  EXPECT_EQ(c.Resolve<Egg>(), nullptr);
  bool sawCycle = false;
  // Searches all the lines, so the test doesn't depend on where the cycle is reported among other
  // errors.
  for (const auto& l : log.Lines()) sawCycle |= l.message.find("Circular") != std::string::npos;
  EXPECT_TRUE(sawCycle);
}

// Records its death but not its construction, so the journal in the order test holds destructions
// alone.
struct Named {
  Named(Journal& j, std::string n) : journal(j), name(std::move(n)) {}
  ~Named() { journal.lines.push_back(name + "-"); }
  Journal& journal;
  std::string name;
};
struct First : Named {
  using Inject = Args<Journal&>;
  explicit First(Journal& j) : Named(j, "First") {}
};
struct Second : Named {
  using Inject = Args<Journal&, First&>;
  // The unnamed First& is there to force First into existence before this constructor can run.
  Second(Journal& j, First&) : Named(j, "Second") {}
};

TEST_F(ContainerFixture, OwnedObjectsDieInReverseOrderOfCreation) {
  {
    // Lives in an inner scope so that its objects are gone before the journal is checked.
    Container scoped;
    scoped.Bind<Journal>().FromInstance(journal);
    // Second is bound before First on purpose. Resolving Second creates First, then Second, so
    // reverse creation order gives "Second-", "First-", while reverse binding order would give the
    // opposite.
    scoped.Bind<Second>();
    scoped.Bind<First>();
    scoped.Resolve<Second>();
  }
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"Second-", "First-"}));
}

struct Network {
  // Lets an implementation be destroyed correctly through a pointer to the interface.
  virtual ~Network() = default;
  virtual int Fill() const = 0;
};
struct HouseNetwork final : Network {
  int Fill() const override { return 80; }
};

TEST_F(ContainerFixture, InterfacesBindToImplementationsAndMethods) {
  c.Bind<Network>().AsSingle<HouseNetwork>();
  EXPECT_EQ(c.Resolve<Network>()->Fill(), 80);
  int calls = 0;
  c.Bind<Settings>().FromMethod([&](Container&) {
    ++calls;
    return std::make_unique<Settings>(Settings{5});
  });
  EXPECT_EQ(c.Resolve<Settings>()->value, 5);
  EXPECT_EQ(c.Resolve<Settings>()->value, 5);
  // Two requests ran the method once: its product is kept and handed out again, as with a single
  // instance.
  EXPECT_EQ(calls, 1);
}

// ---- Factories -----------------------------------------------------------------------------

struct Toy {
  std::string name;
};
// Lists Toy among its dependencies although no test binds one; it has to arrive through the
// factory's Create.
struct Gift {
  using Inject = Args<Toy&, Settings&>;
  Gift(Toy& t, Settings& s) : toy(t), settings(s) {}
  Toy& toy;
  Settings& settings;
  // Inherits the base's Inject as well as its constructor, which is how the container knows to
  // pass itself in. The base is written di::Factory because plain Factory means this nested class
  // here.
  class Factory : public di::Factory<Gift, Toy> {
    using di::Factory<Gift, Toy>::Factory;
  };
};

TEST_F(ContainerFixture, AFactoryPassesItsParameterToTheProductOnly) {
  c.Install([&](Container& in) {
    BindBasics(in);
    in.Bind<Gift::Factory>().AsSingle();
  });
  // Declared before the gifts, which keep references to them and are therefore destroyed first.
  Toy bear{"Bear"}, frog{"Frog"};
  Gift::Factory* factory = c.Resolve<Gift::Factory>();
  ASSERT_NE(factory, nullptr);
  std::unique_ptr<Gift> a = factory->Create(bear);
  std::unique_ptr<Gift> b = factory->Create(frog);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->toy.name, "Bear");
  EXPECT_EQ(b->toy.name, "Frog");
  EXPECT_EQ(&a->settings, &settings);
  EXPECT_FALSE(c.HasBinding<Toy>());  // nothing stays bound
  // Gives null without logging, so the empty-log check that follows still holds.
  EXPECT_EQ(c.TryResolve<Toy>(), nullptr);
  EXPECT_TRUE(log.Lines().empty());
}

// ---- Components and templates ----------------------------------------------------------------

using Trace = std::vector<std::string>;

// Records the two stages of its life: Construct, when the container injects it, and OnCreate, when
// the scene starts it. The name tells apart several views in one trace.
class View : public Component, public Injectable<View> {
 public:
  explicit View(std::string name = "view") : name_(std::move(name)) {}
  void Construct(Trace& trace, Pacer& pacer, PromptFactory* optional) {
    trace_ = &trace;
    pacer_ = &pacer;
    optional_ = optional;
    trace.push_back(name_ + ":Construct");
  }
  Pacer* pacer_ = nullptr;
  PromptFactory* optional_ = nullptr;
  int constructs = 0;

 protected:
  void OnCreate() override {
    // Without injection trace_ stays null and nothing is written, so an empty trace doesn't prove
    // that OnCreate was skipped.
    if (trace_) trace_->push_back(name_ + ":Create");
  }

 private:
  std::string name_;
  Trace* trace_ = nullptr;
};

// Not Injectable: left alone by the container.
class Plain : public Component {};

// Builds more of the tree through the container while it is being injected.
class Gallery : public Component, public Injectable<Gallery> {
 public:
  void Construct(Container& c, Template& tile) {
    // Runs in the middle of the gallery's own injection and puts the new copy under it, in the
    // very tree the outer call is working through.
    tiles.push_back(c.InstantiateTemplate(tile, &Object()));
  }
  std::vector<SceneObject*> tiles;
};

class Tile : public Component, public Injectable<Tile> {
 public:
  void Construct(Trace& trace) {
    // Counts calls so that a second injection of the same tile shows up as 2.
    ++constructs;
    trace.push_back("tile:Construct");
  }
  int constructs = 0;
};

// Mixes both sources: the Toy comes from the factory's Create, the Settings from a binding.
class Unpack : public Component, public Injectable<Unpack> {
 public:
  void Construct(Toy& toy, Settings& s) {
    this->toy = &toy;
    settings = &s;
  }
  Toy* toy = nullptr;
  Settings* settings = nullptr;
  class Factory : public TemplateFactory<Unpack, Toy> {
    using TemplateFactory<Unpack, Toy>::TemplateFactory;
  };
};

// Members added here die before those of ContainerFixture, so the container outlives the world,
// the trace and the template. Whatever a container-owned object touches in its destructor, as
// Pacer does the journal, belongs in the base.
struct SceneContainer : ContainerFixture {
  World world;
  // Initialised from world, so it must stay declared after it.
  Scene& scene = world.CurrentScene();
  Trace trace;
  // Builds each copy: a root with a Plain and a View, plus a child with its own View. The child is
  // switched off before its View is added, so that view gets no OnCreate until a test activates
  // the child.
  CodeTemplate viewTemplate{"HomeView", [](SceneObject& root) {
                              root.AddComponent<Plain>();
                              root.AddComponent<View>("root");
                              SceneObject& child = root.GetScene().CreateObject("Child", &root);
                              child.SetActive(false);
                              child.AddComponent<View>("child");
                            }};

  SceneContainer() {
    // Template copies need a scene to be made in; without this call they are refused, as the last
    // test shows.
    c.SetScene(&scene);
    BindBasics(c);
    c.Bind<Trace>().FromInstance(trace);
    c.Bind<Pacer>().AsSingle();
    c.Bind<PromptFactory>().ToNothing();
  }
};

TEST_F(SceneContainer, TemplateCopiesAreInjectedBeforeAnyCreateIncludingInactiveChildren) {
  SceneObject* copy = c.InstantiateTemplate(viewTemplate);
  ASSERT_NE(copy, nullptr);
  // Both Construct lines come before the first Create. The inactive child is injected too, but its
  // Create is absent until SetActive below.
  EXPECT_EQ(trace, (Trace{"root:Construct", "child:Construct", "root:Create"}));
  View* root = copy->GetComponent<View>();
  EXPECT_EQ(root->pacer_, c.Resolve<Pacer>());
  EXPECT_EQ(root->optional_, nullptr);
  copy->FindChild("Child")->SetActive(true);
  EXPECT_EQ(trace.back(), "child:Create");
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SceneContainer, AComponentWithAMissingDependencyIsNotConstructed) {
  // Removes the binding made in the fixture's constructor, leaving the view's Construct without
  // one of its arguments.
  c.Unbind<Pacer>();
  View* view = c.InstantiateTemplateForComponent<View>(viewTemplate, nullptr);
  // The copy is still made and its component returned; just the injection is left out, so callers
  // can receive a view whose fields are unset.
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->pacer_, nullptr);
  EXPECT_TRUE(trace.empty());
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_NE(log.Lines()[0].message.find("No binding of"), std::string::npos);
}

TEST_F(SceneContainer, ASingleFromANewTemplateCopyIsOneCopyUnderItsParent) {
  SceneObject& viewContainer = scene.CreateObject("UIViewContainer");
  c.Bind<View>().FromComponentInNewTemplate(viewTemplate, &viewContainer);
  View* a = c.Resolve<View>();
  View* b = c.Resolve<View>();
  View* d = c.Resolve<View>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, d);
  // Three requests left one child: the copy was made once and shared.
  EXPECT_EQ(viewContainer.Children().size(), 1u);
  EXPECT_EQ(a->Object().Parent(), &viewContainer);
  EXPECT_EQ(a->Object().Name(), "HomeView");
  EXPECT_EQ(a->pacer_, c.Resolve<Pacer>());
}

TEST_F(SceneContainer, EagerTemplateCopiesAppearWhenInstallationEnds) {
  c.Install([&](Container& in) {
    in.Bind<View>().FromComponentInNewTemplate(viewTemplate).NonLazy();
    // Checked inside the installer: the eager binding exists by now, but its copy is not in the
    // scene yet.
    EXPECT_EQ(scene.Find("HomeView"), nullptr);
  });
  EXPECT_NE(scene.Find("HomeView"), nullptr);
}

TEST_F(SceneContainer, ADestroyedBoundComponentReadsAsNull) {
  c.Bind<View>().FromComponentInNewTemplate(viewTemplate);
  View* view = c.Resolve<View>();
  ASSERT_NE(view, nullptr);
  scene.Destroy(view->Object());
  world.Step(1.0 / 60);
  // The binding remembers that it already made its copy, so it answers null after the destruction
  // rather than building a replacement.
  EXPECT_EQ(c.Resolve<View>(), nullptr);
  EXPECT_EQ(scene.Find("HomeView"), nullptr);  // and no second copy was made
}

TEST_F(SceneContainer, HierarchyBindingsFindInactiveObjects) {
  SceneObject& camera = scene.CreateObject("MainCamera");
  camera.SetActive(false);
  Plain& component = camera.AddComponent<Plain>();
  c.Bind<Plain>().FromComponentInHierarchy();
  EXPECT_EQ(c.Resolve<Plain>(), &component);
  c.Bind<Tile>().FromComponentInHierarchy();
  EXPECT_EQ(c.Resolve<Tile>(), nullptr);
  // The single error belongs to Tile, which is nowhere in the scene; finding Plain on the inactive
  // camera logged nothing.
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(SceneContainer, ANewComponentOnANewObjectIsInjectedBeforeCreate) {
  // Made outside any Install, so the eager object appears at once, and the scene finds it before
  // anything is resolved.
  c.Bind<View>().FromNewComponentOnNewObject("AsyncProcessor").NonLazy();
  SceneObject* object = scene.Find("AsyncProcessor");
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->ActiveSelf());
  EXPECT_EQ(object->GetComponent<View>(), c.Resolve<View>());
  // "view" is the default name from View's constructor, as the container supplies no name of its
  // own.
  EXPECT_EQ(trace, (Trace{"view:Construct", "view:Create"}));
}

TEST_F(SceneContainer, ObjectsBuiltDuringInjectionAreInjectedOnce) {
  CodeTemplate tile("Tile", [](SceneObject& root) { root.AddComponent<Tile>(); });
  CodeTemplate gallery("Gallery", [](SceneObject& root) { root.AddComponent<Gallery>(); });
  // Restricted to Gallery, whose Construct asks for a Template&; the gallery's own template is
  // passed to the call directly and needs no binding.
  c.Bind<Template>().FromInstance(tile).WhenInjectedInto<Gallery>();
  Gallery* g = c.InstantiateTemplateForComponent<Gallery>(gallery, nullptr);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->tiles.size(), 1u);
  EXPECT_EQ(g->tiles[0]->Parent(), &g->Object());
  // The nested call injected the tile as it was made, and the outer pass over the gallery's tree
  // must not inject it again.
  EXPECT_EQ(g->tiles[0]->GetComponent<Tile>()->constructs, 1);
}

TEST_F(SceneContainer, ATemplateFactoryHandsItsParameterToTheNewComponent) {
  CodeTemplate unpacker("Unpacker", [](SceneObject& root) { root.AddComponent<Unpack>(); });
  // The consumer named here is the nested Factory, not Unpack, since the factory is what takes the
  // Template&.
  c.Bind<Template>().FromInstance(unpacker).WhenInjectedInto<Unpack::Factory>();
  c.Bind<Unpack::Factory>().AsSingle();
  Toy bear{"Bear"}, frog{"Frog"};
  Unpack* a = c.Resolve<Unpack::Factory>()->Create(bear);
  Unpack* b = c.Resolve<Unpack::Factory>()->Create(frog);
  ASSERT_TRUE(a && b);
  // The factory is a single instance, but its products are not: each Create makes a new copy.
  EXPECT_NE(a, b);
  EXPECT_EQ(a->toy, &bear);
  EXPECT_EQ(b->toy, &frog);
  EXPECT_EQ(a->settings, &settings);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SceneContainer, WithoutASceneTemplatesAreRefusedWithAnError) {
  // A separate container, as the fixture's already has a scene. The log capture isn't tied to
  // either, so it sees this one's error.
  Container sceneless;
  EXPECT_EQ(sceneless.InstantiateTemplate(viewTemplate), nullptr);
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace sq::di
