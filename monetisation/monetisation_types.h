#pragma once
// The types of the consent and monetisation layer that asset files name.

namespace sq {
class TypeRegistry;
}

void RegisterMonetisationTypes(sq::TypeRegistry& registry);
