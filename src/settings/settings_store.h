#pragma once

#include "settings/credential_store.h"
#include "settings/settings_map.h"
#include "words/wording.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

class OrderedFileWriter;

// The settings file in one directory, with the API token kept in a credential store.
//
// The file's `token` is written empty while the credential store holds the token. A token found
// in the file (older files kept it there) is used, and moved into the store at the next save.
// When no store answers, the store is not asked again for the rest of the run, and:
//  - a token that came from the file stays in the file until a store accepts it;
//  - any other token is kept in memory only, never written to the file; the window tells the
//    user once, through take_token_not_remembered_notice(), that it will be gone after closing.
class SettingsStore {
  public:
    // Files are written by `writer`, or by a writer of the store's own when none is given.
    SettingsStore(std::filesystem::path directory, std::shared_ptr<CredentialStore> credentials,
                  std::shared_ptr<OrderedFileWriter> writer = nullptr);
    ~SettingsStore();

    // Where the directory has no settings file yet, the settings are read from the one in
    // `folder` (beside a program whose folder cannot be written); saves still go to the directory.
    void read_first_from(std::filesystem::path folder);

    // The entry that every copy of the program shared before each settings file had one of its
    // own. A load whose store answers that it holds no token for this file, while the file names
    // a user and holds no token itself (a copy set up before entries were per file), moves the
    // token from `shared` into this file's entry and removes `shared`, so that no other copy can
    // take the same token later. A copy that was never set up leaves `shared` alone.
    void take_over_shared_entry(std::shared_ptr<CredentialStore> shared);

    // Where the file can only be rewritten in place (its folder takes no new file), each save
    // first puts a whole copy of its text into `folder`, under a name of this file's own, and
    // takes it away once the file holds the text; a file that such a save left cut short is read
    // from the copy. Without a folder for copies such a file is not written, its old text kept.
    void keep_in_place_copies_in(std::filesystem::path folder);

    // The complete mapping of all sixteen keys; never fails (a bad file reads as defaults). Also
    // removes what saves cut short by a kill left behind, and a copy that a file read whole no
    // longer needs.
    SettingsMap load_settings();

    // Writes the mapping; failures are silent and leave the mapping as it was. The file is
    // replaced whole (a temporary file renamed over it, or rewritten in place behind a copy, see
    // above), so a failed save leaves the old file.
    // The token is placed before this returns; the file is written after, on the writer's thread,
    // and a save that another one follows before its turn comes is never written.
    void save_settings(const SettingsMap& settings);

    // Returns once every save made so far is on disk (or has failed).
    void wait_for_writes();

    // The writer that the settings file shares with any other file written beside it.
    const std::shared_ptr<OrderedFileWriter>& writer() const { return writer_; }

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path file_path() const;

    // True once, after a save that could keep the current token in memory only because no
    // credential store took it; every later call returns false. The window shows
    // TOKEN_NOT_REMEMBERED_TEXT (or its own words) when this returns true after a save.
    bool take_token_not_remembered_notice();

    // True while the current token lives in memory only (see above).
    bool token_in_memory_only() const { return token_in_memory_only_; }

    // Where the copy of an in-place rewrite of this file goes; empty without a folder for copies.
    std::filesystem::path in_place_copy() const;

  private:
    // The settings file's text, or a cut file's copy; nothing when neither reads as an object.
    std::optional<SettingsMap> read_file_or_copy(const std::filesystem::path& read_from) const;
    // Puts the token where it belongs and returns what the file's `token` key should hold.
    std::string place_token(const std::string& token);
    // The token of the shared entry, moved into this file's own; not_found when there is none,
    // unavailable when the store stopped answering on the way.
    CredentialStore::ReadResult take_shared_token();

    std::filesystem::path directory_;
    std::filesystem::path first_read_folder_;
    std::filesystem::path copies_folder_;
    std::shared_ptr<CredentialStore> credentials_;
    std::shared_ptr<CredentialStore> shared_entry_;
    std::shared_ptr<OrderedFileWriter> writer_;
    bool store_answers_ = false;
    std::optional<std::string> stored_token_;  // what the store holds; unknown while it is silent
    std::string file_token_;                   // a token the file holds in the clear
    bool token_in_memory_only_ = false;
    bool notice_pending_ = false;
    bool notice_given_ = false;
};

// The mapping load_settings() gives for `directory` (with `first_read_folder` as for
// read_first_from()), from the file alone: the token as the file holds it, which is empty while
// the password store keeps it. Reads the file and nothing else, and changes nothing, so it may run
// beside the copy that owns the file.
SettingsMap read_settings_file(const std::filesystem::path& directory,
                               const std::filesystem::path& first_read_folder = {});

inline constexpr std::string_view TOKEN_NOT_REMEMBERED_TEXT = QT_TRANSLATE_NOOP(
    "Boxes",
    "No password store is available on this desktop, so your API token is kept only while "
    "Quillmere is open. You will need to enter it again after closing.");

}  // namespace quillmere
