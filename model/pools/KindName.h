#pragma once
#include <string>
#include <typeinfo>

namespace slugrace {

// The plain class name of a type ("Meteor" for slugrace::Meteor), for log lines and for the
// names of objects made on demand.
std::string KindNameOf(const std::type_info& type);

template <class T>
std::string KindName() {
  return KindNameOf(typeid(T));
}

}  // namespace slugrace
