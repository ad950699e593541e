/*
 * Tells the type registry which classes, and which of their members, can be filled from asset
 * files. RegisterMonetisationTypes is the single entry point and must run before such assets are
 * loaded.
 */
#include "monetisation/monetisation_types.h"

#include "engine/assets/registry.h"
#include "monetisation/advertisement_settings.h"
#include "monetisation/app_tracking_transparency_view.h"
#include "monetisation/async_processor.h"
#include "monetisation/gdpr_view.h"
#include "monetisation/privacy_policy_view.h"

// The classes name this struct as a friend, which lets it take pointers to their private members
// without public setters.
struct MonetisationFields {
  static void Register(sq::TypeRegistry& registry) {
    // Registered as a plain record, since it sits inside another asset; the types below are
    // components attached to scene objects. The strings are the names known to the registry, so
    // renaming a member does not require changing its string.
    sq::RecordType<AdvertisementSettings>(registry, "AdvertisementSettings")
        .Field("skipAdvsBeforeToyCount", &AdvertisementSettings::skipAdvsBeforeToyCount)
        .Field("skipAdvsGameGalleryCount", &AdvertisementSettings::skipAdvsGameGalleryCount)
        .Field("advLoadingTime", &AdvertisementSettings::advLoadingTime);
    sq::ComponentType<AsyncProcessor>(registry, "AsyncProcessor");
    sq::ComponentType<GdprView>(registry, "GdprView")
        .Field("personalBtn", &GdprView::personalBtn)
        .Field("randomBtn", &GdprView::randomBtn);
    sq::ComponentType<AppTrackingTransparencyView>(registry, "AppTrackingTransparencyView")
        .Field("okBtn", &AppTrackingTransparencyView::okBtn);
    sq::ComponentType<AppTrackingTransparencyExample>(registry, "AppTrackingTransparencyExample");
    sq::ComponentType<PrivacyPolicyView>(registry, "PrivacyPolicyView")
        .Field("fadeTime", &PrivacyPolicyView::fadeTime)
        .Field("canvasGroup", &PrivacyPolicyView::canvasGroup)
        .Field("acceptToggle", &PrivacyPolicyView::acceptToggle)
        .Field("acceptBtn", &PrivacyPolicyView::acceptBtn)
        .Field("privacyBtn", &PrivacyPolicyView::privacyBtn)
        .Field("textContainer", &PrivacyPolicyView::textContainer);
  }
};

void RegisterMonetisationTypes(sq::TypeRegistry& registry) {
  MonetisationFields::Register(registry);
}
