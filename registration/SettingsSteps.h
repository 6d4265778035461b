#pragma once
// Steps of the opening and of Save that work on the settings record alone,
// with no page involved.

namespace qmr {

struct WorkstationSettings;

// The serial settings of the pole display and the scale that a settings file
// left empty get the devices' usual values (9600 baud, 8 data bits, ...): the
// console's opening fills them for both devices...
void FillSerialDefaults(WorkstationSettings &s);
// ... unattended registration only for a device that is attached, where they
// choose the entries of its lists: a page applied twice then changes nothing
// the second time.
void FillAttachedSerialDefaults(WorkstationSettings &s);

// Before the save's checks every peripheral group is "not in use" and the
// log-in warehouse empty: each group's take step sets its fields again from
// the page, so that a group the operator switched off keeps nothing.
void ClearPeripheralSettings(WorkstationSettings &s);

} // namespace qmr
