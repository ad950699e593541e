#pragma once
// Bases for the nested `Factory` classes of the game: Create(params...) makes a new product
// whose own dependencies come from the container and whose parameters come from Create.
//
//   class Gift {
//    public:
//     using Inject = sq::di::Args<Toy&, Wrapping&>;  // Toy from Create, Wrapping bound
//     Gift(Toy& toy, Wrapping& wrapping);
//     class Factory : public sq::di::Factory<Gift, Toy> {
//       using sq::di::Factory<Gift, Toy>::Factory;
//     };
//   };
//   c.Bind<Gift::Factory>().AsSingle();
//   std::unique_ptr<Gift> gift = c.Resolve<Gift::Factory>()->Create(toy);
//
// The parameters reach only the product itself (its constructor, or the Construct of the
// product component), ahead of any binding of their types; nothing stays bound afterwards.
// They are passed by reference and must outlive what keeps them.

#include <memory>

#include "packages/di/container.h"

namespace sq::di {

// Makes plain objects from their constructor.
template <typename Product, typename... Params>
class Factory {
 public:
  using Inject = Args<Container&>;
  explicit Factory(Container& container) : container_(container) {}
  virtual ~Factory() = default;

  // Null (with the reason logged) when a dependency of the product is missing.
  std::unique_ptr<Product> Create(Params&... params) {
    return container_.Instantiate<Product>(params...);
  }

 protected:
  Container& container_;
};

// Makes a fresh copy of a template and returns its Product component, injected. The template
// comes from the container: bind it restricted to the factory, e.g.
// `c.Bind<sq::Template>().FromInstance(tmpl).WhenInjectedInto<Unpacker::Factory>();`.
template <typename Product, typename... Params>
class TemplateFactory {
 public:
  using Inject = Args<Container&, Template&>;
  TemplateFactory(Container& container, Template& tmpl) : container_(container), tmpl_(tmpl) {}
  virtual ~TemplateFactory() = default;

  // The copy is made at the top of the container's scene. Null (with the reason logged) when
  // the copy has no Product.
  Product* Create(Params&... params) {
    return container_.InstantiateTemplateForComponent<Product>(tmpl_, nullptr, params...);
  }

 protected:
  Container& container_;
  Template& tmpl_;
};

}  // namespace sq::di
