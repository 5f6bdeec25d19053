#pragma once

// Who owns a key press, in this order: Ctrl+C quits everywhere; a filter
// being typed takes every other key; an open popup takes the key (the error
// popup lets "q" go on to quit); otherwise the top screen's key map turns it
// into a TuiAction (workers_ui/app/actions.h). A terminal reports presses only, so
// every key event is a press.

#include "platform/keys.h"

namespace brv::workers_ui::app {

struct TuiApp;

void handle_key_event(TuiApp& app, const platform::Key& key);

}  // namespace brv::workers_ui::app
