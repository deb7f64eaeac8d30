// The settings file: any bytes load as the complete mapping, and writing it, loading that and
// writing again gives the same text twice; whatever follows a whole file changes nothing read. The
// text is the save's own (serialise_settings of the loaded mapping, already in file order); the
// save's synced replace of the file is left out, as it would cost most of each run.
#include "fuzz_support.h"
#include "settings/settings_json.h"
#include "settings/settings_store.h"

#include <string>

namespace {

namespace fs = std::filesystem;

// Loads the file with no credential store; gives the text a save writes for that mapping.
std::string load_and_save(const fs::path& folder) {
    quillmere::SettingsStore store(folder, nullptr);
    const quillmere::SettingsMap settings = store.load_settings();
    quillmere::fuzz::require(settings.size() == quillmere::DEFAULTS().size(), "all sixteen keys");
    return quillmere::serialise_settings(settings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quillmere::fuzz::require;
    using quillmere::fuzz::write_text;
    const fs::path& folder = quillmere::fuzz::scratch_folder();
    const fs::path file = folder / quillmere::SETTINGS_FILE;
    write_text(file, quillmere::fuzz::input_text(data, size));
    const std::string first = load_and_save(folder);
    require(quillmere::parse_settings_text(first).has_value(), "the saved file is JSON");
    write_text(file, first);
    const std::string second = load_and_save(folder);
    require(second == first, "the second save writes what the first wrote");
    write_text(file, first + std::string(quillmere::fuzz::input_text(data, size)));
    require(load_and_save(folder) == first, "text after the whole file is left unread");
    return 0;
}
