/*
 * Converts developer service records to and from JSON. The two Encode functions build an
 * insertion-ordered object and serialize it, so the order of the assignments sets the order of the
 * keys. The DecodeValue overloads go the other way, reading named keys through a FieldReader and
 * reaching nested records and lists by way of DecodeElement. Details is the one record handled in
 * both directions.
 */
#include "corvel/models/developer_service.hpp"

#include "hostlib/common/json_encoder.hpp"
#include "hostlib/common/json_reader.hpp"

namespace corvel::models {

using vantle::json::FieldReader;
using vantle::json::Ordered;

std::string Encode(const CorvelGeneratorJobDescriptor& descriptor) {
  Ordered value = Ordered::object();
  value["name"] = descriptor.Name;
  // Written without looking at descriptor.Options, so a field added to Options would not be sent
  // until it is encoded here.
  value["options"] = Ordered::object();
  value["swaggerUrl"] = descriptor.OpenAPIURL;
  return vantle::json::Encode(value);
}

std::string Encode(const Details& details) {
  Ordered value = Ordered::object();
  // Assigning null first creates the key in its place and is what remains for an absent list. With
  // Errors absent and one warning "m" the text is {"errors":null,"warnings":[{"message":"m"}]}.
  value["errors"] = nullptr;
  if (details.Errors) {
    // push_back would turn the null into an array by itself, but only once there is an element.
    // The explicit array makes a present but empty list come out as [] instead of null.
    value["errors"] = Ordered::array();
    for (const auto& error : *details.Errors) {
      Ordered entry = Ordered::object();
      entry["path"] = error.Path;
      entry["keyword"] = error.Keyword;
      value["errors"].push_back(std::move(entry));
    }
  }
  value["warnings"] = nullptr;
  if (details.Warnings) {
    value["warnings"] = Ordered::array();
    for (const auto& warning : *details.Warnings) {
      Ordered entry = Ordered::object();
      entry["message"] = warning.Message;
      value["warnings"].push_back(std::move(entry));
    }
  }
  return vantle::json::Encode(value);
}

namespace {

// Element decoders handed to FieldReader for nested records and lists.
template <class T>
vantle::Status DecodeElement(const Ordered& value, T& out) {
  return DecodeValue(value, out);
}

}  // namespace

vantle::Status DecodeValue(const Ordered& value, CorvelJob& out) {
  FieldReader reader(value, "CorvelJob");
  reader.Read("id", out.ID);
  reader.Read("url", out.URL);
  reader.Read("docs", out.Docs);
  return reader.status();
}

// Also serves ParseError, which is an alias of Error, so the elements of a CorvelParseError are
// read under the record name "Error" too.
vantle::Status DecodeValue(const Ordered& value, Error& out) {
  FieldReader reader(value, "Error");
  reader.Read("code", out.Code);
  reader.Read("field", out.Field);
  reader.Read("message", out.Message);
  reader.Read("resource", out.Resource);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, CorvelResponse& out) {
  FieldReader reader(value, "CorvelResponse");
  reader.Read("start", out.Start);
  reader.Read("message", out.Message);
  reader.ReadRecord("job", out.Job, DecodeElement<CorvelJob>);
  reader.ReadList("errors", out.Errors, DecodeElement<Error>);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, CorvelErrorResponse& out) {
  FieldReader reader(value, "CorvelErrorResponse");
  reader.Read("message", out.Message);
  reader.Read("cfInstance", out.CFInstance);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, CorvelParseError& out) {
  FieldReader reader(value, "CorvelParseError");
  reader.Read("message", out.Message);
  reader.Read("cfInstance", out.CFInstance);
  reader.ReadList("errors", out.Errors, DecodeElement<ParseError>);
  return reader.status();
}

// Message has a data member of its own name, which C++ allows only while the struct declares no
// constructor.
vantle::Status DecodeValue(const Ordered& value, Message& out) {
  FieldReader reader(value, "Message");
  reader.Read("message", out.Message);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, Warning& out) {
  FieldReader reader(value, "Warning");
  reader.Read("message", out.Message);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, JobStatusResponse& out) {
  FieldReader reader(value, "JobStatusResponse");
  reader.ReadList("messages", out.Messages, DecodeElement<Message>);
  // The status is stored as text and not compared with known values, here or in
  // OpenAPIValidatorResponse; interpreting it is left to the caller.
  reader.Read("status", out.Status);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, ValidateError& out) {
  FieldReader reader(value, "ValidateError");
  reader.Read("path", out.Path);
  reader.Read("keyword", out.Keyword);
  reader.Read("message", out.Message);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, Details& out) {
  FieldReader reader(value, "Details");
  ReadOptionalList(reader, "errors", out.Errors, DecodeElement<ValidateError>);
  ReadOptionalList(reader, "warnings", out.Warnings, DecodeElement<Warning>);
  return reader.status();
}

vantle::Status DecodeValue(const Ordered& value, OpenAPIValidatorResponse& out) {
  FieldReader reader(value, "OpenAPIValidatorResponse");
  reader.Read("status", out.Status);
  reader.ReadRecord("details", out.Details, DecodeElement<models::Details>);
  return reader.status();
}

}  // namespace corvel::models
