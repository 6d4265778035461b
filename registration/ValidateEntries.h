#pragma once
// Save's validation: the steps that take the page into the settings record
// and the console's fields, with the checks between them, in Save's order.
// The console runs it on what its pages show (for Save and before
// connect-DB-host); unattended registration runs it on the page it filled.

#include "registration/RegistrationPage.h"

#include <QString>
#include <optional>
#include <vector>

namespace qmr {

struct WorkstationSettings;

// One check of Save. Checks are numbered from 1 in the order they run.
struct SaveCheck {
    int number = 0;
    QString name; // stable name for scripts: "common-host", "pole-port", ...
    QString message; // the status-line text
    QString control; // the control that takes the focus
    int tab = 0; // the console's tab that holds the control
};

// Every check, in order.
const std::vector<SaveCheck> &SaveChecks();

// Runs Save's validation over the page: resets the peripheral fields of the
// record, takes the page into the record and the console's fields, and checks
// them on the way, stopping at the first check that fails (the record and the
// page stay as far as it got). The serial box gets the MAC address when that
// option is chosen, and empty user and password boxes get `defaults`, as on
// the console's page. Returns the failed check.
std::optional<SaveCheck> ValidateEntries(RegistrationPage &page, WorkstationSettings &s,
                                         const DefaultCredentials &defaults);

} // namespace qmr
