#include "settings_view/settings_panel.h"

#include "model/pricing.h"
#include "settings_view/captioned_entries_layout.h"
#include "settings_view/currency_label.h"
#include "settings_view/entry_menu.h"
#include "settings_view/form_entry.h"
#include "settings_view/form_rows.h"
#include "settings_view/form_texts.h"
#include "settings_view/masked_entry.h"
#include "settings_view/option_menu.h"
#include "settings_view/rate_preview.h"
#include "ui/emoji_text.h"
#include "ui/fonts.h"
#include "ui/make_label.h"
#include "ui/ocean.h"
#include "ui/panel_padding.h"
#include "ui/widget_style.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>

#include <vector>

namespace quillmere {
namespace {

constexpr int SIDE = from_panel_edge(15);

QGridLayout* form_grid(QWidget* body) {
    return static_cast<QGridLayout*>(body->layout());
}

// A label in the theme's font, in a colour of its own.
QLabel* tinted_label(const QString& text, std::string_view color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    set_text_color(label, color);
    return label;
}

// Notes and captions wrap at the panel's width rather than being cut off by it.
template <class L>
L* wrapping(L* label) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLabel* place_caption(FormRows& rows, const QString& text) {
    auto* caption = wrapping(tinted_label(text, ocean::text_dim, rows.body()));
    caption->setObjectName(QStringLiteral("caption"));
    const int top = rows.empty() ? from_panel_edge(14) : 14;
    rows.add(padded_layout(caption, {SIDE, top, SIDE, 4}));
    return caption;
}

// Reads the caption out with the control whenever the control takes the focus.
void name_by(QLabel* caption, QWidget* control) {
    caption->setBuddy(control);
}

FormEntry* new_entry(QWidget* parent, const char* name, const QString& caption, const QString& text,
                     QChar mask = {}) {
    // A masked entry is made without a parent: see below.
    FormEntry* entry = mask.isNull() ? new FormEntry(parent) : new MaskedEntry(mask);
    entry->setObjectName(QLatin1String(name));
    entry->setAccessibleName(caption);
    entry->setProperty("role", QStringLiteral("entry"));
    if (!mask.isNull()) {
        // The mask is what the entry shows, not how it looks; QLineEdit takes it only from a
        // style sheet of the entry's own, and reads it only when its style changes, which joining
        // the form does.
        entry->setStyleSheet(
            QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(mask.unicode()));
        entry->setParent(parent);
    }
    entry->setText(text);
    return entry;
}

// An inline row: a grid of its own in one row of the form, with nothing painted behind it.
QGridLayout* inline_row(FormRows& rows, const char* name, const QMargins& padding) {
    auto* grid = new QGridLayout();
    grid->setObjectName(QLatin1String(name));
    grid->setContentsMargins(padding);
    grid->setSpacing(0);
    rows.add(grid);
    return grid;
}

// A row of caption and entry pairs, with nothing painted behind it.
CaptionedEntriesLayout* entries_row(FormRows& rows, const char* name, const QMargins& padding) {
    auto* pairs = new CaptionedEntriesLayout();
    pairs->setObjectName(QLatin1String(name));
    pairs->setContentsMargins(padding);
    rows.add(pairs);
    return pairs;
}

// A caption and an entry of the given width, holding `text`, as one pair of a row. The entry
// keeps its full width so that a figure in it shows whole; its caption wraps, or the pair takes a
// line of its own, where the row is short of room.
FormEntry* labelled_entry(QWidget* body, CaptionedEntriesLayout* row, const char* name,
                          const QString& caption, const QString& text, int width) {
    FormEntry* entry = new_entry(body, name, caption, text);
    auto* label = wrapping(tinted_label(caption, ocean::text_dim, body));
    label->setObjectName(QStringLiteral("inline_caption"));
    name_by(label, entry);
    entry->setFixedWidth(width);
    row->add_pair(label, entry, width);
    return entry;
}

QStringList model_ids() {
    QStringList ids;
    for (const PricedModel& model : PRICING) {
        ids.append(qstr(model.id));
    }
    return ids;
}

QStringList threshold_choices() {
    QStringList choices;
    for (const std::string_view choice : THRESHOLD_CHOICES) {
        choices.append(qstr(choice));
    }
    return choices;
}

OptionMenu* new_option_menu(const QStringList& choices, const char* name, const QString& caption,
                            int width, QWidget* parent) {
    auto* menu = new OptionMenu(choices, parent);
    menu->setObjectName(QLatin1String(name));
    menu->setAccessibleName(caption);
    menu->setFixedWidth(width);
    menu->setProperty("role", QStringLiteral("option_menu"));
    return menu;
}

EmojiButton* new_button(const QString& text, const char* name, const QString& caption,
                        QWidget* parent) {
    auto* button = new EmojiButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString save_text() {
    return QCoreApplication::translate("Settings", "💾 Save & Fetch Live Balance");
}

std::string text_of(const QLineEdit* entry) {
    return entry->text().toStdString();
}

}  // namespace

SettingsPanel::SettingsPanel(const Settings& settings, CalibRateWriter calib_rate, QWidget* parent)
    : QScrollArea(parent), settings_(settings), calib_rate_(calib_rate) {
    setObjectName(QStringLiteral("settings_frame"));
    setAccessibleName(QCoreApplication::translate("Window", "Settings"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Style sheet rules are matched when a widget is polished: the scroll bar the area made for
    // itself was polished before the area had its name, so the form's scroll bar rules would
    // miss it. One made now is matched.
    setVerticalScrollBar(new QScrollBar(Qt::Vertical, this));
    setFrameShape(QFrame::NoFrame);
    // The form's controls take the focus; the area that scrolls them is no stop of its own.
    setFocusPolicy(Qt::NoFocus);
    settings_body = new QWidget();
    settings_body->setObjectName(QStringLiteral("settings_body"));
    auto* form_grid = new QGridLayout(settings_body);
    form_grid->setColumnStretch(0, 1);
    setWidget(settings_body);
    viewport()->setAutoFillBackground(false);
}

FormEntry* SettingsPanel::field(FormRows& rows, const QString& caption, QChar mask,
                                const QString& text) {
    QLabel* label = place_caption(rows, caption);
    FormEntry* entry = new_entry(settings_body, "", caption, text, mask);
    name_by(label, entry);
    rows.add(padded_layout(entry, {SIDE, 0, SIDE, 4}));
    return entry;
}

void SettingsPanel::add_entry_menu(FormEntry* entry) {
    new EntryMenu(entry, window());
}

void SettingsPanel::build_form(bool configured) {
    // Widgets join the focus chain in the order they are made, and each step places its rows
    // below those of the step before: the steps' order is both.
    clear_grid_margins();
    FormRows rows(settings_body);
    add_credential_rows(rows);
    add_amount_rows(rows, configured);
    add_model_row(rows);
    add_mix_row(rows);
    add_rate_notes(rows);
    // Before the calibration entries exist, so that it reads the stored figures.
    update_rate_note();
    add_calibration_rows(rows);
    add_threshold_rows(rows);
    add_hermes_rows(rows);
    add_fixed_notes(rows);
    add_buttons(rows);
    rows.end();
    save_on_return();
    chain_tab_order();
}

void SettingsPanel::clear_grid_margins() {
    QGridLayout* grid = form_grid(settings_body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
}

// Username and token.
void SettingsPanel::add_credential_rows(FormRows& rows) {
    user_entry = field(rows, QCoreApplication::translate("Settings", "Username"), {},
                       qstr(settings_.username()));
    user_entry->setObjectName(QStringLiteral("user_entry"));
    token_entry = field(rows, QCoreApplication::translate("Settings", "API Token"),
                        QLatin1Char('*'), qstr(settings_.token()));
    token_entry->setObjectName(QStringLiteral("token_entry"));
    add_entry_menu(user_entry);
    add_entry_menu(token_entry);
}

// The amount, shown only for credentials stored at start-up.
void SettingsPanel::add_amount_rows(FormRows& rows, bool configured) {
    QLabel* amount_caption =
        place_caption(rows, QCoreApplication::translate("Settings", "Amount Bought"));
    QGridLayout* amount_row = inline_row(rows, "amount_row", {SIDE, 0, SIDE, 4});
    amount_row->setColumnStretch(1, 1);
    auto* dollar = make_label(QStringLiteral("$"), 16, false, ocean::text_main, settings_body);
    amount_row->addWidget(dollar, 0, 0, Qt::AlignCenter);
    budget_entry = new_entry(settings_body, "budget_entry",
                             QCoreApplication::translate("Settings", "Amount Bought"),
                             configured ? qstr(amount_text(settings_)) : QString());
    name_by(amount_caption, budget_entry);
    amount_row->addLayout(padded_layout(budget_entry, {6, 0, 6, 0}), 0, 1);
    currency_label = new CurrencyLabel(qstr(settings_.currency()), settings_body);
    currency_label->setFont(ui_font(12, true));
    set_text_color(currency_label, ocean::accent);
    currency_label->setObjectName(QStringLiteral("currency_label"));
    amount_row->addWidget(currency_label, 0, 2, Qt::AlignCenter);
    add_entry_menu(budget_entry);
}

// The model, which may be an id the menu does not list.
void SettingsPanel::add_model_row(FormRows& rows) {
    QGridLayout* model_row = inline_row(rows, "model_row", {SIDE, 14, SIDE, 2});
    model_row->setColumnStretch(1, 1);
    auto* model_caption = tinted_label(QCoreApplication::translate("Settings", "Model"),
                                       ocean::text_dim, settings_body);
    model_caption->setObjectName(QStringLiteral("inline_caption"));
    model_row->addWidget(model_caption, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    model_menu =
        new_option_menu(model_ids(), "model_menu", QCoreApplication::translate("Settings", "Model"),
                        210, settings_body);
    name_by(model_caption, model_menu);
    model_menu->set_value(qstr(settings_.model()));
    model_row->addWidget(model_menu, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    connect(model_menu, &QComboBox::activated, this, [this] { update_rate_note(); });
}

// The traffic mix.
void SettingsPanel::add_mix_row(FormRows& rows) {
    CaptionedEntriesLayout* mix_row = entries_row(rows, "mix_row", {SIDE, 6, SIDE, 0});
    output_share_entry = labelled_entry(settings_body, mix_row, "output_share_entry",
                                        QCoreApplication::translate("Settings", "Output %"),
                                        qstr(settings_.output_share_text()), 72);
    cache_hit_share_entry = labelled_entry(settings_body, mix_row, "cache_hit_share_entry",
                                           QCoreApplication::translate("Settings", "Cache Hit %"),
                                           qstr(settings_.cache_hit_share_text()), 72);
    preview_while_typing(output_share_entry);
    preview_while_typing(cache_hit_share_entry);
}

// The mix and calibration entries move the preview as the user types.
void SettingsPanel::preview_while_typing(FormEntry* entry) {
    connect(entry, &FormEntry::key_released, this, [this] { update_rate_note(); });
    add_entry_menu(entry);
}

// The rate preview's notes.
void SettingsPanel::add_rate_notes(FormRows& rows) {
    rate_note = wrapping(make_label(QString(), 10, false, ocean::accent, settings_body));
    rate_note->setObjectName(QStringLiteral("rate_note"));
    rows.add(padded_layout(rate_note, {SIDE, 6, SIDE, 0}));
    docs_note = wrapping(make_label(QString(), 9, false, ocean::text_dim, settings_body));
    docs_note->setObjectName(QStringLiteral("docs_note"));
    rows.add(padded_layout(docs_note, {SIDE, 0, SIDE, 2}));
}

// Calibration against the DeepSeek dashboard.
void SettingsPanel::add_calibration_rows(FormRows& rows) {
    place_caption(rows, QCoreApplication::translate(
                            "Settings", "Calibration (optional) — match your DeepSeek dashboard"));
    CaptionedEntriesLayout* calib_row = entries_row(rows, "calib_row", {SIDE, 0, SIDE, 2});
    calib_tokens_entry = labelled_entry(settings_body, calib_row, "calib_tokens_entry",
                                        QCoreApplication::translate("Settings", "Dashboard Tokens"),
                                        qstr(settings_.calib_tokens_text()), 110);
    calib_topups_entry =
        labelled_entry(settings_body, calib_row, "calib_topups_entry",
                       QCoreApplication::translate("Settings", "Total Top-ups ($)"),
                       qstr(settings_.calib_topups_text()), 90);
    preview_while_typing(calib_tokens_entry);
    preview_while_typing(calib_topups_entry);
}

// The alert threshold, which may be a value the menu does not list.
void SettingsPanel::add_threshold_rows(FormRows& rows) {
    QLabel* threshold_caption =
        place_caption(rows, QCoreApplication::translate("Settings", "Alert Threshold"));
    threshold_menu = new_option_menu(threshold_choices(), "threshold_menu",
                                     QCoreApplication::translate("Settings", "Alert Threshold"),
                                     140, settings_body);
    threshold_menu->set_value(qstr(threshold_text(settings_)));
    name_by(threshold_caption, threshold_menu);
    rows.add(padded_layout(threshold_menu, {SIDE, 0, SIDE, 6}, Qt::AlignLeft));
}

// The Hermes dashboard.
void SettingsPanel::add_hermes_rows(FormRows& rows) {
    const QString hermes_caption =
        QCoreApplication::translate("Settings", "Hermes Dashboard URL (blank = off)");
    QLabel* hermes_label = place_caption(rows, hermes_caption);
    hermes_entry =
        new_entry(settings_body, "hermes_entry", hermes_caption, qstr(settings_.hermes_url()));
    name_by(hermes_label, hermes_entry);
    rows.add(padded_layout(hermes_entry, {SIDE, 0, SIDE, 4}));
    add_entry_menu(hermes_entry);
}

// Fixed notes.
void SettingsPanel::add_fixed_notes(FormRows& rows) {
    auto* meter_note = wrapping(
        make_label(QCoreApplication::translate(
                       "Settings",
                       "Bar = % of Amount Bought consumed (bought − live). Session metrics restore "
                       "after a widget restart; they reset when Hermes shuts down, its session "
                       "ends, or via New Session."),
                   10, false, ocean::text_dim, settings_body));
    meter_note->setObjectName(QStringLiteral("meter_note"));
    rows.add(padded_layout(meter_note, {SIDE, 2, SIDE, 2}));
    wheel_note = wrapping(new EmojiLabel(
        QCoreApplication::translate(
            "Settings",
            "💡 Scroll the mouse wheel over the dashboard to adjust transparency (35-100%)."),
        settings_body));
    wheel_note->setObjectName(QStringLiteral("wheel_note"));
    wheel_note->setFont(ui_font(10));
    set_text_color(wheel_note, ocean::text_dim);
    rows.add(padded_layout(wheel_note, {SIDE, 2, SIDE, 2}));
}

// The buttons.
void SettingsPanel::add_buttons(FormRows& rows) {
    save_btn = new_button(save_text(), "save_btn",
                          QCoreApplication::translate("Settings", "Save & Fetch Live Balance"),
                          settings_body);
    QFont bold_default = save_btn->font();
    bold_default.setBold(true);
    save_btn->setFont(bold_default);
    connect(save_btn, &QPushButton::clicked, this, &SettingsPanel::save_requested);
    rows.add(padded_layout(save_btn, {SIDE, 14, SIDE, 8}));
    browser_btn = new_button(
        QCoreApplication::translate("Settings", "🌐 Check Balance in Browser"), "browser_btn",
        QCoreApplication::translate("Settings", "Check Balance in Browser"), settings_body);
    connect(browser_btn, &QPushButton::clicked, this,
            [this] { emit page_requested(qstr(USAGE_PAGE)); });
    rows.add(padded_layout(browser_btn, {SIDE, 6, SIDE, 6}));
    dash_back_btn =
        new_button(QCoreApplication::translate("Settings", "← Back to Dashboard"), "dash_back_btn",
                   QCoreApplication::translate("Settings", "Back to Dashboard"), settings_body);
    connect(dash_back_btn, &QPushButton::clicked, this, &SettingsPanel::back_requested);
    rows.add(padded_layout(dash_back_btn, {SIDE, 6, SIDE, from_panel_edge(16)}));
}

// Return anywhere in the form saves, so that it can be filled without a mouse.
void SettingsPanel::save_on_return() {
    const std::vector<FormEntry*> entries{
        user_entry,         token_entry,           budget_entry,
        output_share_entry, cache_hit_share_entry, calib_tokens_entry,
        calib_topups_entry, hermes_entry};
    for (FormEntry* entry : entries) {
        connect(entry, &QLineEdit::returnPressed, this, &SettingsPanel::save_requested);
    }
}

void SettingsPanel::chain_tab_order() {
    const std::vector<QWidget*> tab_order{
        user_entry,         token_entry,           budget_entry,       model_menu,
        output_share_entry, cache_hit_share_entry, calib_tokens_entry, calib_topups_entry,
        threshold_menu,     hermes_entry,          save_btn,           browser_btn,
        dash_back_btn};
    for (std::size_t i = 1; i < tab_order.size(); ++i) {
        QWidget::setTabOrder(tab_order[i - 1], tab_order[i]);
    }
    // Focus that comes into the form from the header, or from a view switch, lands on a control
    // the area does not scroll to by itself.
    for (QWidget* control : tab_order) {
        control->installEventFilter(this);
    }
}

bool SettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
        if (auto* control = qobject_cast<QWidget*>(watched)) {
            ensureWidgetVisible(control);
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void SettingsPanel::focus_first_control() {
    user_entry->setFocus(Qt::OtherFocusReason);
}

bool SettingsPanel::lock_stored_rate(const Settings& settings, CalibRateWriter calib_rate) {
    // What the form's first preview reads: the stored model and mix, no calibration entries yet.
    RatePreviewForm form;
    form.model_id = settings.model();
    form.output_share = settings.output_share_text();
    form.cache_hit_share = settings.cache_hit_share_text();
    const RatePreview preview = preview_rate(form, settings);
    if (!preview.rate_to_lock) {
        return false;
    }
    calib_rate.lock(*preview.rate_to_lock);
    return true;
}

void SettingsPanel::update_rate_note() {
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

    const RatePreview preview = preview_rate(form, settings_, calib_rate_follows_form_);
    rate_note->setText(QString::fromStdString(preview.rate_note));
    docs_note->setText(QString::fromStdString(preview.docs_note));
    if (preview.rate_to_lock) {
        calib_rate_.lock(*preview.rate_to_lock);
        // A lock from figures being typed now, not from those stored before the form showed.
        if (calib_tokens_entry != nullptr) {
            calib_rate_follows_form_ = true;
        }
        emit settings_changed();
    } else if (preview.drop_lock) {
        calib_rate_.drop();
        emit settings_changed();
    }
}

SaveFormTexts SettingsPanel::form_texts() const {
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
    return texts;
}

bool SettingsPanel::save_enabled() const {
    return save_btn->isEnabled();
}

void SettingsPanel::show_verifying() {
    save_btn->setText(QCoreApplication::translate("Settings", "Verifying..."));
    save_btn->setEnabled(false);
    // Return in an entry saves from anywhere in the form; the button, the one sign of progress
    // while the window cannot answer, must be in view.
    ensureWidgetVisible(save_btn);
    save_btn->repaint();
}

void SettingsPanel::show_verification_done() {
    save_btn->setText(save_text());
    save_btn->setEnabled(true);
}

void SettingsPanel::show_currency(const QString& currency) {
    currency_label->setText(currency);
}

void SettingsPanel::show_amount_bought() {
    budget_entry->setText(qstr(amount_text(settings_)));
    calib_topups_entry->setText(qstr(settings_.calib_topups_text()));
}

void SettingsPanel::show_wheel_note(bool shown) {
    if (wheel_note != nullptr) {
        wheel_note->setVisible(shown);
    }
}

}  // namespace quillmere
