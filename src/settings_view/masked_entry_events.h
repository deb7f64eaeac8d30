#pragma once

namespace quillmere {

// Qt tells assistive technology of every change to a line edit's text with the characters
// themselves, a masked one's too: opening the form would send the whole stored token over the
// accessibility bus, and typing each character of it, for any program there to read. Once this
// is called, the text events of every MaskedEntry carry one mask character for each character
// changed, as a password entry's do in other toolkits, and all other events pass as they are.
void mask_entry_text_events();

}  // namespace quillmere
