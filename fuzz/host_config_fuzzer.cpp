// Host configuration decoding: the VT and the Cloud Foundry file records read
// from arbitrary bytes, written back, and the tokens they hold decoded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hostlib/configuration/cf_config_data.hpp"
#include "hostlib/configuration/token_info.hpp"
#include "hostlib/configuration/vt_config_data.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"

namespace {

// Whatever the bytes held, the record as it then stands must write out, and
// what it writes must read back into a record that writes the same bytes: a
// file the store wrote itself is never one it later finds corrupt.
template <class Record>
void CheckWritesWhatItReads(std::string_view bytes, Record record) {
  (void)record.Unmarshal(bytes);
  const auto written = record.Marshal();
  FUZZ_CHECK(written.has_value(), "a decoded record always encodes");

  Record reread;
  const auto readBack = reread.Unmarshal(*written);
  FUZZ_CHECK(readBack.has_value(), "the store reads the file it wrote");
  const auto rewritten = reread.Marshal();
  FUZZ_CHECK(rewritten.has_value() && *rewritten == *written, "writing, reading and writing again is stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantle::configuration;
  const std::string_view input = corvel::fuzz::AsText(data, size);

  CheckWritesWhatItReads(input, VTConfigData());
  CheckWritesWhatItReads(input, VTConfigData::WithDefaultRepository("https://plugins.vantle.example"));
  CheckWritesWhatItReads(input, CFConfigData());
  CheckWritesWhatItReads(input, CFConfigData::WithDefaultRepository("https://plugins.cf-community.example"));

  // The getters decode the stored access tokens on every call; any text may be stored.
  VTConfigData vt;
  CFConfigData cf;
  (void)vt.Unmarshal(input);
  (void)cf.Unmarshal(input);
  (void)NewIAMTokenInfo(vt.IAMToken);
  (void)NewUAATokenInfo(cf.AccessToken);
  (void)NewIAMTokenInfo(std::string(input));
  (void)NewUAATokenInfo(std::string(input));
  return 0;
}
