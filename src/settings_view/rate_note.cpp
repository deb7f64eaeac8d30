/*
 * Passes the form's current texts to preview_rate, shows the two notes it returns and changes the
 * stored calib_rate only when it asks for that. Settings are saved just in those cases, so typing
 * that leaves the rate alone writes nothing.
 */
#include "app/quillmere.h"

#include "settings_view/form_entry.h"
#include "settings_view/option_menu.h"
#include "settings_view/rate_preview.h"

#include <QLabel>

namespace quillmere {

void Quillmere::_update_rate_note() {
    RatePreviewForm form;
    form.model_id = model_menu->value().toStdString();
    form.output_share = output_share_entry->text().toStdString();
    form.cache_hit_share = cache_hit_share_entry->text().toStdString();
    if (calib_tokens_entry != nullptr) {
        form.calib_tokens = calib_tokens_entry->text().toStdString();
    }
    if (calib_topups_entry != nullptr) {
        form.calib_topups = calib_topups_entry->text().toStdString();
    }

    const RatePreview preview = preview_rate(form, settings, calib_rate_follows_form_);
    rate_note->setText(QString::fromStdString(preview.rate_note));
    docs_note->setText(QString::fromStdString(preview.docs_note));
    // The two requests exclude each other: preview_rate asks for a lock only when the figures give
    // a rate, and for a drop only when they do not.
    if (preview.rate_to_lock) {
        settings["calib_rate"] = *preview.rate_to_lock;
        // A lock from figures being typed now, not from those stored before the form showed.
        if (calib_tokens_entry != nullptr) {
            calib_rate_follows_form_ = true;
        }
        save_settings();
    } else if (preview.drop_lock) {
        settings["calib_rate"] = 0.0;
        save_settings();
    }
}

}  // namespace quillmere
