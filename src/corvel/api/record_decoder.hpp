// The decoder every client hands its authenticated requests: it fills one of
// the caller's records from the response body.
#pragma once

#include <string_view>

#include "corvel/api/token_wrapper.hpp"
#include "corvel/models/record_decoding.hpp"

namespace corvel::api {

// The record must outlive the request the decoder is passed to.
template <class Record>
ResponseDecoder DecoderFor(Record& record) {
  return [&record](std::string_view body) { return models::Decode(body, record); };
}

}  // namespace corvel::api
