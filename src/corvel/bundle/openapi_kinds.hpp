// What a place in an OpenAPI (or Swagger 2.0) document holds, worked out from
// the keys leading to it: the bundler places a referenced schema, response,
// parameter and the like under the root's components, other fragments inline.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvel/bundle/document_tree.hpp"
#include "corvel/bundle/reference.hpp"

namespace corvel::bundle {

enum class Kind {
  Other,  // anything not listed: extensions, info, servers, ...
  Data,   // example values, defaults, enums: a `$ref` in here is data, not a reference
  Root,
  Paths,
  PathItem,
  Operation,
  Responses,
  Components,
  // What components hold.
  Schema,
  Response,
  Parameter,
  Example,
  RequestBody,
  Header,
  SecurityScheme,
  Link,
  Callback,
  // Maps and lists of them.
  SchemaMap,
  ResponseMap,
  ParameterMap,
  ExampleMap,
  RequestBodyMap,
  HeaderMap,
  SecuritySchemeMap,
  LinkMap,
  CallbackMap,
  PathItemMap,
  SchemaList,
  ParameterList,
  MediaTypeMap,
  MediaType,
  EncodingMap,
  Encoding,
};

enum class Flavour { Swagger2, OpenAPI3 };

Flavour FlavourOf(const Node& root, const TextStore& text);

// The kind of the value under `key` of an object of kind `parent`.
Kind ChildKind(Kind parent, std::string_view key, Flavour flavour);

// The kind of the elements of an array of kind `parent`.
Kind ElementKind(Kind parent);

// The kind of the value `pointer` names in a document `tree`, read as a whole
// OpenAPI document; `index` finds the members of large objects.
Kind KindAtPointer(const Node& tree, const std::vector<std::string>& pointer, Flavour flavour, const TextStore& text,
                   MemberIndex& index);

// The path below the root where components of `kind` live ({"components",
// "schemas"}, {"definitions"}, ...), or nothing when such a value is placed
// where it is referenced.
std::optional<std::vector<std::string>> ComponentSection(Kind kind, Flavour flavour);

}  // namespace corvel::bundle
