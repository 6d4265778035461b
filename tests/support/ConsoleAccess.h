#pragma once
// The console's own state as tests and the bench read it: whether the common
// database is connected, the log-in database chosen, and tab 0's pick lists.
// Everything else they do through the window, as an operator does.

#include "console/ConnectionsPage.h"
#include "console/TfrmQMR000.h"

namespace qmr {

struct TfrmQMR000::TestAccess {
    static bool commonConnected(const TfrmQMR000 &console) { return console.sCommonConnected; }
    static QString &tillDBName(TfrmQMR000 &console) { return console.sTillDBName; }
    // Null until the window is built (after the log-in).
    static ConnectionsPage *page0(const TfrmQMR000 &console) { return console.page0; }
};

} // namespace qmr
