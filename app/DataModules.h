#pragma once

namespace qmr {

class AppContext;

// Creates the data modules in their fixed order (styles first, then the
// session modules) and hands them to the context, which owns them. Start-up
// calls it after the console window exists.
void CreateDataModules(AppContext &context);

} // namespace qmr
