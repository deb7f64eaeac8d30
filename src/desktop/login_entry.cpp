#include "desktop/login_entry.h"

#include <glib.h>

#include <cstring>
#include <memory>
#include <string>

namespace quillmere {
namespace {

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
struct TextFree {
    void operator()(gchar* text) const { g_free(text); }
};
struct TextListFree {
    void operator()(gchar** list) const { g_strfreev(list); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;
using Text = std::unique_ptr<gchar, TextFree>;
using TextList = std::unique_ptr<gchar*, TextListFree>;

constexpr char MAIN_GROUP[] = G_KEY_FILE_DESKTOP_GROUP;
constexpr char GNOME_ENABLED_KEY[] = "X-GNOME-Autostart-enabled";

// A value the session cannot read counts as missing there too, so GLib's error is not kept.
Text text_value(GKeyFile* file, const char* key) {
    return Text(g_key_file_get_string(file, MAIN_GROUP, key, nullptr));
}

std::optional<QStringList> list_value(GKeyFile* file, const char* key) {
    const TextList list(g_key_file_get_string_list(file, MAIN_GROUP, key, nullptr, nullptr));
    if (!list) {
        return std::nullopt;
    }
    QStringList values;
    for (gchar** value = list.get(); *value != nullptr; ++value) {
        values << QString::fromUtf8(*value);
    }
    return values;
}

// The launcher puts in what each field code stands for, "%%" being a percent sign, and then
// splits the command as a shell would. None of the other codes belongs in the program's own word.
QString first_word(const char* exec) {
    std::string expanded;
    for (const char* c = exec; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] != '\0') {
            if (c[1] == '%') {
                expanded += '%';
            }
            ++c;
        } else {
            expanded += *c;
        }
    }
    gint count = 0;
    gchar** words = nullptr;
    if (!g_shell_parse_argv(expanded.c_str(), &count, &words, nullptr)) {
        return {};
    }
    const TextList owned(words);
    return count > 0 ? QString::fromUtf8(words[0]) : QString();
}

}  // namespace

std::optional<LoginEntry> LoginEntry::read(const QByteArray& text) {
    const KeyFile file(g_key_file_new());
    if (!g_key_file_load_from_data(file.get(), text.constData(), static_cast<gsize>(text.size()),
                                   G_KEY_FILE_NONE, nullptr)) {
        return std::nullopt;
    }
    const Text first_group(g_key_file_get_start_group(file.get()));
    const Text type = text_value(file.get(), G_KEY_FILE_DESKTOP_KEY_TYPE);
    if (!first_group || std::strcmp(first_group.get(), MAIN_GROUP) != 0 || !type ||
        std::strcmp(type.get(), G_KEY_FILE_DESKTOP_TYPE_APPLICATION) != 0) {
        return std::nullopt;
    }
    LoginEntry entry;
    entry.hidden_ = g_key_file_get_boolean(file.get(), MAIN_GROUP, G_KEY_FILE_DESKTOP_KEY_HIDDEN,
                                           nullptr) != FALSE;
    // GNOME's session reads the key only where it is there, and a value that is no boolean as
    // false.
    entry.enabled_ =
        g_key_file_has_key(file.get(), MAIN_GROUP, GNOME_ENABLED_KEY, nullptr) == FALSE ||
        g_key_file_get_boolean(file.get(), MAIN_GROUP, GNOME_ENABLED_KEY, nullptr) != FALSE;
    entry.only_show_in_ = list_value(file.get(), G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN);
    entry.not_show_in_ =
        list_value(file.get(), G_KEY_FILE_DESKTOP_KEY_NOT_SHOW_IN).value_or(QStringList());
    if (const Text try_exec = text_value(file.get(), G_KEY_FILE_DESKTOP_KEY_TRY_EXEC)) {
        entry.try_exec_ = QString::fromUtf8(try_exec.get());
    }
    if (const Text exec = text_value(file.get(), G_KEY_FILE_DESKTOP_KEY_EXEC)) {
        entry.program_ = first_word(exec.get());
    }
    return entry;
}

bool LoginEntry::skipped_on(const QStringList& desktops) const {
    return hidden_ || !enabled_ || !shown_on(desktops);
}

// As GLib decides it: the first desktop of the list that either key names settles it.
bool LoginEntry::shown_on(const QStringList& desktops) const {
    for (const QString& desktop : desktops) {
        if (only_show_in_ && only_show_in_->contains(desktop)) {
            return true;
        }
        if (not_show_in_.contains(desktop)) {
            return false;
        }
    }
    return !only_show_in_;
}

}  // namespace quillmere
