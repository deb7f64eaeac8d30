#include "app/quillmere.h"

#include "net/service_client.h"
#include "settings_view/calibration_rate.h"
#include "settings_view/form_entry.h"
#include "settings_view/option_menu.h"
#include "settings_view/save_form.h"
#include "ui/emoji_text.h"
#include "ui/message_boxes.h"
#include "ui/widget_style.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>

#include <variant>

namespace quillmere {
namespace {

QString save_text() {
    return QCoreApplication::translate("Settings", "💾 Save & Fetch Live Balance");
}

std::string text_of(const QLineEdit* entry) {
    return entry->text().toStdString();
}

}  // namespace

void Quillmere::save_and_activate() {
    // A Return queued while "Verifying..." shows must not start a second verification.
    if (!save_btn->isEnabled()) {
        return;
    }

    SaveFormTexts texts;
    texts.username = text_of(user_entry);
    texts.token = text_of(token_entry);
    texts.amount = text_of(budget_entry);
    texts.output_share = text_of(output_share_entry);
    texts.cache_hit_share = text_of(cache_hit_share_entry);
    texts.threshold = threshold_menu->value().toStdString();
    texts.calib_tokens = text_of(calib_tokens_entry);
    texts.calib_topups = text_of(calib_topups_entry);
    texts.model = model_menu->value().toStdString();
    texts.hermes_url = text_of(hermes_entry);

    const SaveFormCheck check = check_save_form(texts);
    if (const auto* problem = std::get_if<SaveFormProblem>(&check)) {
        switch (*problem) {
            case SaveFormProblem::amount_missing:
                seams_.boxes->warning(
                    QCoreApplication::translate("Boxes", AMOUNT_MISSING_TITLE.data()),
                    QCoreApplication::translate("Boxes", AMOUNT_MISSING_TEXT.data()));
                break;
            case SaveFormProblem::bad_number:
                seams_.boxes->error(QCoreApplication::translate("Boxes", FORM_ERROR_TITLE.data()),
                                    QCoreApplication::translate("Boxes", BAD_NUMBER_TEXT.data()));
                break;
            case SaveFormProblem::credentials_missing:
                seams_.boxes->error(
                    QCoreApplication::translate("Boxes", FORM_ERROR_TITLE.data()),
                    QCoreApplication::translate("Boxes", CREDENTIALS_MISSING_TEXT.data()));
                break;
        }
        return;
    }
    const SaveFormValues& values = std::get<SaveFormValues>(check);

    // The call below blocks the UI thread; the new label must be on screen before it does.
    save_btn->setText(QCoreApplication::translate("Settings", "Verifying..."));
    save_btn->setEnabled(false);
    // Return in an entry saves from anywhere in the form; the button, the one sign of progress
    // while the window cannot answer, must be in view.
    settings_frame->ensureWidgetVisible(save_btn);
    save_btn->repaint();
    QCoreApplication::processEvents();
    // A close request handled just now has saved the settings as they were; nothing more.
    if (!_running) {
        return;
    }
    const BalanceResult result = seams_.service->fetch_balance(values.token);
    save_btn->setText(save_text());
    save_btn->setEnabled(true);

    if (!result.ok) {
        is_verified = false;
        update_header_status();
        seams_.boxes->error(QCoreApplication::translate("Boxes", API_KEY_ERROR_TITLE.data()),
                            QString::fromStdString(result.message));
        return;
    }

    const double rate = calibration_rate(static_cast<double>(values.calib_tokens),
                                         values.calib_topups, result.balance)
                            .value_or(0.0);
    const double live_balance = result.balance == 0 ? values.amount : result.balance;
    settings["username"] = values.username;
    settings["token"] = values.token;
    settings["spend_allocation"] = values.amount;
    settings["current_balance"] = live_balance;
    settings["starting_balance"] = live_balance;
    settings["currency"] = result.currency;
    settings["alert_threshold"] = values.alert_threshold;
    settings["model"] = values.model;
    settings["output_share"] = values.output_share;
    settings["cache_hit_share"] = values.cache_hit_share;
    settings["hermes_url"] = values.hermes_url;
    settings["calib_tokens"] = values.calib_tokens;
    settings["calib_topups"] = values.calib_topups;
    settings["calib_rate"] = rate;
    currency_label->setText(QString::fromStdString(result.currency));

    // The baseline just stored starts the new tracking session.
    settings["session_started"] = true;
    _needs_baseline = false;
    save_settings();
    // Closed while the token notice was open: the program is ending.
    if (!_running) {
        return;
    }

    is_verified = true;
    update_header_status();
    show_dashboard();
    if (result.balance == 0) {
        seams_.boxes->warning(QCoreApplication::translate("Boxes", NO_BALANCE_TITLE.data()),
                              QCoreApplication::translate("Boxes", NO_BALANCE_TEXT.data()));
        // Closed while the box was open: the program is ending.
        if (!_running) {
            return;
        }
    }
    refresh_balance(true);
}

}  // namespace quillmere
