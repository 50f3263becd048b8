/*
 * Counts the bytes read, nodes and output bytes of one bundle, and refuses a charge that would
 * pass its bound. A refused charge leaves its total as it was, so no total exceeds its bound and
 * the subtractions cannot wrap. With 60 MiB read, a charge of 5 MiB is refused and one of 4 MiB
 * still fits.
 */
#include "corvel/bundle/budget.hpp"

namespace corvel::bundle {

vantle::Status Budget::ChargeRead(std::size_t bytes) {
  if (bytes > kMaxDocumentBytes - read_) return Refuse(ReadTooLarge());
  read_ += bytes;
  return {};
}

vantle::Status Budget::ChargeAliasCopy(std::size_t bytes) {
  if (bytes > kMaxDocumentBytes - read_) return Refuse(AliasesTooLarge());
  read_ += bytes;
  return {};
}

vantle::Status Budget::ChargeNodes(std::size_t count) {
  if (count > kMaxNodes - nodes_) return Refuse(TooManyNodes());
  nodes_ += count;
  return {};
}

vantle::Status Budget::ChargeOutput(std::size_t bytes) {
  if (bytes > kMaxDocumentBytes - output_) return Refuse(OutputTooLarge());
  output_ += bytes;
  return {};
}

vantle::Status Budget::Refuse(std::string reason) {
  // Later refusals keep the first reason; `reason` is copied here because the next line moves it
  // away.
  if (!refusal_) refusal_ = vantle::Error(reason);
  return vantle::Fail(std::move(reason));
}

std::string Budget::ReadTooLarge() {
  return "makes the files of the document larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MiB";
}

std::string Budget::AliasesTooLarge() { return ReadTooLarge() + " once their aliases are expanded"; }

std::string Budget::TooManyNodes() { return "makes the bundle larger than " + std::to_string(kMaxNodes) + " nodes"; }

std::string Budget::OutputTooLarge() {
  return "makes the bundled document larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MiB";
}

}  // namespace corvel::bundle
