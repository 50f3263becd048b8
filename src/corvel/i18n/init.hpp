// Start-up choice of the plugin's locale and the loading of its catalogue into
// the shared message store.
#pragma once

#include <string>

#include "corvel/i18n/detector.hpp"
#include "hostlib/common/error.hpp"
#include "hostlib/configuration/read_writer.hpp"
#include "hostlib/i18n/translate.hpp"

namespace corvel::i18n {

// The locale whose catalogue the plugin loads. A configured locale (`config`'s
// Locale(), `config` may be null) that names a catalogue is taken as stored;
// one that names none is looked up like a detected tag. Otherwise the detected
// tag if supported, then the default locale of the detected language, then en_US.
std::string ChooseLocale(vantle::configuration::Reader* config, Detector& detector);

// Loads the catalogue of `locale` into the shared store and returns the
// translation function for its language. Error: the asset's when there is no
// catalogue of that exact name.
vantle::Result<vantle::i18n::TranslateFunc> LoadLocale(const std::string& locale);

// Chooses the locale, loads its catalogue and returns its translation function.
vantle::i18n::TranslateFunc Init(vantle::configuration::Reader* config, Detector& detector);

// Start-up: sets the plugin's T from `config` and the system's locale.
void InitPluginTranslations(vantle::configuration::Reader* config);

}  // namespace corvel::i18n
