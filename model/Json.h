#pragma once
// JSON for plain records whose field names are the keys.
//
// A record opts in with SLUGRACE_JSON_RECORD(JF(a) JF(b) ...), listing its fields in key
// order. Reading never throws: a missing key, a null or a value of the wrong type leaves the
// field at the record's JSON default (T::JsonDefault() when the record has one, else T{}), and
// unknown keys are ignored. Writing uses ordered_json so keys come out in the listed order.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#define SLUGRACE_JSON_RECORD(...)                \
  static constexpr bool kJsonRecord = true;      \
  template <class S_, class V_>                  \
  static void VisitFields(S_& s, V_&& v) {       \
    __VA_ARGS__                                  \
  }
#define JF(name) v(#name, s.name);

namespace slugrace::json_io {

using Json = nlohmann::ordered_json;

template <class T>
concept Record = requires { T::kJsonRecord; };

template <class T>
concept HasJsonDefault = requires { { T::JsonDefault() } -> std::same_as<T>; };

template <class T>
T DefaultOf() {
  if constexpr (HasJsonDefault<T>) {
    return T::JsonDefault();
  } else {
    return T{};
  }
}

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// Floats are written in their shortest round-trip form (0.1f as 0.1, not 0.10000000149...).
inline double FloatForJson(float f) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

// ---- reading ------------------------------------------------------------------------------

// Reads j into out when j holds the right type; leaves out unchanged and returns false
// otherwise.
template <class J, class T>
bool Read(const J& j, T& out);

template <class J, class T>
bool ReadRecordFields(const J& j, T& out) {
  if (!j.is_object()) return false;
  T::VisitFields(out, [&j](const char* key, auto& field) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    Read(*it, field);
  });
  return true;
}

template <class J, class T>
bool Read(const J& j, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return false;
    out = j.template get<bool>();
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    if (j.is_number_unsigned()) {
      auto v = j.template get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
      out = static_cast<T>(v);
      return true;
    }
    if (!j.is_number_integer()) return false;
    auto v = j.template get<std::int64_t>();
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
      return false;
    out = static_cast<T>(v);
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    if (!Read(j, raw)) return false;
    out = static_cast<T>(raw);
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return false;
    out = static_cast<T>(j.template get<double>());
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return false;
    out = j.template get<std::string>();
    return true;
  } else if constexpr (std::is_same_v<T, nlohmann::ordered_json> || std::is_same_v<T, nlohmann::json>) {
    out = T(j);
    return true;
  } else if constexpr (std::is_same_v<T, engine::Vector2>) {
    if (!j.is_object()) return false;
    engine::Vector2 v{};
    if (auto it = j.find("x"); it != j.end()) Read(*it, v.x);
    if (auto it = j.find("y"); it != j.end()) Read(*it, v.y);
    out = v;
    return true;
  } else if constexpr (std::is_same_v<T, engine::Vector3>) {
    if (!j.is_object()) return false;
    engine::Vector3 v{};
    if (auto it = j.find("x"); it != j.end()) Read(*it, v.x);
    if (auto it = j.find("y"); it != j.end()) Read(*it, v.y);
    if (auto it = j.find("z"); it != j.end()) Read(*it, v.z);
    out = v;
    return true;
  } else if constexpr (std::is_same_v<T, engine::Color>) {
    if (!j.is_object()) return false;
    engine::Color c{0, 0, 0, 0};
    if (auto it = j.find("r"); it != j.end()) Read(*it, c.r);
    if (auto it = j.find("g"); it != j.end()) Read(*it, c.g);
    if (auto it = j.find("b"); it != j.end()) Read(*it, c.b);
    if (auto it = j.find("a"); it != j.end()) Read(*it, c.a);
    out = c;
    return true;
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
      return true;
    }
    auto v = DefaultOf<typename T::value_type>();
    if (!Read(j, v)) return false;
    out = std::move(v);
    return true;
  } else if constexpr (IsSharedPtr<T>::value) {
    using E = typename T::element_type;
    if (j.is_null()) {
      out.reset();
      return true;
    }
    auto v = std::make_shared<E>(DefaultOf<E>());
    if (!Read(j, *v)) return false;
    out = std::move(v);
    return true;
  } else if constexpr (IsVector<T>::value) {
    using E = typename T::value_type;
    if (!j.is_array()) return false;
    T list;
    list.reserve(j.size());
    for (const auto& item : j) {
      auto e = DefaultOf<E>();
      // A null or wrong-typed element keeps its default, so positions stay as sent.
      Read(item, e);
      list.push_back(std::move(e));
    }
    out = std::move(list);
    return true;
  } else if constexpr (Record<T>) {
    auto v = DefaultOf<T>();
    if (!ReadRecordFields(j, v)) return false;
    out = std::move(v);
    return true;
  } else {
    static_assert(sizeof(T) == 0, "no JSON reading for this type");
  }
}

// ---- writing ------------------------------------------------------------------------------

template <class T>
Json Write(const T& v) {
  if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_same_v<T, std::string>) {
    return Json(v);
  } else if constexpr (std::is_enum_v<T>) {
    return Json(static_cast<std::underlying_type_t<T>>(v));
  } else if constexpr (std::is_same_v<T, float>) {
    return Json(FloatForJson(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    return Json(static_cast<double>(v));
  } else if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
    return v;
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return Json::parse(v.dump());
  } else if constexpr (std::is_same_v<T, engine::Vector2>) {
    Json j = Json::object();
    j["x"] = FloatForJson(v.x);
    j["y"] = FloatForJson(v.y);
    return j;
  } else if constexpr (std::is_same_v<T, engine::Vector3>) {
    Json j = Json::object();
    j["x"] = FloatForJson(v.x);
    j["y"] = FloatForJson(v.y);
    j["z"] = FloatForJson(v.z);
    return j;
  } else if constexpr (std::is_same_v<T, engine::Color>) {
    Json j = Json::object();
    j["r"] = FloatForJson(v.r);
    j["g"] = FloatForJson(v.g);
    j["b"] = FloatForJson(v.b);
    j["a"] = FloatForJson(v.a);
    return j;
  } else if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
    return v ? Write(*v) : Json(nullptr);
  } else if constexpr (IsVector<T>::value) {
    Json j = Json::array();
    for (const auto& e : v) j.push_back(Write(e));
    return j;
  } else if constexpr (Record<T>) {
    Json j = Json::object();
    T::VisitFields(v, [&j](const char* key, const auto& field) { j[key] = Write(field); });
    return j;
  } else {
    static_assert(sizeof(T) == 0, "no JSON writing for this type");
  }
}

// ---- convenience --------------------------------------------------------------------------

// The record read from parsed JSON; the JSON default when j is not an object.
template <class T>
T FromJson(const Json& j) {
  auto v = DefaultOf<T>();
  Read(j, v);
  return v;
}

// Parses text; none (with the parser's message in *error) when it is not JSON at all.
inline std::optional<Json> ParseText(std::string_view text, std::string* error = nullptr) {
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

template <class T>
std::optional<T> FromJsonText(std::string_view text, std::string* error = nullptr) {
  auto j = ParseText(text, error);
  if (!j) return std::nullopt;
  return FromJson<T>(*j);
}

// Compact text (indent < 0) as the service and form fields take it, or indented for logs.
template <class T>
std::string ToJsonText(const T& v, int indent = -1) {
  return Write(v).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace slugrace::json_io

namespace slugrace {

// So that nlohmann's own j.get<T>() and Json(j) = record also work on our records.
template <json_io::Record T>
void to_json(nlohmann::ordered_json& j, const T& v) {
  j = json_io::Write(v);
}
template <json_io::Record T>
void from_json(const nlohmann::ordered_json& j, T& v) {
  v = json_io::FromJson<T>(j);
}

}  // namespace slugrace
