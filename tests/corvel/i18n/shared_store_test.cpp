#include <gtest/gtest.h>

#include "corvel/i18n/init.hpp"
#include "corvel/i18n/translate.hpp"
#include "fake_reader.hpp"
#include "hostlib/i18n/host_catalogue.hpp"

namespace corvel::i18n {
namespace {

class NoDetection : public Detector {
 public:
  std::string DetectLanguage() override { return {}; }
  std::string DetectLocale() override { return {}; }
};

// Start-up order: host English, then the plugin's catalogue, then (when the
// plugin runs) the host's catalogue for the context's locale.
TEST(SharedStoreTest, HostFailedWinsOnceBothCataloguesAreLoaded) {
  ASSERT_TRUE(vantle::i18n::InitHostTranslations());
  testing::LocaleOnlyReader config("es_ES");
  NoDetection detector;
  SetT(Init(&config, detector));
  EXPECT_EQ(T("FAILED"), "HA FALLADO");
  EXPECT_EQ(vantle::i18n::T("FAILED"), "FAILED");

  vantle::i18n::SetT(vantle::i18n::Tfunc(config.Locale()));
  EXPECT_EQ(vantle::i18n::T("FAILED"), "ERROR");
  EXPECT_EQ(vantle::i18n::T("OK"), "Correcto");
  EXPECT_EQ(T("FAILED"), "ERROR");
  // One store: the host's T also finds the plugin's texts of its language.
  EXPECT_EQ(vantle::i18n::T("NoAppsInSpace_SPACE", {{"SPACE", "dev"}}), "No hay apps en dev");

  SetT(nullptr);
  vantle::i18n::SetT(nullptr);
}

TEST(SharedStoreTest, HostTextsStayEnglishWhenTheContextHasNoLocale) {
  ASSERT_TRUE(vantle::i18n::InitHostTranslations());
  testing::LocaleOnlyReader config("de_DE");
  NoDetection detector;
  SetT(Init(&config, detector));
  vantle::i18n::SetT(vantle::i18n::Tfunc(std::string()));
  EXPECT_EQ(vantle::i18n::T("FAILED"), "FAILED");
  EXPECT_EQ(vantle::i18n::T("OK"), "OK");
  EXPECT_EQ(T("FAILED"), "FEHLGESCHLAGEN");

  SetT(nullptr);
  vantle::i18n::SetT(nullptr);
}

}  // namespace
}  // namespace corvel::i18n
