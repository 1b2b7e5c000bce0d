#pragma once
// JSON for plain records whose field names are the keys.
//
// A record opts in with SLUGRACE_JSON_RECORD(JF(a) JF(b) ...), listing its fields in key
// order. Reading never throws: a missing key, a null or a value of the wrong type leaves the
// field at the record's JSON default (T::JsonDefault() when the record has one, else T{}), and
// unknown keys are ignored. Writing uses ordered_json so keys come out in the listed order.
#include <charconv>
#include <cmath>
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

#include "engine/json/JsonText.h"
#include "engine/math/Color.h"
#include "engine/math/Curve.h"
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

// Collects what a strict read found wrong, each naming the field by its path
// ("gameSettings.maxStatLevel", "headsDatabase[2].headId"). Reading with a collector is how our
// own content is validated: there a missing key (except for optional fields), a null, a wrong
// type and an unknown key are all problems. Without a collector, reading is lenient.
struct ReadIssues {
  std::vector<std::string> problems;
  bool empty() const { return problems.empty(); }
  void Add(std::string_view path, std::string_view what) {
    problems.push_back(std::string(path.empty() ? "(root)" : path) + ": " + std::string(what));
  }
};

inline std::string JoinPath(std::string_view path, std::string_view key) {
  if (path.empty()) return std::string(key);
  return std::string(path) + "." + std::string(key);
}

template <class T>
constexpr const char* ExpectedName() {
  if constexpr (std::is_same_v<T, bool>) return "expected true or false";
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) return "expected an integer in range";
  else if constexpr (std::is_floating_point_v<T>) return "expected a number";
  else if constexpr (std::is_same_v<T, std::string>) return "expected a text";
  else if constexpr (IsVector<T>::value) return "expected a list";
  else if constexpr (IsOptional<T>::value) return ExpectedName<typename T::value_type>();
  else return "expected an object";
}

// Reads j into out when j holds the right type; leaves out unchanged and returns false
// otherwise.
template <class J, class T>
bool Read(const J& j, T& out, ReadIssues* issues = nullptr, std::string_view path = {});

template <class J, class T>
bool ReadRecordFields(const J& j, T& out, ReadIssues* issues, std::string_view path) {
  if (!j.is_object()) return false;
  T::VisitFields(out, [&](const char* key, auto& field) {
    using F = std::remove_cvref_t<decltype(field)>;
    auto it = j.find(key);
    if (it == j.end()) {
      if (issues && !IsOptional<F>::value) issues->Add(JoinPath(path, key), "missing");
      return;
    }
    if (it->is_null()) {
      if constexpr (IsOptional<F>::value || IsSharedPtr<F>::value) {
        field = F{};
      } else if (issues) {
        issues->Add(JoinPath(path, key), std::string("is null, ") + ExpectedName<F>());
      }
      return;
    }
    std::string sub = issues ? JoinPath(path, key) : std::string();
    if (!Read(*it, field, issues, sub) && issues) issues->Add(sub, ExpectedName<F>());
  });
  if (issues) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      T::VisitFields(out, [&](const char* key, auto&) { known = known || it.key() == key; });
      if (!known) issues->Add(JoinPath(path, it.key()), "unknown field");
    }
  }
  return true;
}

template <class J, class T>
bool Read(const J& j, T& out, ReadIssues* issues, std::string_view path) {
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
    const double d = j.template get<double>();
    // A number beyond the type's range would turn into infinity, which JSON cannot carry back.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max()))) return false;
    out = static_cast<T>(d);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return false;
    out = j.template get<std::string>();
    return true;
  } else if constexpr (std::is_same_v<T, nlohmann::ordered_json> || std::is_same_v<T, nlohmann::json>) {
    out = T(j);
    return true;
  } else if constexpr (std::is_same_v<T, engine::AnimationCurve>) {
    if (!j.is_object() || !j.contains("keys") || !j["keys"].is_array()) return false;
    try {
      engine::AnimationCurve c;
      from_json(nlohmann::ordered_json(j), c);
      out = std::move(c);
      return true;
    } catch (const nlohmann::json::exception&) {
      return false;
    }
  } else if constexpr (std::is_same_v<T, engine::Vector2> || std::is_same_v<T, engine::Vector3> ||
                       std::is_same_v<T, engine::Color>) {
    if (!j.is_object()) return false;
    T v{};
    if constexpr (std::is_same_v<T, engine::Color>) v = engine::Color{0, 0, 0, 0};
    // A missing component reads as 0 like any missing key; content validation flags it.
    auto component = [&](const char* key, float& c) {
      auto it = j.find(key);
      if ((it == j.end() || !Read(*it, c)) && issues) issues->Add(JoinPath(path, key), "expected a number");
    };
    if constexpr (std::is_same_v<T, engine::Color>) {
      component("r", v.r), component("g", v.g), component("b", v.b), component("a", v.a);
    } else {
      component("x", v.x), component("y", v.y);
      if constexpr (std::is_same_v<T, engine::Vector3>) {
        // z is optional: 2D content leaves it out.
        if (auto it = j.find("z"); it != j.end() && !Read(*it, v.z) && issues)
          issues->Add(JoinPath(path, "z"), "expected a number");
      }
    }
    out = v;
    return true;
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
      return true;
    }
    auto v = DefaultOf<typename T::value_type>();
    if (!Read(j, v, issues, path)) return false;
    out = std::move(v);
    return true;
  } else if constexpr (IsSharedPtr<T>::value) {
    using E = std::remove_const_t<typename T::element_type>;
    if (j.is_null()) {
      out.reset();
      return true;
    }
    auto v = std::make_shared<E>(DefaultOf<E>());
    if (!Read(j, *v, issues, path)) return false;
    out = std::move(v);
    return true;
  } else if constexpr (IsVector<T>::value) {
    using E = typename T::value_type;
    if (!j.is_array()) return false;
    T list;
    list.reserve(j.size());
    std::size_t index = 0;
    for (const auto& item : j) {
      auto e = DefaultOf<E>();
      // A null or wrong-typed element keeps its default, so positions stay as sent.
      std::string sub = issues ? std::string(path) + "[" + std::to_string(index) + "]" : std::string();
      if (!Read(item, e, issues, sub) && issues) issues->Add(sub, ExpectedName<E>());
      list.push_back(std::move(e));
      ++index;
    }
    out = std::move(list);
    return true;
  } else if constexpr (Record<T>) {
    auto v = DefaultOf<T>();
    if (!ReadRecordFields(j, v, issues, path)) return false;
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
  } else if constexpr (std::is_same_v<T, engine::AnimationCurve>) {
    Json j;
    to_json(j, v);
    return j;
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

// Parses text; none (with the reason in *error) when it is not JSON at all or nests deeper
// than engine::json::kMaxNesting.
inline std::optional<Json> ParseText(std::string_view text, std::string* error = nullptr) {
  return engine::json::Parse<Json>(text, error);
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
