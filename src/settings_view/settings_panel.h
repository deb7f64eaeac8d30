#pragma once

#include "settings/calib_rate_writer.h"
#include "settings/settings.h"
#include "settings_view/save_form.h"

#include <QScrollArea>

class QLabel;

namespace quillmere {

class EmojiButton;
class FormEntry;
class FormRows;
class OptionMenu;

// The settings view: the form that sets up the account, the model, the traffic mix, the
// calibration, the alert threshold and Hermes, with the live rate preview under the mix.
class SettingsPanel : public QScrollArea {
    Q_OBJECT
  public:
    // The panel reads `settings`, which must outlive it, and writes only the rate its preview
    // locks, through `calib_rate`.
    SettingsPanel(const Settings& settings, CalibRateWriter calib_rate, QWidget* parent = nullptr);

    // Fills the form from the settings; the amount shows only for a `configured` account. Runs
    // the rate preview once, which may already lock a rate (see settings_changed).
    void build_form(bool configured);
    // The lock that building the form would make, taken from the stored figures without a form:
    // the form built later then finds the rate locked and shows the same. True when it locked.
    static bool lock_stored_rate(const Settings& settings, CalibRateWriter calib_rate);
    // Recomputes the rate preview from the form, and locks or drops the stored rate.
    void update_rate_note();

    // The form is left: a lock made during this visit no longer follows the typed figures.
    void form_left() { calib_rate_follows_form_ = false; }
    SaveFormTexts form_texts() const;
    // False while a save is being verified.
    bool save_enabled() const;
    // The save button says "Verifying..." and takes no click, in view and drawn at once.
    void show_verifying();
    void show_verification_done();
    void show_currency(const QString& currency);
    // The stored amount bought (and the calibration's top-ups) changed outside the form: the
    // entries show them as stored.
    void show_amount_bought();
    // Shows or hides the note that the wheel over the dashboard fades the window.
    void show_wheel_note(bool shown);
    // The form came on screen: its first control takes the focus.
    void focus_first_control();

  signals:
    // Save & Fetch Live Balance, or Return in an entry.
    void save_requested();
    void back_requested();
    void page_requested(const QString& address);
    // The rate preview changed a stored value; the settings want saving.
    void settings_changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A caption row and an entry row below it, filled with `text`; masked when `mask` is set.
    FormEntry* field(FormRows& rows, const QString& caption, QChar mask, const QString& text);
    void add_entry_menu(FormEntry* entry);

    // The steps of build_form, in building order; each places its rows below those before.
    void clear_grid_margins();
    void add_credential_rows(FormRows& rows);
    void add_amount_rows(FormRows& rows, bool configured);
    void add_model_row(FormRows& rows);
    void add_mix_row(FormRows& rows);
    void preview_while_typing(FormEntry* entry);
    void add_rate_notes(FormRows& rows);
    void add_calibration_rows(FormRows& rows);
    void add_threshold_rows(FormRows& rows);
    void add_hermes_rows(FormRows& rows);
    void add_fixed_notes(FormRows& rows);
    void add_buttons(FormRows& rows);
    void save_on_return();
    void chain_tab_order();

    const Settings& settings_;
    CalibRateWriter calib_rate_;
    QWidget* settings_body = nullptr;  // the scrolling content
    FormEntry* user_entry = nullptr;
    FormEntry* token_entry = nullptr;
    FormEntry* budget_entry = nullptr;
    QLabel* currency_label = nullptr;  // beside the amount entry; refresh results write it too
    OptionMenu* model_menu = nullptr;  // its value is the model id
    FormEntry* output_share_entry = nullptr;
    FormEntry* cache_hit_share_entry = nullptr;
    QLabel* rate_note = nullptr;
    QLabel* docs_note = nullptr;
    QWidget* wheel_note = nullptr;
    // Built after the first rate preview, which reads the stored figures while they are null.
    FormEntry* calib_tokens_entry = nullptr;
    FormEntry* calib_topups_entry = nullptr;
    OptionMenu* threshold_menu = nullptr;  // its value is the threshold text, such as "80%"
    FormEntry* hermes_entry = nullptr;
    EmojiButton* save_btn = nullptr;
    EmojiButton* browser_btn = nullptr;
    EmojiButton* dash_back_btn = nullptr;
    // The preview locked the stored rate during this visit to the form, from figures still being
    // typed; until the form is left, the rate follows them.
    bool calib_rate_follows_form_ = false;
};

}  // namespace quillmere
