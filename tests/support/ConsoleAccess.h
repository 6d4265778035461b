#pragma once
// The console's own state as tests and the bench read it: whether the common
// database is connected, the log-in database chosen, the pages' lists and the
// page the settings writer gets. Everything else they do through the window,
// as an operator does.

#include "console/ConsolePages.h"
#include "console/TfrmQMR000.h"

namespace qmr {

struct TfrmQMR000::TestAccess {
    static bool commonConnected(const TfrmQMR000 &console) { return console.page_.sCommonConnected; }
    static QString &tillDBName(TfrmQMR000 &console) { return console.page_.sTillDBName; }
    // Null until the window is built (after the log-in).
    static ConnectionsPage *page0(const TfrmQMR000 &console) { return console.page0; }
    // A list of the pages by its control name ("cmbTillDBName", ...), once built.
    static PickList &list(TfrmQMR000 &console, const char *control) { return console.pages_->list(control); }
    // What Save hands to the settings writer once its checks have passed.
    static SettingsPage settingsPage(const TfrmQMR000 &console) { return SettingsPageOf(console.page_); }
};

} // namespace qmr
