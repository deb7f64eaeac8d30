#include "settings/settings_store.h"

#include "files/ordered_file_writer.h"
#include "files/whole_file.h"
#include "settings/credential_store.h"
#include "settings/setting_keys.h"
#include "settings/settings_json.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <system_error>
#include <utility>

namespace quillmere {
namespace {

// The sixteen keys in their order first, then anything else the mapping holds.
SettingsMap in_file_order(const SettingsMap& settings) {
    SettingsMap ordered = SettingsMap::object();
    for (const auto& [key, unused] : DEFAULTS().items()) {
        const auto found = settings.find(key);
        if (found != settings.end()) {
            ordered[key] = *found;
        }
    }
    for (const auto& [key, value] : settings.items()) {
        if (!ordered.contains(key)) {
            ordered[key] = value;
        }
    }
    return ordered;
}

std::optional<SettingsMap> object_in(const std::filesystem::path& file) {
    if (const auto text = read_whole_file(file)) {
        if (auto parsed = parse_settings_text(*text); parsed && parsed->is_object()) {
            return parsed;
        }
    }
    return std::nullopt;
}

// The settings file in `directory`, or while there is none, the one in `first_read_folder`.
std::filesystem::path file_to_read(const std::filesystem::path& directory,
                                   const std::filesystem::path& first_read_folder) {
    std::filesystem::path read_from = directory / SETTINGS_FILE;
    std::error_code status_error;
    if (!first_read_folder.empty() &&
        std::filesystem::symlink_status(read_from, status_error).type() ==
            std::filesystem::file_type::not_found) {
        read_from = first_read_folder / SETTINGS_FILE;
    }
    return read_from;
}

// The sixteen keys: the file's values where it has them, else the defaults.
SettingsMap merged_over_defaults(const SettingsMap& found) {
    SettingsMap settings = DEFAULTS();
    for (auto& [key, value] : settings.items()) {
        if (const auto in_file = found.find(key); in_file != found.end()) {
            value = *in_file;
        }
    }
    if (!found.contains(setting_keys::STARTING_BALANCE)) {
        settings[setting_keys::STARTING_BALANCE] = settings[setting_keys::SPEND_ALLOCATION];
    }
    return settings;
}

}  // namespace

SettingsMap read_settings_file(const std::filesystem::path& directory,
                               const std::filesystem::path& first_read_folder) {
    return merged_over_defaults(
        object_in(file_to_read(directory, first_read_folder)).value_or(SettingsMap::object()));
}

SettingsStore::SettingsStore(std::filesystem::path directory,
                             std::shared_ptr<CredentialStore> credentials,
                             std::shared_ptr<OrderedFileWriter> writer)
    : directory_(std::move(directory)),
      credentials_(std::move(credentials)),
      writer_(writer ? std::move(writer) : std::make_shared<OrderedFileWriter>()) {}

SettingsStore::~SettingsStore() = default;

std::filesystem::path SettingsStore::file_path() const {
    return directory_ / SETTINGS_FILE;
}

void SettingsStore::read_first_from(std::filesystem::path folder) {
    first_read_folder_ = std::move(folder);
}

void SettingsStore::take_over_shared_entry(std::shared_ptr<CredentialStore> shared) {
    shared_entry_ = std::move(shared);
}

void SettingsStore::keep_in_place_copies_in(std::filesystem::path folder) {
    copies_folder_ = std::move(folder);
}

std::filesystem::path SettingsStore::in_place_copy() const {
    if (copies_folder_.empty()) {
        return {};
    }
    // One name per settings file, so that copies of the program in other folders keep apart.
    std::error_code absolute_error;
    const std::filesystem::path file = std::filesystem::absolute(file_path(), absolute_error);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(file.lexically_normal().native()),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return copies_folder_ / ("in-place-" + digest.toStdString() + ".json");
}

std::optional<SettingsMap> SettingsStore::read_file_or_copy(
    const std::filesystem::path& read_from) const {
    std::optional<SettingsMap> found = object_in(read_from);
    const std::filesystem::path copy =
        read_from == file_path() ? in_place_copy() : std::filesystem::path();
    if (copy.empty()) {
        return found;
    }
    // Only a file that is there yet does not read whole may have been cut short by an in-place
    // save; one that reads, or that is gone (removed on purpose), needs no copy.
    std::error_code status_error;
    if (!found && std::filesystem::symlink_status(read_from, status_error).type() !=
                      std::filesystem::file_type::not_found) {
        if (auto from_copy = object_in(copy)) {
            return from_copy;
        }
    }
    std::error_code remove_error;
    std::filesystem::remove(copy, remove_error);
    return found;
}

SettingsMap SettingsStore::load_settings() {
    // Only this copy saves to the file (one copy runs per settings file), and it has not yet.
    remove_unfinished_replacements(file_path());
    if (const std::filesystem::path copy = in_place_copy(); !copy.empty()) {
        remove_unfinished_replacements(copy);
    }
    const SettingsMap found = read_file_or_copy(file_to_read(directory_, first_read_folder_))
                                  .value_or(SettingsMap::object());
    SettingsMap settings = merged_over_defaults(found);

    file_token_ = text_setting(found, setting_keys::TOKEN);
    CredentialStore::ReadResult stored =
        credentials_ ? credentials_->read_token() : CredentialStore::ReadResult{};
    if (stored.status == CredentialStore::Status::not_found && shared_entry_ &&
        file_token_.empty() && !text_setting(found, setting_keys::USERNAME).empty()) {
        stored = take_shared_token();
    }
    store_answers_ = stored.status != CredentialStore::Status::unavailable;
    if (stored.status == CredentialStore::Status::ok) {
        stored_token_ = stored.token;
    } else if (stored.status == CredentialStore::Status::not_found) {
        stored_token_ = std::string();
    } else {
        stored_token_.reset();
    }
    settings[setting_keys::TOKEN] =
        !file_token_.empty() ? file_token_ : stored_token_.value_or(std::string());
    return settings;
}

void SettingsStore::save_settings(const SettingsMap& settings) {
    if (!settings.is_object()) {
        return;
    }
    SettingsMap written = in_file_order(settings);
    written[setting_keys::TOKEN] = place_token(text_setting(settings, setting_keys::TOKEN));
    ReplaceOptions options;
    options.in_place_copy = in_place_copy();
    writer_->write(file_path(), serialise_settings(written), std::move(options));
}

void SettingsStore::wait_for_writes() {
    writer_->wait_until_written();
}

// Returns the text for the file's token field. With a silent store only a token the file already
// held goes back there: if it held "a", saving "a" returns "a", but saving "b" returns "" and
// forgets "a".
std::string SettingsStore::place_token(const std::string& token) {
    if (stored_token_ == token) {
        token_in_memory_only_ = false;
        return {};
    }
    if (store_answers_) {
        if (credentials_->write_token(token) == CredentialStore::Status::ok) {
            stored_token_ = token;
            file_token_.clear();
            token_in_memory_only_ = false;
            return {};
        }
        // A silent store is not asked again this run: each try may wait out the time-out.
        store_answers_ = false;
        // A write that timed out may still land later, so what the store holds is no longer known.
        stored_token_.reset();
    }
    if (!token.empty() && token == file_token_) {
        token_in_memory_only_ = false;
        return token;
    }
    file_token_.clear();
    token_in_memory_only_ = !token.empty();
    if (token_in_memory_only_ && !notice_given_) {
        notice_pending_ = true;
    }
    return {};
}

CredentialStore::ReadResult SettingsStore::take_shared_token() {
    CredentialStore::ReadResult shared = shared_entry_->read_token();
    if (shared.status != CredentialStore::Status::ok || shared.token.empty()) {
        const bool silent = shared.status == CredentialStore::Status::unavailable;
        return {silent ? CredentialStore::Status::unavailable : CredentialStore::Status::not_found,
                {}};
    }
    // Left in the shared entry, a token that could not be made this file's own stays unused, as
    // any token is while no store answers.
    if (credentials_->write_token(shared.token) != CredentialStore::Status::ok) {
        return {CredentialStore::Status::unavailable, {}};
    }
    // A removal that fails leaves a copy of the token there; this file's entry holds it all the
    // same, and this copy never reads the shared entry again.
    shared_entry_->write_token({});
    return shared;
}

bool SettingsStore::take_token_not_remembered_notice() {
    if (!notice_pending_) {
        return false;
    }
    notice_pending_ = false;
    // Set when the notice is taken, not when it is raised, so later unsaved tokens raise no second
    // one.
    notice_given_ = true;
    return true;
}

}  // namespace quillmere
