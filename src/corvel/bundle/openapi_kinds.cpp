/*
 * Works as a state machine over the keys leading from a document's root to a value: a parent's
 * kind and one key give the child's kind, without a look at the value itself. KindAtPointer starts
 * at Root and takes one such step per pointer token, through ChildKind in an object and
 * ElementKind in an array, while it follows the tree's nodes alongside. FlavourOf supplies the
 * flavour that settles where Swagger 2.0 and OpenAPI 3 differ. ComponentSection goes the other
 * way, from a kind to the section such values belong in. Keys that no rule covers give Other.
 */
#include "corvel/bundle/openapi_kinds.hpp"

#include <array>

namespace corvel::bundle {
namespace {

// The match is exact and case-sensitive: "GET" is no method, so its value under a path item
// becomes Other.
bool IsMethod(std::string_view key) {
  static constexpr std::array<std::string_view, 8> kMethods = {"get",     "put",  "post",  "delete",
                                                               "options", "head", "patch", "trace"};
  for (const std::string_view method : kMethods) {
    if (key == method) return true;
  }
  return false;
}

bool IsExtension(std::string_view key) { return key.starts_with("x-"); }

// Sees only the keywords of a schema itself. Names inside `properties` and the like go through
// ChildKind's SchemaMap case instead, so a property called "example" is a schema and not data.
Kind SchemaChild(std::string_view key) {
  for (const std::string_view map : {"properties", "patternProperties", "definitions", "$defs", "dependentSchemas"}) {
    if (key == map) return Kind::SchemaMap;
  }
  // `items` may also hold a list of schemas. It still gets Schema here, and ElementKind then
  // passes Schema on to the list's elements.
  for (const std::string_view one : {"items", "additionalProperties", "not", "contains", "propertyNames", "if", "then",
                                     "else", "additionalItems", "unevaluatedItems", "unevaluatedProperties"}) {
    if (key == one) return Kind::Schema;
  }
  for (const std::string_view list : {"allOf", "anyOf", "oneOf", "prefixItems"}) {
    if (key == list) return Kind::SchemaList;
  }
  for (const std::string_view data : {"example", "examples", "default", "enum", "const"}) {
    if (key == data) return Kind::Data;
  }
  return Kind::Other;
}

Kind ComponentsChild(std::string_view key) {
  struct Entry {
    std::string_view key;
    Kind kind;
  };
  // Sections hold named entries, so each gives a map kind, and the entry's own kind comes one step
  // later: "schemas" gives SchemaMap, then "Pet" below it gives Schema.
  static constexpr std::array<Entry, 10> kSections = {{{"schemas", Kind::SchemaMap},
                                                       {"responses", Kind::ResponseMap},
                                                       {"parameters", Kind::ParameterMap},
                                                       {"examples", Kind::ExampleMap},
                                                       {"requestBodies", Kind::RequestBodyMap},
                                                       {"headers", Kind::HeaderMap},
                                                       {"securitySchemes", Kind::SecuritySchemeMap},
                                                       {"links", Kind::LinkMap},
                                                       {"callbacks", Kind::CallbackMap},
                                                       {"pathItems", Kind::PathItemMap}}};
  for (const Entry& entry : kSections) {
    if (key == entry.key) return entry.kind;
  }
  return Kind::Other;
}

}  // namespace

Flavour FlavourOf(const Node& root, const TextStore& text) {
  // Only the presence of the key counts, not its value. A key the text store does not know cannot
  // be a member of the root, and a root that is not an object counts as OpenAPI 3.
  const auto swagger = text.FindKey("swagger");
  return root.IsObject() && swagger && FindMember(root, *swagger) != nullptr ? Flavour::Swagger2 : Flavour::OpenAPI3;
}

// Depends on nothing but its arguments, so a walk has to carry the kind down from the root. For a
// response body the steps are Responses, "200" to Response, "content" to MediaTypeMap,
// "application/json" to MediaType, "schema" to Schema.
Kind ChildKind(Kind parent, std::string_view key, Flavour flavour) {
  const bool v2 = flavour == Flavour::Swagger2;
  switch (parent) {
    case Kind::Root:
      if (key == "paths") return Kind::Paths;
      if (key == "webhooks") return Kind::PathItemMap;
      if (key == "components") return Kind::Components;
      // Swagger 2.0 keeps its reusable parts directly under the root. In an OpenAPI 3 document the
      // same keys have no such meaning there and fall through to Other.
      if (v2 && key == "definitions") return Kind::SchemaMap;
      if (v2 && key == "parameters") return Kind::ParameterMap;
      if (v2 && key == "responses") return Kind::ResponseMap;
      return Kind::Other;
    // The keys of these three are free text (paths, names, callback expressions), so whatever is
    // not an extension counts as a path item.
    case Kind::Paths:
    case Kind::Callback:
    case Kind::PathItemMap:
      return IsExtension(key) ? Kind::Other : Kind::PathItem;
    case Kind::PathItem:
      if (key == "parameters") return Kind::ParameterList;
      return IsMethod(key) ? Kind::Operation : Kind::Other;
    case Kind::Operation:
      if (key == "parameters") return Kind::ParameterList;
      if (key == "requestBody") return Kind::RequestBody;
      if (key == "responses") return Kind::Responses;
      if (key == "callbacks") return Kind::CallbackMap;
      return Kind::Other;
    case Kind::Responses:
      // Status codes are not checked: "200", "4XX" and "default" all lead to a response, and only
      // "x-" keys are kept out.
      return IsExtension(key) ? Kind::Other : Kind::Response;
    case Kind::Response:
      if (key == "headers") return Kind::HeaderMap;
      if (key == "content") return Kind::MediaTypeMap;
      if (key == "links") return Kind::LinkMap;
      // A Swagger 2.0 response carries its schema directly, with no media type in between.
      if (key == "schema") return Kind::Schema;
      if (key == "examples" && v2) return Kind::Data;
      return Kind::Other;
    case Kind::Parameter:
    case Kind::Header:
      if (key == "schema") return Kind::Schema;
      if (key == "content") return Kind::MediaTypeMap;
      if (key == "examples") return Kind::ExampleMap;
      if (key == "example" || key == "default" || key == "enum") return Kind::Data;
      return Kind::Other;
    case Kind::RequestBody:
      return key == "content" ? Kind::MediaTypeMap : Kind::Other;
    case Kind::MediaTypeMap:
      return Kind::MediaType;
    case Kind::MediaType:
      if (key == "schema") return Kind::Schema;
      if (key == "examples") return Kind::ExampleMap;
      if (key == "example") return Kind::Data;
      if (key == "encoding") return Kind::EncodingMap;
      return Kind::Other;
    case Kind::EncodingMap:
      return Kind::Encoding;
    case Kind::Encoding:
      return key == "headers" ? Kind::HeaderMap : Kind::Other;
    case Kind::Example:
      return key == "value" ? Kind::Data : Kind::Other;
    case Kind::Components:
      return ComponentsChild(key);
    case Kind::Schema:
      return SchemaChild(key);
    // In a map of named entries the key is a name chosen by the document's author, so it is
    // ignored: a schema named "properties" or "x-id" is still a Schema.
    case Kind::SchemaMap:
      return Kind::Schema;
    case Kind::ResponseMap:
      return Kind::Response;
    case Kind::ParameterMap:
      return Kind::Parameter;
    case Kind::ExampleMap:
      return Kind::Example;
    case Kind::RequestBodyMap:
      return Kind::RequestBody;
    case Kind::HeaderMap:
      return Kind::Header;
    case Kind::SecuritySchemeMap:
      return Kind::SecurityScheme;
    case Kind::LinkMap:
      return Kind::Link;
    case Kind::CallbackMap:
      return Kind::Callback;
    // Data is passed on to whatever lies below it, so a key such as "schema" deep inside an
    // example value is not taken for a real schema.
    case Kind::Data:
      return Kind::Data;
    // Other leads only to Other, so nothing below an unknown key regains a kind. The list kinds
    // land here too, as they have elements and no keys.
    default:
      return Kind::Other;
  }
}

Kind ElementKind(Kind parent) {
  switch (parent) {
    case Kind::SchemaList:
    case Kind::Schema:  // items given as a list
      return Kind::Schema;
    case Kind::ParameterList:
      return Kind::Parameter;
    case Kind::Data:
      return Kind::Data;
    default:
      return Kind::Other;
  }
}

Kind KindAtPointer(const Node& tree, const std::vector<std::string>& pointer, Flavour flavour, const TextStore& text,
                   MemberIndex& index) {
  // For the tokens "paths", "/pets", "get", "parameters", "0" the kind runs through Paths,
  // PathItem, Operation and ParameterList to Parameter. An empty pointer leaves Root, the whole
  // document.
  Kind kind = Kind::Root;
  const Node* node = &tree;
  for (const std::string& token : pointer) {
    if (node->IsArray()) {
      kind = ElementKind(kind);
      std::size_t position = 0;
      for (const char c : token) position = position * 10 + static_cast<std::size_t>(c - '0');
      if (position >= node->Count()) return kind;
      node = index.Element(*node, position);
    } else if (const Node* member = node->IsObject() ? FindPointer(*node, {token}, text, index) : nullptr) {
      kind = ChildKind(kind, token, flavour);
      node = member;
    } else {
      // The member is missing, or the walk has reached a scalar with tokens left.
      return Kind::Other;
    }
  }
  return kind;
}

std::optional<std::vector<std::string>> ComponentSection(Kind kind, Flavour flavour) {
  // Swagger 2.0 has a shared place for just these three kinds, so a Header, for one, yields
  // nothing here but has a section in OpenAPI 3.
  if (flavour == Flavour::Swagger2) {
    switch (kind) {
      case Kind::Schema: return std::vector<std::string>{"definitions"};
      case Kind::Parameter: return std::vector<std::string>{"parameters"};
      case Kind::Response: return std::vector<std::string>{"responses"};
      default: return std::nullopt;
    }
  }
  const char* section = nullptr;
  switch (kind) {
    case Kind::Schema: section = "schemas"; break;
    case Kind::Response: section = "responses"; break;
    case Kind::Parameter: section = "parameters"; break;
    case Kind::Example: section = "examples"; break;
    case Kind::RequestBody: section = "requestBodies"; break;
    case Kind::Header: section = "headers"; break;
    case Kind::SecurityScheme: section = "securitySchemes"; break;
    case Kind::Link: section = "links"; break;
    case Kind::Callback: section = "callbacks"; break;
    // PathItem ends here as well, although ChildKind recognises "pathItems" under the components.
    // Returning at this point also ensures that `section` is set below.
    default: return std::nullopt;
  }
  return std::vector<std::string>{"components", section};
}

}  // namespace corvel::bundle
