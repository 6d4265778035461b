#pragma once
// The error-message catalogue (vcErrorMessages of the common database).

namespace qmr {

// Empties ErrorMessage and ErrorComment, then looks the number up for the suite
// (SystemCode) on the common session. True: a row was found and both fields
// hold its message and comment (NULL as empty text). False: no row.
// A failing read is shown in the System Error window and then raised (SqlError).
bool LookupErrorMessage(int errorNo);

} // namespace qmr
