/*
 * Makes the effect components known to a type registry by name, each with the fields and methods
 * exposed under a string key. Plain members use the two-argument Field; members holding a shared
 * asset pointer also pass a description of the expected value and a reader that fills the pointer.
 * RegisterEffectTypes runs this list first and then adds the classic deformer's types, so one call
 * covers both. The keys repeat the members' spelling, but the compiler checks only the member
 * pointers: a renamed member fails to build here, while a changed key does not.
 */
#include "effects/effect_types.h"

#include <functional>
#include <memory>
#include <vector>

#include "effects/background_controller.h"
#include "effects/bloom_controller.h"
#include "effects/classic/classic_types.h"
#include "effects/fps_display.h"
#include "effects/light_button.h"
#include "effects/lightning_arc.h"
#include "effects/main_camera.h"
#include "effects/material_in_out.h"
#include "effects/menu_controller.h"
#include "effects/move.h"
#include "effects/ping_material.h"
#include "effects/press_markers.h"
#include "effects/slide_animation.h"
#include "effects/test.h"
#include "effects/vertex_drawer.h"
#include "engine/assets/registry.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

// Taking a pointer to a member needs access to it. With the whole list inside one named struct, a
// class can open non-public members to it with a single friend declaration.
struct EffectTypes {
  static void Register(sq::TypeRegistry& registry) {
    using sq::ComponentType;
    using sq::Material;
    using MaterialPtr = std::shared_ptr<Material>;
    // The explicit template argument states the member's pointer type, and the reader is chosen
    // for the asset behind it: Material for the first two fields, Mesh for the third.
    ComponentType<VertexDrawer>(registry, "VertexDrawer")
        .Field<MaterialPtr>("initMaterial", "a material's asset path",
                            sq::SharedAssetReader<Material>(), &VertexDrawer::initMaterial)
        .Field<MaterialPtr>("mat", "a material's asset path", sq::SharedAssetReader<Material>(),
                            &VertexDrawer::mat)
        .Field<std::shared_ptr<sq::Mesh>>("mesh", "a mesh's asset path (.glb, .gltf, .obj)",
                                          sq::SharedAssetReader<sq::Mesh>(), &VertexDrawer::mesh)
        .Method("SetSize", &VertexDrawer::SetSize);
    ComponentType<PressMarkers>(registry, "PressMarkers")
        .Field("drawer", &PressMarkers::drawer)
        .Field("size", &PressMarkers::size)
        .Field("shown", &PressMarkers::shown);
    // Methods are registered through member pointers as well. Adding an overload of RandomizeLine
    // or Decay would make its expression ambiguous until a cast picks one.
    ComponentType<LightningArc>(registry, "LightningArc")
        .Field("m_LineRenderer", &LightningArc::m_LineRenderer)
        .Field("m_DistancePerSegment", &LightningArc::m_DistancePerSegment)
        .Field("m_StartPoint", &LightningArc::m_StartPoint)
        .Field("m_EndPoint", &LightningArc::m_EndPoint)
        .Field("m_DecaySpeed", &LightningArc::m_DecaySpeed)
        .Method("RandomizeLine", &LightningArc::RandomizeLine)
        .Method("Decay", &LightningArc::Decay);
    ComponentType<PingMaterial>(registry, "PingMaterial")
        .Field("meshRenderer", &PingMaterial::meshRenderer)
        .Field<MaterialPtr>("pingToMaterial", "a material's asset path",
                            sq::SharedAssetReader<Material>(), &PingMaterial::pingToMaterial)
        .Field("pingTime", &PingMaterial::pingTime)
        .Method("DoPing", &PingMaterial::DoPing);
    // Both materials are shared pointers read from asset paths, while target and the two times go
    // through the plain form.
    ComponentType<MaterialInOut>(registry, "MaterialInOut")
        .Field("target", &MaterialInOut::target)
        .Field<MaterialPtr>("defaultMaterial", "a material's asset path",
                            sq::SharedAssetReader<Material>(), &MaterialInOut::defaultMaterial)
        .Field<MaterialPtr>("downMaterial", "a material's asset path",
                            sq::SharedAssetReader<Material>(), &MaterialInOut::downMaterial)
        .Field("inTime", &MaterialInOut::inTime)
        .Field("outTime", &MaterialInOut::outTime)
        .Method("Play", &MaterialInOut::Play);
    using Sprites = std::vector<std::shared_ptr<const sq::Texture>>;
    // Most of these members use the plain form. The sprites are a vector of shared pointers, so a
    // custom reader converts them from a list of asset references.
    ComponentType<SlideAnimation>(registry, "SlideAnimation")
        .Field("button", &SlideAnimation::button)
        .Field("image", &SlideAnimation::image)
        .Field("audio", &SlideAnimation::audio)
        .Field("waitTime", &SlideAnimation::waitTime)
        .Field<Sprites>(
            "sprites", "a list of texture asset paths",
            [](const nlohmann::json& j, Sprites* target, sq::FieldReader& r) {
              // The list is first read as texture references, reusing the codec for that type
              // instead of parsing the JSON by hand.
              std::vector<sq::AssetRef<sq::Texture>> refs;
              sq::FieldCodec<std::vector<sq::AssetRef<sq::Texture>>>::Read(j, refs, r);
              // The check comes after the read, so a null target still has its JSON passed through
              // the codec with `r`, but nothing is stored.
              if (!target) return;
              // Clearing first makes a repeated read replace the sprites instead of appending to
              // them. Each reference then adds one entry, in list order.
              target->clear();
              for (const auto& ref : refs) target->push_back(ref.Shared());
            },
            &SlideAnimation::sprites);
    ComponentType<MenuController>(registry, "MenuController")
        .Field("moveSpeed", &MenuController::moveSpeed);
    ComponentType<Move>(registry, "Move").Field("speed", &Move::speed).Field("Tiles", &Move::Tiles);
    ComponentType<FPSDisplay>(registry, "FPSDisplay").Field("shown", &FPSDisplay::shown);
    ComponentType<Test>(registry, "Test").Field("path", &Test::path);

    using Settings = BloomController::BloomSettings;
    // BloomSettings is a plain record nested in BloomController, not a component, so it goes
    // through RecordType and carries the outer class in its registered name.
    sq::RecordType<Settings>(registry, "BloomController.BloomSettings")
        .Field("BlurAmount", &Settings::BlurAmount)
        .Field("BloomColor", &Settings::BloomColor)
        .Field("BloomAmount", &Settings::BloomAmount)
        .Field("BloomThreshold", &Settings::BloomThreshold);
    ComponentType<BloomController>(registry, "BloomController")
        .Field("bloom", &BloomController::bloom)
        .Method("Enable", &BloomController::Enable)
        .Method("Disable", &BloomController::Disable);
    ComponentType<MainCamera>(registry, "MainCamera")
        .Field("camera", &MainCamera::camera)
        .Field("bloomController", &MainCamera::bloomController);
    ComponentType<BackgroundController>(registry, "BackgroundController")
        .Field("canvas", &BackgroundController::canvas)
        .Field("image", &BackgroundController::image)
        .Field("lightColor", &BackgroundController::lightColor)
        .Field("darkColor", &BackgroundController::darkColor)
        .Method("ToDark", &BackgroundController::ToDark)
        .Method("ToLight", &BackgroundController::ToLight);
    using Sprite = std::shared_ptr<const sq::Texture>;
    // The sprites point to const textures, so the reader also takes the pointer type as a second
    // template argument; the material readers above name only the asset type.
    ComponentType<LightButton>(registry, "LightButton")
        .Field("squeezerRenderer", &LightButton::squeezerRenderer)
        .Field("button", &LightButton::button)
        .Field<Sprite>("onSprite", "a texture asset path",
                       sq::SharedAssetReader<sq::Texture, Sprite>(), &LightButton::onSprite)
        .Field<Sprite>("offSprite", "a texture asset path",
                       sq::SharedAssetReader<sq::Texture, Sprite>(), &LightButton::offSprite)
        .Field("bloomSettings", &LightButton::bloomSettings)
        .Field("isLightOn", &LightButton::isLightOn);
  }
};

void RegisterEffectTypes(sq::TypeRegistry& registry) {
  EffectTypes::Register(registry);
  // The classic types keep their own list, so a new field of Squeezer or ClassicTouchController
  // belongs there and not in EffectTypes.
  RegisterClassicTypes(registry);
}
