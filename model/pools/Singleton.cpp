/*
 * Holds the templates that SingletonFromTemplate looks up by kind name when it has to make an
 * instance.
 */
#include "model/pools/Singleton.h"

#include <functional>

namespace slugrace {
namespace {
std::map<std::string, engine::ObjectTemplate, std::less<>>& Templates() {
  static std::map<std::string, engine::ObjectTemplate, std::less<>> templates;
  return templates;
}
}  // namespace

void SingletonTemplates::Register(std::string kindName, engine::ObjectTemplate objectTemplate) {
  // Registering a kind again replaces its template in place; pointers from Find stay valid until
  // Clear.
  Templates()[std::move(kindName)] = std::move(objectTemplate);
}

const engine::ObjectTemplate* SingletonTemplates::Find(std::string_view kindName) {
  auto it = Templates().find(kindName);
  return it == Templates().end() ? nullptr : &it->second;
}

void SingletonTemplates::Clear() { Templates().clear(); }

}  // namespace slugrace
