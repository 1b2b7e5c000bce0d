/*
 * Turns a type's mangled name into a readable one through the C++ ABI demangler, then cuts off its
 * qualifiers.
 */
#include "model/pools/KindName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace slugrace {

std::string KindNameOf(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string full = (status == 0 && demangled) ? std::string(demangled.get()) : std::string(type.name());
  // Drop namespaces and enclosing classes, but not inside template arguments.
  int depth = 0;
  // Start of the last unqualified part: "slugrace::A<slugrace::B>" yields "A<slugrace::B>".
  std::size_t start = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    char c = full[i];
    if (c == '<') ++depth;
    else if (c == '>') --depth;
    else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') {
      start = i + 2;
      ++i;
    }
  }
  return full.substr(start);
}

}  // namespace slugrace
