#pragma once

namespace qmr {

// The operator log-in gate: shows the log-in dialog and returns true when an
// operator was accepted. The accepted code (or empty) goes to UserCode of the
// settings record.
bool OperatorLogIn();

} // namespace qmr
